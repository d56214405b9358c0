#pragma once
// Record inputs and output volumes through the ALSA simple mixer of a device.
//
// Device numbers here are device settings - 1: -1 is the default device, n >= 0 the n-th device of
// the lists (LSoundDevice.h). The input lines of a recording device are the simple-mixer elements
// with a capture volume or switch ("Mic", "Line", "CD", ...); the element named "Capture", when
// there are others, is the recording destination itself and not a line. Line -1 is the pseudo-line
// standing for the system's own record mixer. Volumes are decibels (signed bytes) turned into the
// 0 ... 0xFFFF scale: 0 at -36 dB and below, (dB + 36) * 1424 above, at most 0xFFFF (0 dB is
// 51264).
//
// Every call that finds no mixer or element does nothing, and counts and names fall back to 0 and
// the empty text.

#include <cstdint>
#include <string>

namespace sonetto {

// The name of line -1: the record mixer the program offers to open instead of its own controls.
inline constexpr const char* kSystemRecordMixerName = "ALSA Record Mixer";

class LMixer {
public:
    // The 0 ... 0xFFFF volume of a dB value.
    static uint32_t VolumeFromDB(int decibels);

    // The number of input lines of a recording device (at most 127); 0 for the default device, an
    // invalid one, or one without a mixer.
    static int GetInputChannelCount(int recordDevice);
    // The line's name (up to 31 characters); kSystemRecordMixerName for line -1.
    static std::string GetInputChannelName(int recordDevice, int line);
    // Records from `line` at the volume of `decibels`: the destination's volume and switch on, a
    // capture multiplexer set to the line, the line's own volume and switch on, every other line
    // silenced and switched off. Does nothing for a negative device or line, or a line beyond the
    // count.
    static void SetInputChannel(int recordDevice, int line, int decibels);
    // Sets the playback volume: for the default device the wave-out volume of both channels; for
    // another device the master element's volume (switched on), then the stream's volume at
    // (dB + offset), clamped to -127 ... 127.
    static void SetOutChannelAuxVolume(int playDevice, int offsetDecibels, int decibels);
};

} // namespace sonetto
