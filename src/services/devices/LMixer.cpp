/*
 * Chooses the recording line and sets recording and playback levels through ALSA mixers, for
 * devices given by number. The recording methods open the mixer anew and rebuild the list of input
 * lines, so a line number is an index that holds only while the device lists its elements in the
 * same order. Decibels pass through one conversion to a volume of 0 to 0xFFFF, which goes to both
 * channels. A recording device or line that cannot be found changes nothing, and the queries
 * answer 0 or an empty string.
 */
#include "devices/LMixer.h"

#include <algorithm>
#include <vector>

#include "devices/alsa/LAlsaDevices.h"
#include "devices/alsa/LAlsaMixer.h"
#include "devices/alsa/LWaveOut.h"

namespace sonetto {

namespace {

// Line numbers therefore run from 0 to 126 at most.
constexpr int kMaxLines = 127;
constexpr size_t kMaxLineName = 31;
constexpr const char* kDestinationName = "Capture";

// Either a volume or a switch is enough, which is why the setters below test for each. Enumerated
// elements are multiplexers, not lines, and SetInputChannel handles them apart.
bool IsCaptureLine(snd_mixer_elem_t* e) {
    return !snd_mixer_selem_is_enumerated(e) &&
           (snd_mixer_selem_has_capture_volume(e) || snd_mixer_selem_has_capture_switch(e));
}

// The input lines of a recording device's mixer, in ALSA's order.
std::vector<snd_mixer_elem_t*> InputLines(const LAlsaMixer& mixer) {
    // The elements belong to the mixer, so the list must not be used after the mixer is closed.
    std::vector<snd_mixer_elem_t*> lines;
    snd_mixer_elem_t* destination = nullptr;
    for (snd_mixer_elem_t* e : mixer.Elements()) {
        if (!IsCaptureLine(e))
            continue;
        // "Capture" at index 0 is the level behind the lines, not a line to choose. "Mic",
        // "Capture" 0 and "Capture" 1 give two lines: "Mic" and "Capture" 1.
        if (LAlsaMixer::Name(e) == kDestinationName && snd_mixer_selem_get_index(e) == 0)
            destination = e;
        else
            lines.push_back(e);
    }
    // A device whose only capture element is "Capture" records from that one line.
    if (lines.empty() && destination)
        lines.push_back(destination);
    if (lines.size() > kMaxLines)
        lines.resize(kMaxLines);
    return lines;
}

bool OpenRecordMixer(LAlsaMixer& mixer, int recordDevice) {
    if (recordDevice < 0)
        return false;
    const std::string name = LAlsaDeviceName(LAlsaDirection::kCapture, recordDevice);
    return !name.empty() && mixer.Open(name);
}

void SetCaptureSwitch(snd_mixer_elem_t* e, bool on) {
    if (snd_mixer_selem_has_capture_switch(e))
        snd_mixer_selem_set_capture_switch_all(e, on ? 1 : 0);
}

void SetCaptureVolume(snd_mixer_elem_t* e, uint32_t volume) {
    if (snd_mixer_selem_has_capture_volume(e))
        LAlsaMixer::SetCaptureVolume(e, LAlsaMixer::BothChannels(volume));
}

// A capture multiplexer: the item named like the line, else the item at the line's index.
void SelectInMultiplexer(snd_mixer_elem_t* e, const std::string& lineName, int line) {
    // An error comes back negative; then neither the search nor the fallback below picks an item.
    const int items = snd_mixer_selem_get_enum_items(e);
    int chosen = -1;
    for (int item = 0; item < items && chosen < 0; ++item) {
        char name[64] = {};
        if (snd_mixer_selem_get_enum_item_name(e, static_cast<unsigned>(item), sizeof name, name) ==
                0 &&
            lineName == name)
            chosen = item;
    }
    if (chosen < 0 && line < items)
        chosen = line;
    if (chosen < 0)
        return;
    for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
        // A refusal on channel 0 is passed over; the first one on a later channel ends the loop.
        if (snd_mixer_selem_set_enum_item(e, channel, static_cast<unsigned>(chosen)) < 0 && c > 0)
            break;
    }
}

} // namespace

uint32_t LMixer::VolumeFromDB(int decibels) {
    // Clamping first keeps the sum below from overflowing. From -36 down the volume is 0; -35
    // gives 1424, 0 gives 36 * 1424 = 51264 and 10 gives 65504, while 11 would give 66928 and is
    // capped at 65535.
    decibels = std::clamp(decibels, -127, 127);
    if (decibels <= -36)
        return 0;
    return std::min<uint32_t>(static_cast<uint32_t>(decibels + 36) * 1424, 0xFFFF);
}

