#pragma once
// What the plug-in tests share: the tests' own plug-ins (a VST library per variant, the LV2
// bundle), folders holding a chosen few of them, the VST plug-in's call log, the scan program
// named in the settings, and documents of test signals.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/LSettings.h"
#include "plugins/LLV2Host.h"
#include "support/LTempDir.h"

namespace sonetto::test {

// The LV2 plug-ins a test program sees are fixed on the world's first use: this program's are
// the tests' own bundle, and for the real plug-ins the system's (set before any test runs).
inline const bool kTestLV2Path = (::setenv("LV2_PATH", SONETTO_TEST_LV2_PATH, 1), true);

inline std::string TestVST(const std::string& variant) {
    return std::string(SONETTO_TEST_VST_DIR) + "/" + variant + ".so";
}

// A folder holding copies of some of the VST variants (copies, so that a test may change or
// replace them while other tests use the built ones).
class LVSTFolder {
public:
    explicit LVSTFolder(const std::vector<std::string>& variants) {
        for (const std::string& variant : variants)
            Add(variant);
    }
    void Add(const std::string& variant) const {
        std::error_code error;
        EXPECT_TRUE(std::filesystem::copy_file(TestVST(variant), Path(variant), error)) << variant;
    }
    const std::string& Folder() const { return m_dir.Path(); }
    std::string Path(const std::string& variant) const { return m_dir.File(variant + ".so"); }

private:
    LTempDir m_dir;
};

// The scan program of this build, as the settings name it (a test's settings must be live).
inline void UseTestScanProgram() {
    ASSERT_TRUE(SettingsWriteText("Components\\sonetto-plugin-scan", "Path", SONETTO_PLUGIN_SCAN));
}

// The VST plug-in's calls while it lives (SONETTO_TEST_VST_LOG), one line each.
class LVSTCallLog {
public:
    LVSTCallLog() : m_path(m_dir.File("calls.log")) {
        ::setenv("SONETTO_TEST_VST_LOG", m_path.c_str(), 1);
    }
    ~LVSTCallLog() { ::unsetenv("SONETTO_TEST_VST_LOG"); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : Lines())
            n += l == line;
        return n;
    }
    void Clear() const { std::ofstream(m_path, std::ios::trunc); }

private:
    LTempDir m_dir;
    std::string m_path;
};

// Interleaved noise within 16-bit full scale (the internal scale), the same for every seed.
inline std::vector<int32_t> Noise(size_t frames, uint8_t channels, uint32_t seed = 1,
                                  int32_t peak = 32000) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> value(-peak, peak);
    std::vector<int32_t> samples(frames * channels);
    for (int32_t& s : samples)
        s = value(random) * 16;
    return samples;
}

// The port index of an LV2 plug-in's control by its symbol (the plug-in must be known).
inline uint32_t LV2Port(const std::string& uri, const std::string& symbol) {
    const LLV2PluginInfo* info = LLV2World::Get().Find(uri);
    EXPECT_NE(info, nullptr) << uri;
    if (info)
        for (const LLV2Port& port : info->ports)
            if (port.symbol == symbol)
                return port.index;
    ADD_FAILURE() << uri << " has no port " << symbol;
    return 0;
}

} // namespace sonetto::test
