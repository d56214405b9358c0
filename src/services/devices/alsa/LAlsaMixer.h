#pragma once
// The ALSA simple mixer of the control device that belongs to a PCM device: its elements and
// their volumes on the program's 0 ... 0xFFFF scale, mapped linearly onto each element's own range.

#include <alsa/asoundlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonetto {

class LAlsaMixer {
public:
    LAlsaMixer() = default;
    ~LAlsaMixer() { Close(); }
    LAlsaMixer(const LAlsaMixer&) = delete;
    LAlsaMixer& operator=(const LAlsaMixer&) = delete;

    // Opens the mixer of the first control device of LAlsaControlCandidates(pcmName) that opens.
    bool Open(const std::string& pcmName);
    void Close();
    bool IsOpen() const { return m_mixer != nullptr; }

    // The active elements, in ALSA's order.
    std::vector<snd_mixer_elem_t*> Elements() const;
    // The element of that name (index 0), or null.
    snd_mixer_elem_t* Find(std::string_view name) const;

    static std::string Name(snd_mixer_elem_t* element);

    // Volume words: 0 ... 0xFFFF for the left channel in the low half and for the right channel in
    // the high half; a mono element takes the left one, and channels beyond two the right one.
    static uint32_t BothChannels(uint32_t volume) { return (volume & 0xFFFF) * 0x10001u; }
    static void SetPlaybackVolume(snd_mixer_elem_t* element, uint32_t volumeWord);
    static void SetCaptureVolume(snd_mixer_elem_t* element, uint32_t volumeWord);
    // The left (first) channel's volume in both halves.
    static uint32_t GetPlaybackVolume(snd_mixer_elem_t* element);

private:
    snd_mixer_t* m_mixer = nullptr;
};

} // namespace sonetto
