#pragma once
// The system clipboard's wave data ("audio/wav"), seen from the application controller. The Qt
// side offers the data lazily: Copy only announces it, and when another program asks for it the
// window calls MainDialog::RenderToWindowClipboard for the bytes of the internal clipboard as it
// is at that moment.

#include <cstdint>
#include <vector>

namespace sonetto {

class LClipboardExchange {
public:
    virtual ~LClipboardExchange() = default;

    // Empties the system clipboard and announces wave data that is rendered on request.
    virtual void AnnounceWave() = 0;
    // The wave data on the system clipboard (the bytes of a WAV file); false when there is none.
    virtual bool GetWave(std::vector<uint8_t>& bytes) = 0;
};

} // namespace sonetto
