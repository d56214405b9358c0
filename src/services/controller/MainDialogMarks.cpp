// MainDialog: bookmarks and regions, their list windows, region export and assembly, and Save
// Select Region As.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "base/LText.h"
#include "base/LTrace.h"
#include "controller/LAudioFileFilters.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "document/LCutListAudioLoad.h"
#include "programs/LGenSink.h"
#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

// Keeps the bookmark and region lists and the selected rows of their two list windows, and carries
// out the commands that work on them. A bookmark holds a position in time, while a region also
// holds a copy of its audio, so it can be played, saved or joined when its document is closed.
// Methods that add, rename, move or delete entries end in BookmarksChanged or RegionsChanged,
// which trim the selection and redraw. Times are kept in milliseconds and become frames at the
// document's own rate when they are used. Saving and export ask their questions first and then
// hand the audio to WriteDocument.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined counts as none.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string TimeText(int32_t milliseconds) {
    return LSoundTime(milliseconds).GetText();
}

// Seconds since 1970 in 32 unsigned bits, which last until the year 2106.
uint32_t Now() {
    return static_cast<uint32_t>(std::time(nullptr));
}

// Names are fields of 259 bytes in the files; they are cut there from the start.
std::string FieldText(const std::string& text) {
    return std::string(LUtf8Prefix(text, 259));
}

// The match ignores case, so "Intro" and "INTRO" clash. `index` is written on a hit alone and
// names the first match.
template <class Entry>
bool NameTaken(const std::vector<Entry>& entries, const std::string& name, size_t& index) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (LEqualsNoCase(entries[i].name, name)) {
            index = i;
            return true;
        }
    return false;
}

// Asks for a name in the text dialog until it is free or the user lets the old entry of that
// name go; false on Cancel. `replaced` is the index of the entry to remove, when any.
template <class Entry>
bool AskName(LUserInterface& ui, const std::vector<Entry>& entries, std::string prompt,
             std::string& name, std::string_view question, std::string_view caption,
             std::optional<size_t>& replaced) {
    // `name` works both ways: it comes in as the proposal and goes out as the accepted text.
    // Nothing is removed here. The caller erases the entry in `replaced` before it adds the new
    // one.
    for (;;) {
        LDialogValues values = LTextEditValues{prompt, name};
        if (!ui.RunDialog(values))
            return false;
        // The text is cut before the clash test, so the comparison sees the name exactly as it
        // will be stored.
        name = FieldText(std::get<LTextEditValues>(values).text);
        // An empty name ends the question like Cancel.
        if (name.empty())
            return false;
        size_t index = 0;
        if (!NameTaken(entries, name, index))
            return true;
        switch (ui.ShowMessage(question, caption, LMessageIcon::Question,
                               LMessageButtons::YesNoCancel)) {
        case LAnswer::Yes:
            replaced = index;
            return true;
        case LAnswer::No:
            // This continues the outer loop, so the dialog opens again with the name just typed,
            // ready to be changed.
            continue;
        default:
            return false;
        }
    }
}

// Asks "Delete the selected <what>(s)?" or "Delete all selected <what>(s)?"; on Yes, the rows to
// remove (all of them, or the selected ones), else nothing.
std::vector<bool> RowsToDelete(LUserInterface& ui, std::string_view what, size_t count,
                               const std::vector<size_t>& selection, bool all) {
    // An empty result tells the caller to do nothing. With `all` set the question is asked even
    // when no row is selected.
    if (!all && selection.empty())
        return {};
    const std::string text = std::string(all ? "Delete all selected " : "Delete the selected ") +
                             std::string(what) + "(s)?";
    if (ui.ShowMessage(text, all ? "Confirm Delete All" : "Confirm Delete", LMessageIcon::Question,
                       LMessageButtons::YesNo) != LAnswer::Yes)
        return {};
    // With `all` every flag starts true and the loop below changes nothing. Otherwise a count of 4
    // with rows 1 and 3 gives false, true, false, true. Rows must be below `count`, because the
    // indexing has no range check.
    std::vector<bool> remove(count, all);
    for (size_t row : selection)
        remove[row] = true;
    return remove;
}

