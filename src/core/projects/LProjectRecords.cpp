/*
 * Converts bookmarks, regions and documents to and from fixed-size byte records, and streams
 * cut-list audio in and out of a packed file. The record functions work on a caller's buffer at
 * fixed offsets, with texts in zero-padded fields and numbers in little-endian order, so each
 * encoder and its decoder must change together. The audio functions put a small header before the
 * samples and move them piece by piece, testing for errors and cancellation after each piece. The
 * reader checks the header before it creates the sink.
 */
#include "projects/LProjectRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "base/LByteOrder.h"
#include "base/LText.h"
#include "base/LTrace.h"
#include "document/LCutListAudioSink.h"
#include "document/LSEFile.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

namespace {

constexpr int32_t kMaxRate = 196000;

// Clearing the field first gives the text its terminator and leaves no old buffer contents in the
// file. The text is cut one byte short of the field, so the last byte remains 0.
void PutText(uint8_t* field, std::string_view text) {
    std::memset(field, 0, kTextField);
    const std::string_view cut = LUtf8Prefix(text, kTextField - 1);
    std::memcpy(field, cut.data(), cut.size());
}

std::string GetText(const uint8_t* field) {
    const auto* start = reinterpret_cast<const char*>(field);
    // The last byte counts as 0 whatever the file holds there.
    const auto length = static_cast<size_t>(std::find(start, start + kTextField - 1, '\0') - start);
    return std::string(start, length);
}

// The casts keep the bit pattern, so negative values survive: -1 is stored as 0xFFFFFFFF and read
// back as -1.
void PutI32(uint8_t* p, int32_t value) {
    StoreLE32(p, static_cast<uint32_t>(value));
}
int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(LoadLE32(p));
}

} // namespace

// The layout has no padding: two 260-byte texts, the position at 520, one byte of visits at 524
// and the last visit at the odd offset 525. The owner is a pointer into the running program and is
// not stored.
void LEncodeBookmark(const LBookmark& bookmark, uint8_t* record) {
    PutText(record, bookmark.name);
    PutText(record + 260, bookmark.documentName);
    PutI32(record + 520, bookmark.positionMs);
    record[524] = bookmark.visits;
    StoreLE32(record + 525, bookmark.lastVisit);
}

void LDecodeBookmark(const uint8_t* record, LBookmark& bookmark) {
    bookmark.name = GetText(record);
    bookmark.documentName = GetText(record + 260);
    bookmark.positionMs = GetI32(record + 520);
    bookmark.visits = record[524];
    bookmark.lastVisit = LoadLE32(record + 525);
}

// Covers only the names and times; the region's audio is written separately, behind this record.
void LEncodeRegion(const LRegion& region, uint8_t* record) {
    PutText(record, region.name);
    PutText(record + 260, region.documentPath);
    PutI32(record + 520, region.startMs);
    PutI32(record + 524, region.endMs);
}

void LDecodeRegion(const uint8_t* record, LRegion& region) {
    region.name = GetText(record);
    region.documentPath = GetText(record + 260);
    region.startMs = GetI32(record + 520);
    region.endMs = GetI32(record + 524);
}

// The values are matched to LDocumentRecord by position. Five of them are plain 32-bit numbers, so
// a changed member order there would swap them without a compiler error.
LDocumentRecord LDocumentRecordOf(const LSEFile& file) {
    return {file.path,         file.previousPath, file.cursor, file.selectionStart,
            file.selectionEnd, file.viewStart,    file.viewEnd};
}

void LEncodeDocument(const LDocumentRecord& document, uint8_t* record) {
    PutText(record, document.path);
    PutText(record + 260, document.previousPath);
    PutI32(record + 520, document.cursor);
    PutI32(record + 524, document.selectionStart);
    PutI32(record + 528, document.selectionEnd);
    PutI32(record + 532, document.viewStart);
    PutI32(record + 536, document.viewEnd);
}

void LDecodeDocument(const uint8_t* record, LDocumentRecord& document) {
    document.path = GetText(record);
    document.previousPath = GetText(record + 260);
    document.cursor = GetI32(record + 520);
    document.selectionStart = GetI32(record + 524);
    document.selectionEnd = GetI32(record + 528);
    document.viewStart = GetI32(record + 532);
    document.viewEnd = GetI32(record + 536);
}

