#pragma once
// Independent decoders and encoders used as oracles: the peer tools, run at test time.

#include <cstdint>
#include <string>
#include <vector>

#include "support/LTempDir.h"

namespace sonetto::test {

// The file's samples as sox decodes them, widened to signed 32-bit (interleaved). Empty when sox
// fails.
std::vector<int32_t> SoxDecode32(const std::string& path);

// Runs sox with the arguments (no shell); true on exit status 0.
bool Sox(const std::vector<std::string>& args);

// Runs ffmpeg quietly with the arguments, overwriting outputs; true on exit status 0.
bool Ffmpeg(const std::vector<std::string>& args);

// Fails the current test with a clear message when a peer program is missing.
#define SONETTO_REQUIRE_PROGRAM(name)                                                              \
    do {                                                                                           \
        if (!::sonetto::test::HaveProgram(name))                                                   \
            FAIL() << "the oracle program '" << name                                               \
                   << "' is not installed; scripts/setup installs it";                             \
    } while (0)

} // namespace sonetto::test
