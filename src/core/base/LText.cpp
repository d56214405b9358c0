/*
 * Converts between UTF-8 and single-byte Latin-1 and shortens UTF-8 at character boundaries.
 * Decoding is strict: one helper checks a whole sequence and reports its length, and the
 * conversion to Latin-1 moves on by that length. Input that fails the check is replaced, so no
 * text makes a conversion fail.
 */
#include "base/LText.h"

#include <cstdint>

namespace sonetto {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `i` and its code point; 0 when it is not one.
size_t DecodeAt(std::string_view text, size_t i, uint32_t& codePoint) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    if (c < 0x80) {
        codePoint = c;
        return 1;
    }
    // C0 and C1 could only start overlong forms, so two-byte sequences begin at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        codePoint = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        codePoint = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        codePoint = c & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(next))
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // `least` is indexed by length: E0 80 AF decodes to 0x2F, below 0x800, and is refused.
    if (codePoint < least[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string_view LUtf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out; if it continues a character, that character started
    // before the cut. Cutting C3 A9 to one byte therefore gives an empty text.
    size_t end = maxBytes;
    // Step back over the continuation bytes of a character the cut would split.
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

std::string LLatin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string LUtf8ToLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t codePoint = 0;
        const size_t length = DecodeAt(text, i, codePoint);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        out += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
        i += length;
    }
    return out;
}

} // namespace sonetto