template <class Entry> void EraseRows(std::vector<Entry>& entries, const std::vector<bool>& rows) {
    size_t i = 0;
    // The predicate gets an entry without its index, so `i` counts along. It is captured by
    // reference, which lets copies of the predicate share one count. `rows` needs a flag for each
    // entry.
    std::erase_if(entries, [&](const Entry&) { return rows[i++]; });
}

} // namespace

// --- lists ---------------------------------------------------------------------------------------

std::vector<int32_t> MainDialog::GetFileBookmarks(const LSEFile& file) const {
    // Positions come in list order, which need not be the order in time.
    std::vector<int32_t> positions;
    for (const LBookmark& bookmark : m_bookmarks)
        if (LBookmarkBelongsTo(bookmark, file))
            positions.push_back(bookmark.positionMs);
    return positions;
}

// The pointers lead into m_regions itself, so they hold only until the list is next changed. Use
// them at once and do not store them.
std::vector<const LRegion*> MainDialog::GetFileRegions(const LSEFile& file) const {
    std::vector<const LRegion*> regions;
    for (const LRegion& region : m_regions)
        if (LRegionBelongsTo(region, file))
            regions.push_back(&region);
    return regions;
}

// Takes the first open document the bookmark belongs to, or null when none is open. Callers must
// expect null, since bookmarks stay in the list without their document.
LSEFile* MainDialog::BookmarkDocument(const LBookmark& bookmark) const {
    for (const auto& file : m_files)
        if (LBookmarkBelongsTo(bookmark, *file))
            return file.get();
    return nullptr;
}

LSEFile* MainDialog::RegionDocument(const LRegion& region) const {
    for (const auto& file : m_files)
        if (LRegionBelongsTo(region, *file))
            return file.get();
    return nullptr;
}

// Call this after a change to m_bookmarks. The selection is trimmed first, so that the redraws
// below find no row past the end. A row still in range keeps its number even if another entry has
// moved there, which is why the delete commands clear the selection themselves.
void MainDialog::BookmarksChanged() {
    std::erase_if(m_bookmarkSelection, [&](size_t row) { return row >= m_bookmarks.size(); });
    for (const auto& file : m_files)
        m_view.RefreshFileWindow(*file);
    if (m_bookmarkListOpen)
        m_view.RefreshBookmarkList();
    m_view.Refresh(kRefreshMenus);
}

// The counterpart of BookmarksChanged for m_regions. It redraws the document windows too, since
// they can show their regions, and leaves the dirty flags alone.
void MainDialog::RegionsChanged() {
    std::erase_if(m_regionSelection, [&](size_t row) { return row >= m_regions.size(); });
    for (const auto& file : m_files)
        m_view.RefreshFileWindow(*file);
    if (m_regionListOpen)
        m_view.RefreshRegionList();
    m_view.Refresh(kRefreshMenus);
}

// Rows past the end are dropped before they are stored, because the commands index m_bookmarks
// with these rows unchecked. The order given is kept, and its first row is the one that
// single-entry commands use.
void MainDialog::SetBookmarkListSelection(std::vector<size_t> rows) {
    std::erase_if(rows, [&](size_t row) { return row >= m_bookmarks.size(); });
    m_bookmarkSelection = std::move(rows);
    m_view.Refresh(kRefreshMenus);
}

void MainDialog::SetRegionListSelection(std::vector<size_t> rows) {
    std::erase_if(rows, [&](size_t row) { return row >= m_regions.size(); });
    m_regionSelection = std::move(rows);
    m_view.Refresh(kRefreshMenus);
}

