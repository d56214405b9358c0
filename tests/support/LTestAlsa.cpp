/*
 * Builds an ALSA configuration as text, writes it into a temporary folder and points
 * ALSA_CONFIG_PATH at it, so that ALSA in this process and in children that inherit the
 * environment sees the test's devices. Both constructors end in Install, which saves the old
 * variable for the destructor to put back. Sound travels through raw files in the same folder, so
 * the names in the configuration text must agree with those used by Played and SetRecordInput.
 */
#include "support/LTestAlsa.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sonetto::test {

namespace {

// Only adds the quotes and escapes nothing, so the text must not hold a quote itself.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The description ends in "|IOIDOutput" so that the hint carries a direction and a listing can
// tell playback from capture.
std::string Output(const std::string& name, const std::string& file, const std::string& text) {
    return "pcm." + name + " {\n  type file\n  slave.pcm { type null }\n  file " + Quoted(file) +
           "\n  format \"raw\"\n  hint { show on description " + Quoted(text + "|IOIDOutput") +
           " }\n}\n";
}

// Captured samples come from infile; whatever the plug-in writes goes to /dev/null.
std::string Input(const std::string& name, const std::string& file, const std::string& text) {
    return "pcm." + name + " {\n  type file\n  slave.pcm { type null }\n  file \"/dev/null\"\n" +
           "  infile " + Quoted(file) + "\n  format \"raw\"\n  hint { show on description " +
           Quoted(text + "|IOIDInput") + " }\n}\n";
}

} // namespace

LTestAlsa::LTestAlsa(const LTestAlsaPlugins& plugins) {
    const std::string& controlPlugin = plugins.control;
    std::ostringstream text;
    // The file plug-in entries each serve one direction, so "default" joins one of each through
    // asym. The "!" replaces an earlier definition of the name instead of merging with it.
    text << Output("sonetto_play", PlayedFile(0), "Sonetto Test Output")
         << Output("sonetto_play2", PlayedFile(1), "Sonetto Second Output")
         << Input("sonetto_record", m_dir.File("record0.raw"), "Sonetto Test Input")
         << Input("sonetto_record2", m_dir.File("record1.raw"), "Sonetto Second Input")
         << "pcm.!default {\n  type asym\n  playback.pcm \"sonetto_play\"\n"
         << "  capture.pcm \"sonetto_record\"\n}\n";
    // The two ctl blocks reuse the names of the first record and play devices.
    if (!controlPlugin.empty()) {
        text << "ctl_type.sonetto_test { lib " << Quoted(controlPlugin) << " }\n"
             << "ctl.sonetto_record {\n  type sonetto_test\n  state "
             << Quoted(MixerStateFile(true))
             << "\n  controls [ \"Capture Volume\" \"Capture Switch\" \"Mic Capture Volume\"\n"
             << "    \"Mic Capture Switch\" \"Line Capture Volume\" \"Line Capture Switch\"\n"
             << "    \"CD Capture Volume\" \"CD Capture Switch\" \"Aux Capture Volume\"\n"
             << "    \"Aux Capture Switch\" \"Input Source\" ]\n"
             << "  items [ \"Mic\" \"Line\" \"CD\" \"Aux\" ]\n}\n"
             << "ctl.sonetto_play {\n  type sonetto_test\n  state " << Quoted(MixerStateFile(false))
             << "\n  controls [ \"Master Playback Volume\" \"Master Playback Switch\"\n"
             << "    \"PCM Playback Volume\" \"PCM Playback Switch\" ]\n}\n";
    }
    // The clock devices use index 2, so Played(2) and SetRecordInput(.., 2) reach them.
    if (!plugins.clock.empty()) {
        const std::string speed = std::to_string(plugins.clockSpeed);
        text << "pcm_type.sonetto_clock { lib " << Quoted(plugins.clock) << " }\n"
             << "pcm.sonetto_clock_play {\n  type sonetto_clock\n  file " << Quoted(PlayedFile(2))
             << "\n  speed " << speed << "\n  hint { show on description "
             << Quoted("Sonetto Clock Output|IOIDOutput") << " }\n}\n"
             << "pcm.sonetto_clock_record {\n  type sonetto_clock\n  infile "
             << Quoted(m_dir.File("record2.raw")) << "\n  speed " << speed
             << "\n  hint { show on description " << Quoted("Sonetto Clock Input|IOIDInput")
             << " }\n}\n";
    }
    // The capture devices need their input files to open at all.
    for (int input = 0; input < 3; ++input)
        SetRecordInput({}, input);
    Install(text.str());
}

LTestAlsa::LTestAlsa(EmptyTag) {
    Install("# no devices\n");
}

// A variable that was set but empty is restored as empty, not removed; m_hadPath keeps the two
// cases apart.
LTestAlsa::~LTestAlsa() {
    if (m_hadPath)
        setenv("ALSA_CONFIG_PATH", m_oldPath.c_str(), 1);
    else
        unsetenv("ALSA_CONFIG_PATH");
}

void LTestAlsa::Install(const std::string& text) {
    m_config = m_dir.File("asound.conf");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // variable names it.
    std::ofstream(m_config) << text;
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    const char* old = std::getenv("ALSA_CONFIG_PATH");
    m_hadPath = old != nullptr;
    if (old)
        m_oldPath = old;
    setenv("ALSA_CONFIG_PATH", m_config.c_str(), 1);
}

std::string LTestAlsa::PlayedFile(int output) const {
    return m_dir.File("played" + std::to_string(output) + ".raw");
}

// An odd last byte is dropped: 5 bytes give 2 samples.
std::vector<int16_t> LTestAlsa::Played(int output) const {
    const std::vector<uint8_t> bytes = ReadFileBytes(PlayedFile(output));
    std::vector<int16_t> samples(bytes.size() / 2);
    // Low byte first: 0x34, 0xFF becomes 0xFF34, which is -204.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

void LTestAlsa::SetRecordInput(const std::vector<int16_t>& samples, int input) const {
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Going through unsigned keeps the shift well defined: -2 becomes 0xFFFE and is stored as
        // FE, FF.
        const auto v = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    WriteFileBytes(m_dir.File("record" + std::to_string(input) + ".raw"), bytes);
}

std::string LTestAlsa::MixerStateFile(bool input) const {
    return m_dir.File(input ? "record-mixer.state" : "play-mixer.state");
}

} // namespace sonetto::test
