#pragma once
// The texts of the "File Error" boxes of the program's small files (projects, bookmark lists,
// batch scripts, key macros): one wording for every file of another version or a damaged one.

#include <string_view>

namespace sonetto {

inline constexpr std::string_view kFileErrorTitle = "File Error";
inline constexpr std::string_view kFileVersionMessage =
    "This file does not have the same version with the current Sonetto version or it is corrupted.";
inline constexpr std::string_view kFileOpenMessage =
    "Sonetto cannot open this file. The file does not exist or may be corrupted.";

} // namespace sonetto
