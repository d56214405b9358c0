// Loads fuzz input as a bookmark list file: nothing may crash, and no text field may come back
// longer than its 259 bytes.
#include <cstdlib>
#include <vector>

#include "LFuzzFile.h"
#include "projects/LBookmarkListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    fuzz::LFuzzFile file(data, size);
    std::vector<LBookmark> bookmarks;
    LLoadBookmarkList(file.Path(), bookmarks);
    if (bookmarks.size() > 255)
        std::abort();
    for (const LBookmark& bookmark : bookmarks)
        if (bookmark.name.size() > 259 || bookmark.documentName.size() > 259)
            std::abort();
    return 0;
}
