#pragma once
// Small path helpers shared by every file-handling part of the program. Only "/" separates the
// parts of a path: on this system a backslash is an ordinary character of a file name
// ("AC\DC.wav" is one file, not "DC.wav" in a folder "AC").

#include <cstddef>
#include <string>
#include <string_view>

namespace sonetto {

// The longest path the program stores or passes on; longer paths are refused by callers rather
// than cut into the name of another file.
inline constexpr size_t kMaxPathChars = 259;

// The extension of a file name: the text from the last "." that follows the last "/", the dot
// included ("song.mp3" gives ".mp3"); empty when the name has no such dot.
std::string_view LPathExtension(std::string_view path);

// True when both extensions are equal without regard to ASCII case.
bool LPathExtensionIs(std::string_view path, std::string_view extension);

// The file name after the last "/".
std::string_view LPathFileName(std::string_view path);

// The folder part, without the final separator ("" for a bare name).
std::string_view LPathFolder(std::string_view path);

// Joins a folder and a name with one separator: none is added when the folder is empty or already
// ends in "/".
std::string LPathJoin(std::string_view folder, std::string_view name);

// A path made absolute against `folder` (when it is relative), with "." and ".." steps and repeated
// separators taken out, as text (links are not followed).
std::string LPathNormalised(std::string_view path, std::string_view folder);
// LPathNormalised against the current folder.
std::string LPathAbsolute(std::string_view path);

// Compares two texts without regard to ASCII case.
bool LEqualsNoCase(std::string_view a, std::string_view b);

} // namespace sonetto
