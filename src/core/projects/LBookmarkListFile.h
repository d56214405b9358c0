#pragma once
// Bookmark list files (".sbm"): the bookmarks of one document beside its audio file. Version 0,
// a count byte, then the bookmark records.

#include <string>
#include <vector>

#include "projects/LMarks.h"

namespace sonetto {

inline constexpr uint8_t kBookmarkListVersion = 0;

// The document's path with its extension replaced by ".sbm"; empty for an untitled document and
// when that would be the document's own path.
std::string LBookmarkListPath(const std::string& documentPath);

// Writes the bookmarks (at most 255) to `path` through a temporary file; false when it could not.
bool LSaveBookmarkList(const std::string& path, const std::vector<const LBookmark*>& bookmarks);

enum class LBookmarkListRead { kNoFile, kRead, kOtherVersion };
// Appends the file's bookmarks to `out`. A short last record keeps the defaults (empty names,
// position 0) for what is missing.
LBookmarkListRead LLoadBookmarkList(const std::string& path, std::vector<LBookmark>& out);

} // namespace sonetto