// The selection goes with the window, so no command can act on rows the user no longer sees.
void MainDialog::EvBookmarkListClosed() {
    m_bookmarkListOpen = false;
    m_bookmarkSelection.clear();
    m_view.Refresh(kRefreshMenus);
}

void MainDialog::EvRegionListClosed() {
    m_regionListOpen = false;
    m_regionSelection.clear();
    m_view.Refresh(kRefreshMenus);
}

// Choosing the command while the window is open just refills it. The flag is set before the window
// is shown, so a query made during ShowBookmarkList already finds the list open.
void MainDialog::CmOpenBookMark() {
    if (!m_bookmarkListOpen) {
        m_bookmarkListOpen = true;
        m_view.ShowBookmarkList(true);
    }
    m_view.RefreshBookmarkList();
    m_view.Refresh(kRefreshMenus);
}

void MainDialog::CmOpenRegionLibrary() {
    if (!m_regionListOpen) {
        m_regionListOpen = true;
        m_view.ShowRegionList(true);
    }
    m_view.RefreshRegionList();
    m_view.Refresh(kRefreshMenus);
}

void MainDialog::RenameBookMark(size_t index, const std::string& name) {
    if (index >= m_bookmarks.size() || name.empty())
        return;
    m_bookmarks[index].name = FieldText(name);
    // The rename marks the bookmark's document as changed if it is open. RenameRegion has no such
    // step.
    if (LSEFile* file = BookmarkDocument(m_bookmarks[index]))
        file->dirty = true;
    BookmarksChanged();
}

void MainDialog::RenameRegion(size_t index, const std::string& name) {
    if (index >= m_regions.size() || name.empty())
        return;
    m_regions[index].name = FieldText(name);
    RegionsChanged();
}

// `to` is the row the region has after the move. With A B C D, from 0 and to 2, the erase leaves B
// C D and the insert gives B C A D. As `to` was below the old size, it is at most the end of the
// shortened list, which is a valid place to insert.
void MainDialog::MoveRegion(size_t from, size_t to) {
    if (from >= m_regions.size() || to >= m_regions.size() || from == to)
        return;
    LRegion moved = std::move(m_regions[from]);
    m_regions.erase(m_regions.begin() + long(from));
    m_regions.insert(m_regions.begin() + long(to), std::move(moved));
    // The selection follows the moved region to its new row.
    m_regionSelection = {to};
    RegionsChanged();
}

// --- set ---------------------------------------------------------------------------------------

void MainDialog::CmSetBookMark() {
    LSEFile* file = m_active;
    if (!file)
        return;
    const int32_t rate = file->audio.GetSampleRate();
    // The cursor is rounded to milliseconds, and at 44100 Hz one millisecond spans about 44
    // frames. Going back to the bookmark can therefore land a few frames away from where it was
    // set.
    const int32_t ms = LMsOfFrames(file->cursor, rate);
    std::string name = file->GetDisplayName() + "@" + TimeText(ms);
    std::optional<size_t> replaced;
    if (!AskName(m_ui, m_bookmarks, "Enter Bookmark Name", name,
                 "This bookmark name already exist. Do you want to replace it?", "BookMark Exist",
                 replaced))
        return;
    // The old entry goes before the new one is appended, while the index from AskName still fits.
    // The replacement thus moves to the end of the list.
    if (replaced)
        m_bookmarks.erase(m_bookmarks.begin() + long(*replaced));
    // The new bookmark starts with one visit made now, and EvGoToBookMark counts on from there.
    m_bookmarks.push_back({name, file->GetDisplayName(), ms, 1, Now(), file});
    file->dirty = true;
    DirtyApply();
    BookmarksChanged();
}