int LMixer::GetInputChannelCount(int recordDevice) {
    LAlsaMixer mixer;
    // 0 stands both for a mixer that does not open and for a device without capture lines.
    if (!OpenRecordMixer(mixer, recordDevice))
        return 0;
    return static_cast<int>(InputLines(mixer).size());
}

std::string LMixer::GetInputChannelName(int recordDevice, int line) {
    // -1 names the mixer as a whole and is answered before a device is opened, so it works without
    // one.
    if (line == -1)
        return kSystemRecordMixerName;
    LAlsaMixer mixer;
    if (line < 0 || !OpenRecordMixer(mixer, recordDevice))
        return {};
    const std::vector<snd_mixer_elem_t*> lines = InputLines(mixer);
    if (static_cast<size_t>(line) >= lines.size())
        return {};
    return LAlsaMixer::Name(lines[static_cast<size_t>(line)]).substr(0, kMaxLineName);
}

void LMixer::SetInputChannel(int recordDevice, int line, int decibels) {
    LAlsaMixer mixer;
    if (line < 0 || !OpenRecordMixer(mixer, recordDevice))
        return;
    const std::vector<snd_mixer_elem_t*> lines = InputLines(mixer);
    if (static_cast<size_t>(line) >= lines.size())
        return;
    const uint32_t volume = VolumeFromDB(decibels);
    snd_mixer_elem_t* chosen = lines[static_cast<size_t>(line)];
    // The full name, not the one cut to kMaxLineName, since it is compared with the multiplexer's
    // item names.
    const std::string chosenName = LAlsaMixer::Name(chosen);

    // The destination: its volume up, switched on, its multiplexers on the chosen line.
    for (snd_mixer_elem_t* e : mixer.Elements()) {
        if (snd_mixer_selem_is_enumerated(e)) {
            if (snd_mixer_selem_is_enum_capture(e))
                SelectInMultiplexer(e, chosenName, line);
        } else if (e != chosen && IsCaptureLine(e) && LAlsaMixer::Name(e) == kDestinationName &&
                   snd_mixer_selem_get_index(e) == 0) {
            // Skipped when "Capture" is itself the chosen line; the loop over the lines sets it
            // then.
            SetCaptureVolume(e, volume);
            SetCaptureSwitch(e, true);
        }
    }
    // The lines: the chosen one at the volume and on, the others silent and off.
    for (snd_mixer_elem_t* e : lines) {
        SetCaptureVolume(e, e == chosen ? volume : 0);
        SetCaptureSwitch(e, e == chosen);
    }
}

void LMixer::SetOutChannelAuxVolume(int playDevice, int offsetDecibels, int decibels) {
    const uint32_t volume = VolumeFromDB(decibels);
    // A negative number goes straight to LWaveOut as -1, and offsetDecibels plays no part.
    if (playDevice < 0) {
        LWaveOut::SetVolume(-1, LAlsaMixer::BothChannels(volume));
        return;
    }
    const std::string name = LAlsaDeviceName(LAlsaDirection::kPlayback, playDevice);
    if (name.empty())
        return;
    LAlsaMixer mixer;
    if (mixer.Open(name)) {
        if (snd_mixer_elem_t* master = mixer.Find("Master")) {
            if (snd_mixer_selem_has_playback_volume(master))
                LAlsaMixer::SetPlaybackVolume(master, LAlsaMixer::BothChannels(volume));
            if (snd_mixer_selem_has_playback_switch(master))
                snd_mixer_selem_set_playback_switch_all(master, 1);
        }
        // Only switched on here; the level follows through LWaveOut below.
        if (snd_mixer_elem_t* stream = mixer.Find("PCM")) {
            if (snd_mixer_selem_has_playback_switch(stream))
                snd_mixer_selem_set_playback_switch_all(stream, 1);
        }
    }
    // The stream's own volume: its mixer element, or the layer's volume when it has none.
    const uint32_t streamVolume = VolumeFromDB(std::clamp(decibels + offsetDecibels, -127, 127));
    // Reached even when the mixer did not open. With decibels -10 and an offset of 4, "Master"
    // gets 26 * 1424 = 37024 and the stream 30 * 1424 = 42720.
    LWaveOut::SetVolume(playDevice, LAlsaMixer::BothChannels(streamVolume));
}

} // namespace sonetto
