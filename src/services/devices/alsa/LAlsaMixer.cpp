/*
 * Opens the first control device that works for a PCM name and reads and sets the volume of its
 * simple mixer elements. Volumes travel as 16-bit values, left in the low half of a word and right
 * in the high half, and are scaled to each element's own raw range. Element pointers belong to the
 * open mixer, so they become invalid when Close runs, which Open also does first.
 */
#include "devices/alsa/LAlsaMixer.h"

#include "base/LTrace.h"
#include "devices/alsa/LAlsaDevices.h"

namespace sonetto {

namespace {

long ToRaw(uint32_t volume, long min, long max) {
    if (volume > 0xFFFF)
        volume = 0xFFFF;
    // An element without a usable range gets its minimum. Otherwise the result is rounded to
    // nearest: in a range of 0 to 87, 0x8000 becomes 44 and 0xFFFF becomes 87. The product is
    // formed in long long because long has only 32 bits on some platforms.
    if (max <= min)
        return min;
    return min +
           static_cast<long>((static_cast<long long>(volume) * (max - min) + 0x7FFF) / 0xFFFF);
}

} // namespace

bool LAlsaMixer::Open(const std::string& pcmName) {
    LAlsaInit();
    Close();
    for (const std::string& control : LAlsaControlCandidates(pcmName)) {
        snd_mixer_t* mixer = nullptr;
        // Creating the handle does not depend on the control's name, so a failure here ends the
        // search; a failure to attach, register or load only moves on to the next candidate.
        if (snd_mixer_open(&mixer, 0) < 0)
            return false;
        if (snd_mixer_attach(mixer, control.c_str()) == 0 &&
            snd_mixer_selem_register(mixer, nullptr, nullptr) == 0 && snd_mixer_load(mixer) == 0) {
            m_mixer = mixer;
            return true;
        }
        // A handle that failed part way is closed before the next try, or it would leak.
        snd_mixer_close(mixer);
    }
    LTRACE("LAlsaMixer::Open no mixer for %s", pcmName.c_str());
    return false;
}

void LAlsaMixer::Close() {
    if (m_mixer) {
        snd_mixer_close(m_mixer);
        m_mixer = nullptr;
    }
}

std::vector<snd_mixer_elem_t*> LAlsaMixer::Elements() const {
    std::vector<snd_mixer_elem_t*> elements;
    if (!m_mixer)
        return elements;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(m_mixer); e; e = snd_mixer_elem_next(e)) {
        if (snd_mixer_selem_is_active(e))
            elements.push_back(e);
    }
    return elements;
}

snd_mixer_elem_t* LAlsaMixer::Find(std::string_view name) const {
    for (snd_mixer_elem_t* e : Elements()) {
        // Elements can share a name and differ by index; only the one with index 0 is matched.
        if (snd_mixer_selem_get_index(e) == 0 && Name(e) == name)
            return e;
    }
    return nullptr;
}

std::string LAlsaMixer::Name(snd_mixer_elem_t* element) {
    const char* name = snd_mixer_selem_get_name(element);
    return name ? name : "";
}

namespace {

// The simple mixer's calls for one direction of an element.
struct LVolumeCalls {
    int (*range)(snd_mixer_elem_t*, long*, long*);
    int (*mono)(snd_mixer_elem_t*);
    int (*setAll)(snd_mixer_elem_t*, long);
    int (*hasChannel)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t);
    int (*set)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long);
};

// Playback and capture functions have the same signatures, so the compiler would not notice one
// placed in the wrong table.
constexpr LVolumeCalls kPlaybackCalls = {
    snd_mixer_selem_get_playback_volume_range, snd_mixer_selem_is_playback_mono,
    snd_mixer_selem_set_playback_volume_all, snd_mixer_selem_has_playback_channel,
    snd_mixer_selem_set_playback_volume};
constexpr LVolumeCalls kCaptureCalls = {
    snd_mixer_selem_get_capture_volume_range, snd_mixer_selem_is_capture_mono,
    snd_mixer_selem_set_capture_volume_all, snd_mixer_selem_has_capture_channel,
    snd_mixer_selem_set_capture_volume};

void SetVolume(const LVolumeCalls& calls, snd_mixer_elem_t* element, uint32_t volumeWord) {
    long min = 0, max = 0;
    if (calls.range(element, &min, &max) != 0)
        return;
    const long left = ToRaw(volumeWord & 0xFFFF, min, max);
    const long right = ToRaw(volumeWord >> 16, min, max);
    // The raw values are compared, so two slightly different volumes that land on the same step
    // take the single call. A mono element takes the left volume.
    if (left == right || calls.mono(element)) {
        calls.setAll(element, left);
        return;
    }
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
        if (calls.hasChannel(element, channel))
            calls.set(element, channel, c == 0 ? left : right);
    }
}

} // namespace

void LAlsaMixer::SetPlaybackVolume(snd_mixer_elem_t* element, uint32_t volumeWord) {
    SetVolume(kPlaybackCalls, element, volumeWord);
}

void LAlsaMixer::SetCaptureVolume(snd_mixer_elem_t* element, uint32_t volumeWord) {
    SetVolume(kCaptureCalls, element, volumeWord);
}

uint32_t LAlsaMixer::GetPlaybackVolume(snd_mixer_elem_t* element) {
    long min = 0, max = 0, raw = 0;
    // Only the front left channel is read, and an element with no range or no readable volume
    // reports 0.
    if (snd_mixer_selem_get_playback_volume_range(element, &min, &max) != 0 || max <= min ||
        snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT, &raw) != 0)
        return 0;
    uint32_t v = 0;
    if (raw >= max)
        v = 0xFFFF;
    else if (raw > min)
        v = static_cast<uint32_t>(((raw - min) * 0xFFFFLL + (max - min) / 2) / (max - min));
    return BothChannels(v);
}

} // namespace sonetto