void MainDialog::CmSetRegion() {
    LSEFile* file = m_active;
    if (!file)
        return;
    const int32_t rate = file->audio.GetSampleRate();
    const int32_t start = LMsOfFrames(file->selectionStart, rate);
    const int32_t end = LMsOfFrames(file->selectionEnd, rate);
    // A document without a path lends its display name to the proposal; otherwise the file name
    // without its folder is used.
    const std::string document =
        file->path.empty() ? file->GetDisplayName() : std::string(LPathFileName(file->path));
    std::string name = document + "@" + TimeText(start) + "-" + TimeText(end);
    std::optional<size_t> replaced;
    if (!AskName(m_ui, m_regions, "Enter Region Name", name,
                 "Another region with the same name already exists. Do you want to replace it?",
                 "Sonetto", replaced))
        return;
    if (replaced)
        m_regions.erase(m_regions.begin() + long(*replaced));
    // The bounds are stored in rounded milliseconds, but the audio below is copied by exact
    // frames. The region's own sound therefore keeps the precise selection.
    LRegion region{name, file->path, start, end, {}, file};
    file->audio.EfCopy(file->selectionStart, file->selectionEnd, region.audio);
    m_regions.push_back(std::move(region));
    RegionsChanged();
}

// --- go to -------------------------------------------------------------------------------------

void MainDialog::EvGoToBookMark(size_t index) {
    if (index >= m_bookmarks.size())
        return;
    LBookmark& bookmark = m_bookmarks[index];
    // The sum is an int, so it can be capped before the cast. Without the cap, 255 + 1 would wrap
    // to 0 in the 8-bit counter.
    bookmark.visits = static_cast<uint8_t>(std::min(255, bookmark.visits + 1));
    bookmark.lastVisit = Now();
    if (m_bookmarkListOpen)
        m_view.RefreshBookmarkList();
    // The visit has been counted by now, even if the document turns out not to be open.
    LSEFile* file = BookmarkDocument(bookmark);
    if (!file)
        return;
    if (file != m_active)
        MakeActive(file);
    // The audio may have become shorter since the bookmark was set. At 8000 Hz, 5000 ms is frame
    // 40000; in a document of 30000 frames the cursor goes to 30000.
    const int32_t frame = std::min(LFramesOfMs(bookmark.positionMs, file->audio.GetSampleRate()),
                                   file->audio.GetEndSample());
    // Equal start and end clear the selection and leave just the cursor at the bookmark.
    file->SetSelection(frame, frame, frame);
    file->ShowCursor();
    RefreshActive();
    if (SettingsRead(keys::Settings::kPlayBookMark))
        CmPlay(true);
}

void MainDialog::EvSelectRegion(size_t index) {
    if (index >= m_regions.size())
        return;
    LSEFile* file = RegionDocument(m_regions[index]);
    if (!file) {
        // A region of a file that is not open opens it, when it is still there.
        const std::string path = m_regions[index].documentPath;
        bool askOnce = true;
        if (path.empty() || !Exists(path) || !LoadFile(path, askOnce))
            return;
        // Loading can show dialogs, and the list may have changed meanwhile. So the index is
        // tested again, and the region must really belong to the document that is now active.
        file = m_active;
        if (!file || index >= m_regions.size() || !LRegionBelongsTo(m_regions[index], *file))
            return;
    }
    if (file != m_active)
        MakeActive(file);
    const LRegion& region = m_regions[index];
    const int32_t rate = file->audio.GetSampleRate();
    const int32_t length = file->audio.GetEndSample();
    // Both ends are held to the present length. A region lying wholly past the end becomes an
    // empty selection there.
    const int32_t start = std::min(LFramesOfMs(region.startMs, rate), length);
    const int32_t end = std::min(LFramesOfMs(region.endMs, rate), length);
    file->SetSelection(start, end, std::min(start, end));
    file->ShowCursor();
    RefreshActive();
    if (SettingsRead(keys::Settings::kPlayRegion))
        CmPlay(false);
}

// `number` counts from 1 among this file's bookmarks in list order, not along m_bookmarks. If the
// entries belong to files A, B, A, then number 2 in A is list index 2. A number without a bookmark
// does nothing.
void MainDialog::EvBookmarkMarkerClicked(const LSEFile& file, int number) {
    int seen = 0;
    for (size_t i = 0; i < m_bookmarks.size(); ++i)
        if (LBookmarkBelongsTo(m_bookmarks[i], file) && ++seen == number) {
            EvGoToBookMark(i);
            return;
        }
}

