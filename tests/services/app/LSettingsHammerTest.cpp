// Two processes write different values of the same settings file at once, while this one keeps
// reading it: no value may be lost and the file must never be seen damaged.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "app/LSettings.h"
#include "app/LSettingsFile.h"
#include "support/LTempSettings.h"

namespace sonetto {
namespace {

TEST(SettingsHammer, TwoProcessesWritingAtOnceKeepEveryValue) {
    test::LTempSettings home;
    ASSERT_TRUE(SettingsWriteText("Hammer", "Start", "1")); // the file exists from here on

    const char* seconds = "2";
    const char* keys = "20";
    test::LRunningProgram first({SONETTO_HAMMER_PROGRAM, "first", seconds, keys}, true);
    test::LRunningProgram second({SONETTO_HAMMER_PROGRAM, "second", seconds, keys}, true);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(second.Started());

    // Read the raw file while they write: every version must be whole.
    int reads = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
    while (std::chrono::steady_clock::now() < end) {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(home.SettingsFile());
        LSettingsFile file;
        ASSERT_TRUE(file.Parse(std::string(bytes.begin(), bytes.end())))
            << "damaged file seen after " << reads << " reads";
        ASSERT_NE(file.Find("Hammer", "Start"), nullptr);
        ++reads;
    }

    std::string firstOutput;
    std::string secondOutput;
    ASSERT_EQ(first.Wait(&firstOutput), 0);
    ASSERT_EQ(second.Wait(&secondOutput), 0);

    // Each process's last value of each key is what the file holds now.
    int checked = 0;
    for (const std::string* output : {&firstOutput, &secondOutput}) {
        std::istringstream lines(*output);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t equals = line.find('=');
            ASSERT_NE(equals, std::string::npos) << line;
            EXPECT_EQ(SettingsReadText("Hammer", line.substr(0, equals), "missing"),
                      line.substr(equals + 1))
                << line;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 40);
    EXPECT_EQ(SettingsReadText("Hammer", "Start", ""), "1");
    EXPECT_GT(reads, 0);
}

} // namespace
} // namespace sonetto
