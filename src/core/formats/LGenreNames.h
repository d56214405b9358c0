#pragma once
// The genre names of ID3v1 tags: the list of the ID3v1 standard with its Winamp extensions, by
// the index an ID3v1 block stores.

#include <array>
#include <string_view>

namespace sonetto {

inline constexpr size_t kGenreCount = 148;

// Index 0 "Blues" ... 147 "Synthpop".
const std::array<std::string_view, kGenreCount>& LGenreNames();

// The index of the last name equal to `name` without regard to ASCII case; -1 when none is.
int LGenreIndexOf(std::string_view name);

} // namespace sonetto