// --- the list windows' commands ----------------------------------------------------------------

void MainDialog::HandleBookMarkCommand(int command) {
    // The numbers are those of the list window's commands: 0 goes to the bookmark, 1 selects up to
    // another one, 2 deletes the selected rows and 3 deletes the whole list.
    if (!m_bookmarkListOpen)
        return;
    const bool selected = !m_bookmarkSelection.empty();
    switch (command) {
    case 0:
        if (selected)
            EvGoToBookMark(m_bookmarkSelection.front());
        break;
    // Selects the stretch between the first selected bookmark and one picked by name. The names
    // are added in list order, so the index that comes back from the dialog is an index into
    // m_bookmarks.
    case 1: {
        if (!selected)
            break;
        const LBookmark& first = m_bookmarks[m_bookmarkSelection.front()];
        LSelectToBookmarkValues values;
        for (const LBookmark& bookmark : m_bookmarks)
            values.names.push_back(bookmark.name);
        LDialogValues dialog = values;
        if (!m_ui.RunDialog(dialog))
            break;
        const int chosen = std::get<LSelectToBookmarkValues>(dialog).index;
        LSEFile* file = BookmarkDocument(first);
        // Tested as negative first, because the cast to size_t would turn -1 into a huge number.
        if (!file || chosen < 0 || size_t(chosen) >= m_bookmarks.size())
            break;
        const int32_t rate = file->audio.GetSampleRate();
        const int32_t length = file->audio.GetEndSample();
        const int32_t a = std::min(LFramesOfMs(first.positionMs, rate), length);
        const int32_t b =
            std::min(LFramesOfMs(m_bookmarks[size_t(chosen)].positionMs, rate), length);
        if (file != m_active)
            MakeActive(file);
        // The picked bookmark may lie before the first one, so `b` can be smaller than `a`. The
        // cursor goes to the earlier of the two.
        file->SetSelection(a, b, std::min(a, b));
        RefreshActive();
        break;
    }
    case 2:
    case 3: {
        const std::vector<bool> remove =
            RowsToDelete(m_ui, "bookmark", m_bookmarks.size(), m_bookmarkSelection, command == 3);
        if (remove.empty())
            break;
        // The documents must be marked before EraseRows, since afterwards the entries are gone and
        // the flags no longer match the rows.
        for (size_t i = 0; i < m_bookmarks.size(); ++i)
            if (remove[i])
                if (LSEFile* file = BookmarkDocument(m_bookmarks[i]))
                    file->dirty = true;
        EraseRows(m_bookmarks, remove);
        // The remaining entries have new row numbers, so the old selection would point at the
        // wrong ones.
        m_bookmarkSelection.clear();
        DirtyApply();
        BookmarksChanged();
        break;
    }
    default:
        break;
    }
}

// The numbering differs from the bookmark list: 0 plays, 1 selects in the document, 2 and 3
// delete, 4 saves one region, 5 opens it as a new document and 6 exports. Apart from deleting and
// exporting, these act on the first selected row.
void MainDialog::HandleRegionCommand(int command) {
    if (!m_regionListOpen)
        return;
    const bool selected = !m_regionSelection.empty();
    // The 0 is a filler for an empty selection. Each use of `first` must stay behind a test of
    // `selected`.
    const size_t first = selected ? m_regionSelection.front() : 0;
    switch (command) {
    case 0:
        if (selected)
            m_view.ToggleRegionListPlayer(m_regions[first].audio);
        break;
    case 1:
        if (selected)
            EvSelectRegion(first);
        break;
    case 2:
    case 3: {
        const std::vector<bool> remove =
            RowsToDelete(m_ui, "region", m_regions.size(), m_regionSelection, command == 3);
        if (remove.empty())
            break;
        EraseRows(m_regions, remove);
        m_regionSelection.clear();
        RegionsChanged();
        break;
    }
    case 4:
        if (selected)
            SaveRegionAs(m_regions[first]);
        break;
    case 5:
        if (selected)
            AddDocumentWith(m_regions[first].audio);
        break;
    case 6:
        if (selected)
            ExportRegions();
        break;
    default:
        // 7, writing the regions to an audio CD, belongs to the CD writer.
        break;
    }
}

