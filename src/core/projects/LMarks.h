#pragma once
// Bookmarks and regions: the records the main window keeps in one list each for all open
// documents, as stored in projects and bookmark list files, and the rules that tell which
// document an entry belongs to.
//
// A bookmark names its document by display name and a region by path, as the files store them.
// Beside that each entry remembers the open document it was made in (`owner`, never stored), so
// an untitled document matches only its own entries and two files of the same name in different
// folders do not share bookmarks. The owner is cleared when its document closes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "document/LCutListAudio.h"

namespace sonetto {

class LSEFile;

struct LBookmark {
    std::string name;         // up to 259 bytes
    std::string documentName; // the display name of its document
    int32_t positionMs = 0;
    uint8_t visits = 1;     // 1 when made, one more (up to 255) on each visit
    uint32_t lastVisit = 0; // seconds since 1970; the creation time for a new bookmark
    const LSEFile* owner = nullptr;
};

struct LRegion {
    std::string name;
    std::string documentPath; // empty for an untitled document
    int32_t startMs = 0;
    int32_t endMs = 0;
    LCutListAudio audio; // a copy of the range's audio when the region was made
    const LSEFile* owner = nullptr;
};

// The bookmark names the document (display names compared without regard to case), and was made
// in it, or, made in none that is still open, the document has a path.
bool LBookmarkBelongsTo(const LBookmark& bookmark, const LSEFile& file);
// The region's path is the document's (exactly, as paths are on this system); a region of an
// untitled document belongs only to the document it was made in.
bool LRegionBelongsTo(const LRegion& region, const LSEFile& file);

// The extensions of region export's format list, by index: ".wav", ".mp3", ".au", ".aiff",
// ".gsm", ".vox", ".raw", ".ogg", ".flac", ".aac", ".m4a".
std::span<const std::string_view> LRegionExportExtensions();
// A file name made from a region's name: control characters, everything beyond plain ASCII, the
// characters < > : " / \ | ? * and every dot are left out, and at most 259 characters kept.
// Empty when nothing is left.
std::string LRegionFileName(std::string_view name);

// Milliseconds to frames and back at a rate, computed in 64 bits and kept within 0 ... 2^31 - 1.
int32_t LFramesOfMs(int64_t milliseconds, int32_t sampleRate);
int32_t LMsOfFrames(int64_t frames, int32_t sampleRate);

} // namespace sonetto
