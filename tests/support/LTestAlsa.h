#pragma once
// A sound system for one test: an ALSA configuration (through ALSA_CONFIG_PATH, restored when the
// object goes) with real devices made for the test and nothing else.
//
// Playback devices (ALSA's file plug-in over its null device, writing raw 16-bit PCM):
//   "default" and list device 0 ("Sonetto Test Output") write PlayedFile(0);
//   list device 1 ("Sonetto Second Output") writes PlayedFile(1).
// Capture devices (the file plug-in reading a prepared raw file, as fast as it is read):
//   "default" and list device 0 ("Sonetto Test Input") read SetRecordInput(.., 0);
//   list device 1 ("Sonetto Second Input") reads SetRecordInput(.., 1).
// Mixers, when a control plug-in is given (tests/devices builds one): list input device 0 has
// "Capture" and the lines "Mic", "Line", "CD", "Aux" with an "Input Source" multiplexer; list
// output device 0 has "Master" and "PCM". The default devices and the second ones have no mixer.
//
// With Empty() the configuration defines no device at all.

#include <cstdint>
#include <string>
#include <vector>

#include "support/LTempDir.h"

namespace sonetto::test {

struct LTestAlsaPlugins {
    std::string control;
    std::string clock;
    int clockSpeed = 10;
};

class LTestAlsa {
public:
    explicit LTestAlsa(const LTestAlsaPlugins& plugins = {});
    ~LTestAlsa();
    LTestAlsa(const LTestAlsa&) = delete;
    LTestAlsa& operator=(const LTestAlsa&) = delete;

    // A configuration without devices.
    struct EmptyTag {};
    explicit LTestAlsa(EmptyTag);

    std::string PlayedFile(int output = 0) const;
    // What an output device has written so far (complete once the device has been closed).
    std::vector<int16_t> Played(int output = 0) const;
    // The input a capture device reads, from its start, each time it is opened.
    void SetRecordInput(const std::vector<int16_t>& samples, int input = 0) const;
    // The file holding the mixer values of list input device 0 or output device 0.
    std::string MixerStateFile(bool input) const;
    const std::string& ConfigFile() const { return m_config; }

private:
    void Install(const std::string& text);

    LTempDir m_dir;
    std::string m_config;
    bool m_hadPath = false;
    std::string m_oldPath;
};

} // namespace sonetto::test