// --- saving ------------------------------------------------------------------------------------

bool MainDialog::AskSavePath(LFileDialogRequest& request, std::string& path,
                             std::string_view question, const LSettingText& folder) {
    // Runs until a path is free or its replacement is accepted. After No the loop asks again, with
    // `path` still holding the last choice.
    for (;;) {
        LFileDialogRequest asked = request;
        asked.folder = SettingsRead(folder);
        if (!m_ui.AskSaveFile(asked, path))
            return false;
        // The chosen filter is handed back to `request`, so that another turn opens with it.
        request.filterIndex = asked.filterIndex;
        // The folder is stored before the question about replacing. A new turn reads it back and
        // starts where the user last was, and it stays stored even after Cancel.
        SettingsWrite(folder, LPathFolder(path));
        if (!Exists(path))
            return true;
        const LAnswer answer = m_ui.ShowMessage(question, "Sonetto", LMessageIcon::Question,
                                                LMessageButtons::YesNoCancel);
        if (answer == LAnswer::Yes)
            return true;
        if (answer == LAnswer::Cancel)
            return false;
    }
}

void MainDialog::CmSaveSelectRegionAs() {
    LSEFile* file = m_active;
    if (!file || !file->HasSelection())
        return;
    PlayerStop();
    LFileDialogRequest request;
    request.title = "Save Audio File As";
    request.defaultExtension = "mp3";
    request.filters = SaveAudioFileFilters();
    request.filterIndex = SettingsRead(keys::Settings::kSaveAsFormat);
    std::string path;
    if (!AskSavePath(request, path,
                     "Another file with the same name already exists. Do you want to replace it?",
                     keys::Settings::kSaveAsDir))
        return;
    // The selection's audio alone: what follows it goes first, then what comes before it.
    LCutListAudio part = file->audio;
    // Cutting the tail first keeps selectionStart valid. For a selection from 100 to 300 in 1000
    // frames, this leaves 300 frames and the next line removes 100, giving 200. With the front
    // removed first, the end would have moved to 200 and selectionEnd would no longer fit.
    part.EfDeleteAfter(file->selectionEnd);
    part.EfDeleteBefore(file->selectionStart);
    // The result can be dropped because `part` is a local copy: the open document stays as it was
    // whether the writing succeeds or not.
    static_cast<void>(WriteDocument(part, path, true, "Saving..."));
    m_view.Refresh(kRefreshDisplays | kRefreshMenus);
}

void MainDialog::SaveRegionAs(const LRegion& region) {
    LFileDialogRequest request;
    request.title = "Save Region As";
    request.defaultExtension = "wav";
    request.filters = {{"Audio Files", "*.WAV;*.MP3;*.GSM;*.VOX;*.RAW;*.AIF;*.AU"},
                       {"Wave Files(*.wav)", "*.wav"},
                       {"MPEG Layer-3 Files(*.mp3)", "*.mp3"},
                       {"Vox Files(*.vox)", "*.vox"},
                       {"Raw Audio Files(*.raw)", "*.raw"},
                       {"GSM Files(*.gsm)", "*.gsm"},
                       {"Apple AIF Files(*.aif)", "*.aif"},
                       {"Sun AU Files(*.au)", "*.au"}};
    std::string path;
    const LCutListAudio audio = region.audio; // the list may change while the dialogs show
    if (!AskSavePath(request, path,
                     "Another file with the same name already exists. Do you want to replace it?",
                     keys::Settings::kSaveRegionDir))
        return;
    static_cast<void>(WriteDocument(audio, path, true, "Saving..."));
}

