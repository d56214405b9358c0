/*
 * Runs sox and ffmpeg as child programs and reduces each run to its exit status or captured
 * output.
 */
#include "support/LOracle.h"

#include <cstring>

#include "support/LTempDir.h"

namespace sonetto::test {

std::vector<int32_t> SoxDecode32(const std::string& path) {
    std::string raw;
    // The last "-" sends headerless samples to standard output, which lands in `raw`.
    if (RunProgram({"sox", "-V1", path, "-t", "raw", "-e", "signed-integer", "-b", "32", "-L", "-"},
                   &raw) != 0)
        return {};
    std::vector<int32_t> samples(raw.size() / 4);
    // The bytes are copied unswapped, so the little-endian output ("-L") relies on a little-endian
    // host.
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    return samples;
}

bool Sox(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"sox", "-V1"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv) == 0;
}

bool Ffmpeg(const std::vector<std::string>& args) {
    // With -nostdin and -y ffmpeg neither reads the terminal nor stops to ask about an existing
    // output.
    std::vector<std::string> argv = {"ffmpeg",    "-nostdin", "-hide_banner",
                                     "-loglevel", "error",    "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv) == 0;
}

} // namespace sonetto::test
