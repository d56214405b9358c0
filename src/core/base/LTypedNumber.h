#pragma once
// A number the user typed into a box, read the way every dialog of the program reads one: blanks
// skipped, an optional sign, the leading digits (a text without them reads 0); values beyond 32
// bits saturate.

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace sonetto {

inline int64_t LParseTypedNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    value = negative ? -value : value;
    return std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
}

} // namespace sonetto