void MainDialog::ExportRegions() {
    const auto extensions = LRegionExportExtensions();
    LExportRegionsValues values;
    values.folder = SettingsRead(keys::Settings::kExportRegionFolder);
    values.format = SettingsRead(keys::Settings::kExportRegionFormat);
    // The callback holds its own copy of the extensions, and the format number is an index into
    // them. A number out of range opens no settings.
    values.formatSettings = [this, extensions](int format) {
        if (format >= 0 && size_t(format) < extensions.size())
            LGenSinkCheckSettings(extensions[size_t(format)], {m_ui, m_view.GetProgressOwner()}, 0,
                                  0);
    };
    for (;;) {
        LDialogValues dialog = values;
        if (!m_ui.RunDialog(dialog))
            return;
        // The entries are taken over before they are tested, so after a bad folder the dialog
        // opens again with what the user typed.
        values = std::get<LExportRegionsValues>(dialog);
        if (IsFolder(values.folder) && values.format >= 0 &&
            size_t(values.format) < extensions.size())
            break;
        m_ui.ShowMessage("The export folder is invalid. Please select a valid folder.", "Sonetto",
                         LMessageIcon::Exclamation, LMessageButtons::Ok);
    }
    // Stored once both values have passed the test; Cancel leaves the earlier settings in place.
    SettingsWrite(keys::Settings::kExportRegionFolder, values.folder);
    SettingsWrite(keys::Settings::kExportRegionFormat, values.format);
    const std::string_view extension = extensions[size_t(values.format)];

    // The regions to write, copied: a dialog of the saving may change the list meanwhile.
    std::vector<size_t> rows = m_regionSelection;
    // The selection may hold rows in another order. Sorting makes the files come out in list
    // order.
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<std::string, LCutListAudio>> chosen;
    for (size_t row : rows)
        chosen.emplace_back(m_regions[row].name, m_regions[row].audio);
    // Regions are written one at a time, and the first problem or refusal ends the whole export.
    // Files written before that point remain in the folder.
    for (const auto& [name, audio] : chosen) {
        const std::string file = LRegionFileName(name);
        if (file.empty()) {
            m_ui.ShowMessage("The name of the region \"" + name +
                                 "\" contains characters that are not valid for a file name. "
                                 "Please rename it with a new name that contains text only and "
                                 "try again.",
                             "Invalid File Name", LMessageIcon::Information, LMessageButtons::Ok);
            return;
        }
        // Two limits apply: one for the whole path and one of 255 bytes for the file name with its
        // extension. With a four-byte extension, the longest name that passes has 251 bytes.
        const std::string path = LPathJoin(values.folder, file + std::string(extension));
        // A longer path cannot be kept whole, and a shortened one could hit another file.
        if (path.size() > kMaxPathChars || file.size() + extension.size() > 255) {
            m_ui.ShowMessage("The name of the region \"" + name +
                                 "\" makes a file name that is too long for the export folder. "
                                 "Please rename it with a shorter name and try again.",
                             "Invalid File Name", LMessageIcon::Information, LMessageButtons::Ok);
            return;
        }
        // Unlike in AskSavePath, No does not ask again: any answer but Yes stops the export.
        if (Exists(path) &&
            m_ui.ShowMessage("The region \"" + name +
                                 "\" already exists in the output folder. Do you want to replace "
                                 "it?",
                             "Sonetto", LMessageIcon::Question,
                             LMessageButtons::YesNoCancel) != LAnswer::Yes)
            return;
        if (WriteDocument(audio, path, false, "Saving...") != LProcessResult::kDone)
            return;
    }
}

// --- assembling --------------------------------------------------------------------------------

