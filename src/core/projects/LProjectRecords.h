#pragma once
// The packed records of projects and bookmark lists: bookmarks (529 bytes), regions (528),
// documents (540) and the embedded audio that follows a document or a region record. Texts are
// fields of 260 bytes holding UTF-8 ending in a 0; a longer text is cut at a character boundary
// to 259 bytes, and a read field always ends at its last byte at the latest.

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "projects/LMarks.h"
#include "projects/LPackedStream.h"

namespace sonetto {

class LSEFile;

inline constexpr size_t kTextField = 260;
inline constexpr size_t kBookmarkRecordBytes = 529;
inline constexpr size_t kRegionRecordBytes = 528;
inline constexpr size_t kDocumentRecordBytes = 540;
// Counts of documents, bookmarks and regions are single bytes.
inline constexpr size_t kMaxRecords = 255;
// The audio moves in pieces of this many frames, with a look at Cancel after each.
inline constexpr int32_t kProjectPieceFrames = 8192;

void LEncodeBookmark(const LBookmark& bookmark, uint8_t* record);
void LDecodeBookmark(const uint8_t* record, LBookmark& bookmark);
void LEncodeRegion(const LRegion& region, uint8_t* record);
void LDecodeRegion(const uint8_t* record, LRegion& region);

// The document record's fields.
struct LDocumentRecord {
    std::string path;
    std::string previousPath;
    int32_t cursor = 0;
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    int32_t viewStart = 0;
    int32_t viewEnd = 0;
};
LDocumentRecord LDocumentRecordOf(const LSEFile& file);
void LEncodeDocument(const LDocumentRecord& document, uint8_t* record);
void LDecodeDocument(const uint8_t* record, LDocumentRecord& document);

// Writes rate, channels, length and the samples of the audio as it now plays. kCancelled when
// the dialog reports Cancel after a piece, kFailed when the audio cannot be read.
LProcessResult LWriteEmbeddedAudio(LProgressDialog& dialog, LPackedWriter& out,
                                   const LCutListAudio& audio);
// Reads embedded audio into `audio` through a document writer. The rate (1 ... 196000), the
// channels (1, 2) and the length (within the file) are checked before anything is written, and
// samples are kept within the document reader's bound. `audio` is left as it was unless all of
// it was read.
LProcessResult LReadEmbeddedAudio(LProgressDialog& dialog, LPackedReader& in, LCutListAudio& audio);

} // namespace sonetto
