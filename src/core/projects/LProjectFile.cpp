/*
 * Writes and reads whole projects as a strict sequence of documents, active index, bookmarks and
 * regions. Each Process overload opens the file and wraps it in a packed stream, then leaves the
 * contents to WriteProject or ReadProject. These two must stay mirror images, because counts and
 * fixed record sizes are all that tell where the next part begins. Audio follows directly after
 * the record it belongs to, and its result, cancellation included, ends the whole operation unless
 * it is kDone.
 */
#include "projects/LProjectFile.h"

#include <algorithm>
#include <vector>

#include "base/LPath.h"
#include "base/LReplacingFile.h"
#include "base/LTrace.h"
#include "document/LSEFile.h"
#include "formats/LSoundFileTypes.h"
#include "projects/LProjectRecords.h"

namespace sonetto {

namespace {

// Puts the parts out in file order and sets the left-out counts on the way. Errors of the small
// writes are not tested one by one: the writer remembers them and the closing Flush reports them.
LProcessResult WriteProject(LProgressDialog& dialog, LSESaveProject& record, LPackedWriter& out) {
    // The count goes into a single byte, so it is cut before it is written; the loop must then
    // store exactly that many documents.
    const size_t documents = std::min(record.documents.size(), kMaxRecords);
    record.documentsLeftOut = record.documents.size() - documents;
    dialog.SetText(0, "Saving project");
    out.PutU8(kProjectVersion);
    out.PutU8(static_cast<uint8_t>(documents));

    dialog.SetText(0, "Saving files...");
    uint8_t buffer[kDocumentRecordBytes];
    for (size_t i = 0; i < documents; ++i) {
        const LSEFile& file = *record.documents[i];
        dialog.SetProgress(double(i) / double(documents));
        LEncodeDocument(LDocumentRecordOf(file), buffer);
        out.Put(buffer, kDocumentRecordBytes);
        const LProcessResult result = LWriteEmbeddedAudio(dialog, out, file.audio);
        if (result != LProcessResult::kDone)
            return result;
    }
    // The active document may be among those left out. With 300 documents open, an index of 260 is
    // past the 255 stored ones and is saved as 0, as it also is when there are no documents.
    out.PutU8(static_cast<uint8_t>(record.activeIndex < documents ? record.activeIndex : 0));

    // Each bookmark once, grouped by the first stored document it belongs to.
    dialog.SetText(0, "Saving bookmarks...");
    std::vector<const LBookmark*> marks;
    // One flag per bookmark: two stored documents can both match a bookmark, for instance when
    // they share a display name, and the flag gives it to the first alone.
    std::vector<bool> taken(record.bookmarks ? record.bookmarks->size() : 0, false);
    size_t belonging = 0;
    for (size_t d = 0; d < documents; ++d)
        for (size_t b = 0; b < taken.size(); ++b)
            if (!taken[b] && LBookmarkBelongsTo((*record.bookmarks)[b], *record.documents[d])) {
                taken[b] = true;
                ++belonging;
                // Matches beyond the limit are still counted, so 300 matching bookmarks give 255
                // stored and 45 left out. A bookmark that matches no stored document is neither
                // stored nor counted.
                if (marks.size() < kMaxRecords)
                    marks.push_back(&(*record.bookmarks)[b]);
            }
    record.bookmarksLeftOut = belonging - marks.size();
    out.PutU8(static_cast<uint8_t>(marks.size()));
    uint8_t mark[kBookmarkRecordBytes];
    for (const LBookmark* bookmark : marks) {
        LEncodeBookmark(*bookmark, mark);
        out.Put(mark, kBookmarkRecordBytes);
    }

    dialog.SetText(0, "Saving regions...");
    // Unlike bookmarks, regions are not matched against the stored documents; they are taken in
    // list order up to the limit.
    const size_t allRegions = record.regions ? record.regions->size() : 0;
    const size_t regions = std::min(allRegions, kMaxRecords);
    record.regionsLeftOut = allRegions - regions;
    out.PutU8(static_cast<uint8_t>(regions));
    uint8_t region[kRegionRecordBytes];
    for (size_t r = 0; r < regions; ++r) {
        const LRegion& entry = (*record.regions)[r];
        LEncodeRegion(entry, region);
        out.Put(region, kRegionRecordBytes);
        const LProcessResult result = LWriteEmbeddedAudio(dialog, out, entry.audio);
        if (result != LProcessResult::kDone)
            return result;
    }
    return out.Flush() ? LProcessResult::kDone : LProcessResult::kFailed;
}

// Reads the parts in the order WriteProject puts them and appends to the record as it goes. A
// failure can therefore leave it half filled, and the caller clears the lists.
LProcessResult ReadProject(LProgressDialog& dialog, LSELoadProject& record, LPackedReader& in) {
    // Stored paths are resolved against the folder of the project file. The project's own path is
    // made absolute first, so the base does not stay relative.
    const std::string folder = [&] {
        const std::string absolute = LPathAbsolute(record.path);
        return std::string(LPathFolder(absolute));
    }();
    dialog.SetText(0, "Loading files...");
    uint8_t count = 0;
    if (!in.GetU8(count))
        return LProcessResult::kFailed;
    for (size_t i = 0; i < count; ++i) {
        dialog.SetProgress(double(i) / double(count));
        uint8_t buffer[kDocumentRecordBytes];
        if (!in.Get(buffer, kDocumentRecordBytes))
            return LProcessResult::kFailed;
        LDocumentRecord document;
        LDecodeDocument(buffer, document);
        auto file = std::make_unique<LSEFile>();
        // The audio has to be in place before the positions are set, since they are limited by its
        // length.
        const LProcessResult result = LReadEmbeddedAudio(dialog, in, file->audio);
        if (result != LProcessResult::kDone)
            return result;
        if (!document.path.empty()) {
            const std::string path = LPathNormalised(document.path, folder);
            if (path.size() <= kMaxPathChars &&
                LSaveWriterFor(LPathExtension(path)) != LSaveWriter::None)
                file->path = path;
            else
                LTRACE("LSELoadProject %s opens untitled", document.path.c_str());
        }
        file->previousPath = document.previousPath;
        file->SetSelection(document.selectionStart, document.selectionEnd, document.cursor);
        file->ClampPositions();
        const int32_t length = file->audio.GetEndSample();
        // viewStart is limited first because it is the lower bound for viewEnd. With a length of
        // 1000, a stored view of 400 to 300 becomes 400 to 400, and the bounds given to clamp stay
        // in order.
        file->viewStart = std::clamp(document.viewStart, 0, length);
        file->viewEnd = std::clamp(document.viewEnd, file->viewStart, length);
        record.documents.push_back(std::move(file));
    }
    uint8_t active = 0;
    if (!in.GetU8(active))
        return LProcessResult::kFailed;
    record.activeIndex = active;

    dialog.SetText(0, "Loading bookmark...");
    if (!in.GetU8(count))
        return LProcessResult::kFailed;
    for (size_t i = 0; i < count; ++i) {
        uint8_t buffer[kBookmarkRecordBytes];
        if (!in.Get(buffer, kBookmarkRecordBytes))
            return LProcessResult::kFailed;
        // The owner stays null after decoding, so LBookmarkBelongsTo matches this bookmark by
        // display name and only to a document that has a path.
        LBookmark bookmark;
        LDecodeBookmark(buffer, bookmark);
        record.bookmarks.push_back(std::move(bookmark));
    }

    dialog.SetText(0, "Loading region...");
    if (!in.GetU8(count))
        return LProcessResult::kFailed;
    for (size_t i = 0; i < count; ++i) {
        uint8_t buffer[kRegionRecordBytes];
        if (!in.Get(buffer, kRegionRecordBytes))
            return LProcessResult::kFailed;
        // A region stored without a path has no owner here either, so LRegionBelongsTo matches it
        // to no document until an owner is set.
        LRegion region;
        LDecodeRegion(buffer, region);
        // Selecting the region opens its file: the same file however the project names it.
        if (!region.documentPath.empty())
            region.documentPath = LPathNormalised(region.documentPath, folder);
        const LProcessResult result = LReadEmbeddedAudio(dialog, in, region.audio);
        if (result != LProcessResult::kDone)
            return result;
        record.regions.push_back(std::move(region));
    }
    return LProcessResult::kDone;
}

} // namespace

// Any result other than kDone leaves before Commit, which is what keeps the old project in place.
LProcessResult Process(LProgressDialog& dialog, LSESaveProject& record) {
    LReplacingFile file(record.path);
    if (!file.IsOpen()) {
        LTRACE("LSESaveProject cannot create a file beside %s", record.path.c_str());
        return LProcessResult::kFailed;
    }
    LPackedWriter out(file.File());
    const LProcessResult result = WriteProject(dialog, record, out);
    if (result != LProcessResult::kDone)
        return result;
    return file.Commit() ? LProcessResult::kDone : LProcessResult::kFailed;
}

LProcessResult Process(LProgressDialog& dialog, LSELoadProject& record) {
    dialog.SetText(0, "Loading Project");
    const LFileHandle file(record.path, LFileHandle::Mode::Read);
    if (!file.IsOpen())
        return LProcessResult::kFailed;
    LPackedReader in(file);
    uint8_t version = 0;
    // An empty file also counts as a version mismatch, as it has no version byte to read.
    if (!in.GetU8(version) || version != kProjectVersion) {
        record.versionMismatch = true;
        return LProcessResult::kFailed;
    }
    const LProcessResult result = ReadProject(dialog, record, in);
    // Documents read before the failure are already in the record, so the lists are emptied to
    // keep the caller from using part of a project.
    if (result != LProcessResult::kDone) {
        record.documents.clear();
        record.bookmarks.clear();
        record.regions.clear();
    }
    return result;
}

} // namespace sonetto
