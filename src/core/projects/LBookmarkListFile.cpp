/*
 * Saves and loads the bookmarks of one document as a version byte, a count byte and fixed-size
 * records, in the same record layout that projects use. Saving sends the records through a packed
 * writer into a replacing file; loading pulls them through a packed reader and appends to the
 * caller's list. Both directions must keep the order version, count, records, since nothing in the
 * file marks where a record starts.
 */
#include "projects/LBookmarkListFile.h"

#include <algorithm>

#include "base/LPath.h"
#include "base/LReplacingFile.h"
#include "projects/LProjectRecords.h"

namespace sonetto {

std::string LBookmarkListPath(const std::string& documentPath) {
    if (documentPath.empty())
        return {};
    const std::string_view extension = LPathExtension(documentPath);
    std::string path = documentPath.substr(0, documentPath.size() - extension.size()) + ".sbm";
    // A document that is itself called "a.sbm" would be overwritten by its own list, so it gets no
    // list path.
    if (path == documentPath)
        return {};
    return path;
}

bool LSaveBookmarkList(const std::string& path, const std::vector<const LBookmark*>& bookmarks) {
    LReplacingFile file(path);
    if (!file.IsOpen())
        return false;
    LPackedWriter out(file.File());
    const size_t count = std::min(bookmarks.size(), kMaxRecords);
    out.PutU8(kBookmarkListVersion);
    out.PutU8(static_cast<uint8_t>(count));
    uint8_t record[kBookmarkRecordBytes];
    for (size_t i = 0; i < count; ++i) {
        LEncodeBookmark(*bookmarks[i], record);
        out.Put(record, kBookmarkRecordBytes);
    }
    // Flush must come first: records still in the buffer would otherwise be missing from the
    // committed file, and a failed write must prevent the commit.
    return out.Flush() && file.Commit();
}

LBookmarkListRead LLoadBookmarkList(const std::string& path, std::vector<LBookmark>& out) {
    const LFileHandle file(path, LFileHandle::Mode::Read);
    if (!file.IsOpen())
        return LBookmarkListRead::kNoFile;
    LPackedReader in(file);
    uint8_t version = 0;
    if (!in.GetU8(version) || version != kBookmarkListVersion)
        return LBookmarkListRead::kOtherVersion;
    uint8_t count = 0;
    // A file that ends after its version byte leaves count at 0 and reads as an empty list.
    in.GetU8(count);
    for (size_t i = 0; i < count && in.Remaining() > 0; ++i) {
        uint8_t record[kBookmarkRecordBytes];
        in.Get(record, kBookmarkRecordBytes);
        LBookmark bookmark;
        LDecodeBookmark(record, bookmark);
        out.push_back(std::move(bookmark));
    }
    return LBookmarkListRead::kRead;
}

} // namespace sonetto