// Writes rate, channel count and length in nine bytes, then the samples as four-byte words. Audio
// of length 0 consists of the header alone. A failure can leave part of this in the stream, so the
// caller must give up the file.
LProcessResult LWriteEmbeddedAudio(LProgressDialog& dialog, LPackedWriter& out,
                                   const LCutListAudio& audio) {
    const uint8_t channels = audio.GetChannels();
    const int32_t length = audio.GetEndSample();
    out.PutLE32(static_cast<uint32_t>(audio.GetSampleRate()));
    out.PutU8(channels);
    out.PutLE32(static_cast<uint32_t>(length));
    LSoundSource source = audio.OpenSource();
    if (!source.Get())
        return LProcessResult::kFailed;
    std::vector<LSample> piece(size_t(kProjectPieceFrames) * channels);
    for (int32_t done = 0; done < length;) {
        const int32_t n = std::min(kProjectPieceFrames, length - done);
        source->Read(piece.data(), n);
        const size_t count = size_t(n) * channels;
        // The file is little-endian, so a big-endian machine swaps the words in place; the piece
        // is refilled by the next Read anyway.
        if constexpr (std::endian::native == std::endian::big)
            for (size_t i = 0; i < count; ++i)
                piece[i] = static_cast<LSample>(__builtin_bswap32(static_cast<uint32_t>(piece[i])));
        out.Put(piece.data(), count * 4);
        done += n;
        if (!out.IsOk())
            return LProcessResult::kFailed;
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
    }
    return out.IsOk() ? LProcessResult::kDone : LProcessResult::kFailed;
}

// Fills the audio through a sink and discards the sink's work on any outcome but kDone, so a
// cancelled or short read does not pass for a complete one.
LProcessResult LReadEmbeddedAudio(LProgressDialog& dialog, LPackedReader& in,
                                  LCutListAudio& audio) {
    uint32_t rate = 0, length = 0;
    uint8_t channels = 0;
    if (!in.GetLE32(rate) || !in.GetU8(channels) || !in.GetLE32(length))
        return LProcessResult::kFailed;
    // The length must fit a signed 32-bit number and its samples must still be in the file: 441000
    // stereo frames need 441000 * 2 * 4 = 3528000 bytes. The product is formed in 64 bits, as the
    // largest length in stereo would overflow 32. A damaged header is thus refused before any
    // audio is read.
    if (rate < 1 || rate > uint32_t{kMaxRate} || channels < 1 || channels > 2 ||
        length > 0x7FFFFFFFu || int64_t{length} * channels * 4 > in.Remaining()) {
        LTRACE("LReadEmbeddedAudio refused: %u Hz, %u channels, %u frames", rate, channels, length);
        return LProcessResult::kFailed;
    }
    auto* writer = new LCutListAudioSink(&audio, static_cast<int32_t>(rate), channels);
    LSoundSink sink(writer);
    if (!writer->IsUsable()) {
        writer->Discard();
        return LProcessResult::kFailed;
    }
    std::vector<LSample> piece(size_t(kProjectPieceFrames) * channels);
    LProcessResult result = LProcessResult::kDone;
    for (uint32_t done = 0; done < length;) {
        const auto n =
            static_cast<int32_t>(std::min<uint32_t>(uint32_t(kProjectPieceFrames), length - done));
        const size_t count = size_t(n) * channels;
        // The file's little-endian words are read in place, then put in host order and limited.
        if (!in.Get(piece.data(), count * 4)) {
            result = LProcessResult::kFailed;
            break;
        }
        for (size_t i = 0; i < count; ++i) {
            LSample sample = piece[i];
            if constexpr (std::endian::native == std::endian::big)
                sample = static_cast<LSample>(__builtin_bswap32(static_cast<uint32_t>(sample)));
            // The file may hold any 32-bit value, so samples are limited to the program's range.
            // This has to follow the byte swap, or the wrong number would be limited.
            piece[i] = std::clamp(sample, -kWidePeakBound, kWidePeakBound);
        }
        writer->Write(piece.data(), n);
        done += uint32_t(n);
        if (!writer->IsOk()) {
            result = LProcessResult::kFailed;
            break;
        }
        if (dialog.IsCancelled()) {
            result = LProcessResult::kCancelled;
            break;
        }
    }
    // Flush can fail after all pieces were accepted, so the writer is asked once more before the
    // result stands.
    if (result == LProcessResult::kDone) {
        writer->Flush();
        if (!writer->IsOk())
            result = LProcessResult::kFailed;
    }
    if (result != LProcessResult::kDone)
        writer->Discard();
    return result;
}

} // namespace sonetto
