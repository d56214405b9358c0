#pragma once
// The desktop clipboard's wave data for the editor: Copy only announces "audio/wav", and the
// bytes of a WAV file are made when another program (or Paste From Clipboard) asks for them, from
// the internal clipboard as it is at that moment. Reading takes "audio/wav" and the older names
// other programs use for the same data.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sonetto {

class LQtClipboard {
public:
    // `render` gives the WAV bytes of the internal clipboard (empty when there is nothing).
    explicit LQtClipboard(std::function<std::vector<uint8_t>()> render);
    ~LQtClipboard();
    LQtClipboard(const LQtClipboard&) = delete;
    LQtClipboard& operator=(const LQtClipboard&) = delete;

    // Empties the desktop clipboard and announces wave data rendered on request.
    void AnnounceWave();
    // The wave data on the desktop clipboard; false when there is none.
    bool GetWave(std::vector<uint8_t>& bytes) const;

    static constexpr const char* kMimeType = "audio/wav";

private:
    std::function<std::vector<uint8_t>()> m_render;
    std::shared_ptr<bool> m_alive; // announced data outliving this object renders nothing
};

} // namespace sonetto
