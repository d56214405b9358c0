// Feeds fuzz input to the line splitter in pieces whose sizes the input's first byte picks.
// Nothing may crash; a line never holds more than its limit, nor a line feed or carriage return,
// and no more than the byte limit is taken without a line feed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/LLineSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    LLineSplitter splitter;
    size_t sinceLine = 0;
    while (!input.empty()) {
        const std::string_view chunk = input.substr(0, piece);
        const size_t taken = splitter.Feed(chunk);
        if (taken == 0 && !splitter.IsComplete() && !splitter.HasFailed())
            std::abort();
        input.remove_prefix(taken);
        sinceLine += taken;
        const std::string& line = splitter.Line();
        if (line.size() > LLineSplitter::kMaxLineChars ||
            line.find_first_of("\r\n") != std::string::npos)
            std::abort();
        if (splitter.HasFailed()) {
            if (sinceLine <= LLineSplitter::kMaxLineBytes)
                std::abort();
            return 0;
        }
        if (splitter.IsComplete()) {
            splitter.Reset();
            sinceLine = 0;
        }
    }
    return 0;
}
