#pragma once
// The ALSA side of the device numbers the rest of the program uses. Device number -1 is ALSA's
// "default" device (which reaches PipeWire or PulseAudio on a desktop); numbers 0, 1, ... are the
// entries of ALSA's PCM device hints that can play (or record), in ALSA's order, leaving out
// "default" itself. A device setting as stored in the settings is the device number + 1.

#include <string>
#include <vector>

namespace sonetto {

enum class LAlsaDirection { kPlayback, kCapture };

struct LAlsaDeviceEntry {
    std::string name;        // what snd_pcm_open takes
    std::string description; // the hint's description on one line
};

// Routes ALSA's own messages (which it otherwise prints on standard error) to the diagnostic
// trace. Every entry point of the layer calls it; only the first call does anything.
void LAlsaInit();

// The devices that can play or record, as listed by the hints. Empty when ALSA knows none.
std::vector<LAlsaDeviceEntry> LAlsaListDevices(LAlsaDirection direction);

// The PCM name of a device number: "default" for -1, the listed device's name for 0 ... n - 1,
// and an empty text for any other number.
std::string LAlsaDeviceName(LAlsaDirection direction, int device);

// The control devices that may carry the mixer of a PCM, the likeliest first: a control of the
// same name (ALSA configurations define "default", "pulse" and their own devices both ways), then
// the card the name points at ("CARD=x" or "hw:n,..." forms).
std::vector<std::string> LAlsaControlCandidates(const std::string& pcmName);

// `name` wrapped in ALSA's plug layer, which converts the format, rate and channels a device lacks.
std::string LAlsaPlugName(const std::string& name);

} // namespace sonetto
