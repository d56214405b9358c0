#pragma once
// Text conversions for fixed-size text fields of files: UTF-8 (the program's own text) to and from
// ISO-8859-1, and cutting UTF-8 text to a byte count without splitting a character.

#include <cstddef>
#include <string>
#include <string_view>

namespace sonetto {

// The longest start of `text` of at most `maxBytes` bytes that ends at a character boundary.
std::string_view LUtf8Prefix(std::string_view text, size_t maxBytes);

// ISO-8859-1 bytes as UTF-8.
std::string LLatin1ToUtf8(std::string_view text);

// UTF-8 as ISO-8859-1: a character beyond U+00FF, and a byte that is no part of a well-formed
// UTF-8 sequence, become "?".
std::string LUtf8ToLatin1(std::string_view text);

} // namespace sonetto