void MainDialog::CmAssembleRegions() {
    PlayerStop();
    LAssembleRegionsValues values;
    for (const LRegion& region : m_regions)
        values.names.push_back(region.name);
    values.autoGap = SettingsRead(keys::Settings::kAutoGap);
    values.gapMilliseconds = SettingsRead(keys::Settings::kAutoGapTime);
    // The dialog's player hears the chosen regions as they would be joined, without the gaps.
    values.openPreview = [this](const std::vector<size_t>& chosen) {
        LCutListAudio joined;
        bool first = true;
        // The first region that still exists sets the format of the preview. It then passes the
        // format test below, and later regions of another format are left out of what is heard.
        for (size_t index : chosen) {
            if (index >= m_regions.size())
                continue;
            const LCutListAudio& audio = m_regions[index].audio;
            if (first)
                joined.SetFormat(audio.GetSampleRate(), audio.GetChannels());
            first = false;
            if (audio.HasFormatOf(joined))
                joined.EfPaste(joined.GetEndSample(), audio);
        }
        return joined.OpenSource();
    };
    LDialogValues dialog = values;
    if (!m_ui.RunDialog(dialog))
        return;
    values = std::get<LAssembleRegionsValues>(dialog);
    SettingsWrite(keys::Settings::kAutoGap, values.autoGap);
    // A negative gap is stored as 0, and the same limit is applied again where the gap is
    // computed.
    SettingsWrite(keys::Settings::kAutoGapTime, std::max(0, values.gapMilliseconds));
    // Rows that no longer exist must go before the list is indexed below. The order of the rest is
    // kept, and it is the order of joining.
    std::erase_if(values.chosen, [&](size_t index) { return index >= m_regions.size(); });
    if (values.chosen.empty())
        return;

    // The new document takes the first region's format; the others are converted to it.
    const LCutListAudio& head = m_regions[values.chosen.front()].audio;
    LCutListAudio joined(head.GetSampleRate(), head.GetChannels());
    // The gap is counted in frames of the new document, so it lasts equally long between any two
    // parts: 500 ms at 44100 Hz is 22050 frames.
    const int32_t gap =
        values.autoGap ? LFramesOfMs(std::max(0, values.gapMilliseconds), joined.GetSampleRate())
                       : 0;
    for (size_t k = 0; k < values.chosen.size(); ++k) {
        // A working copy, so that a conversion leaves the region in the list in its own format.
        LCutListAudio part = m_regions[values.chosen[k]].audio;
        if (!part.HasFormatOf(joined)) {
            LCLAConvertRateChannels conversion{&part, joined.GetSampleRate(), joined.GetChannels()};
            // If a conversion is cancelled or fails, the whole assembly is given up. `joined` is
            // still local here, so no half-built document appears.
            if (RunInProgress(m_ui, m_view, "Assemble Regions", conversion) !=
                LProcessResult::kDone)
                return;
        }
        // Silence goes before each part except the first. Three regions with a 500 ms gap thus get
        // 1000 ms of silence, with none at either end.
        const int32_t before = k > 0 ? gap : 0;
        // The size is checked before anything is appended. The sum is made in 64 bits, since two
        // 32-bit lengths could overflow, and the extra segment leaves room for the silence.
        const LGrowth growth = joined.CheckGrowth(int64_t{part.GetEndSample()} + before,
                                                  int64_t(part.GetSegmentCount()) + 1);
        if (growth != LGrowth::Ok) {
            m_ui.ShowMessage(GrowthMessage(growth), "", LMessageIcon::Error, LMessageButtons::Ok);
            return;
        }
        if (before > 0)
            static_cast<void>(joined.EfInsertSilence(joined.GetEndSample(), before));
        // The growth check above has covered this paste and the silence, so their results are not
        // tested again.
        static_cast<void>(joined.EfPaste(joined.GetEndSample(), part));
    }
    // The joined audio becomes a document at this point, once each part has been added.
    AddDocumentWith(std::move(joined));
}

} // namespace sonetto
