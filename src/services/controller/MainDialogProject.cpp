// MainDialog: projects (open, save, save as, close) and the bookmark list file of a document.
#include <unistd.h>

#include <algorithm>

#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "projects/LBookmarkListFile.h"
#include "projects/LFileErrorTexts.h"
#include "projects/LProjectFile.h"

namespace sonetto {

namespace {

std::vector<LFileFilter> ProjectFilters() {
    return {{"Sonetto Project (.snp)", "*.snp"}};
}

} // namespace

// --- bookmark list files -----------------------------------------------------------------------

void MainDialog::SaveBookMarkList(const LSEFile& file) {
    // An empty list path ends the call before the unlink or the write below, so both can rely on a
    // real path.
    const std::string path = LBookmarkListPath(file.path);
    if (path.empty())
        return;
    // These point into m_bookmarks rather than copy it, so m_bookmarks must not change between
    // here and LSaveBookmarkList.
    std::vector<const LBookmark*> own;
    for (const LBookmark& bookmark : m_bookmarks)
        if (LBookmarkBelongsTo(bookmark, file))
            own.push_back(&bookmark);
    if (own.empty()) {
        // No bookmarks left: an old list would bring back the ones deleted.
        ::unlink(path.c_str());
        return;
    }
    // A failed write is only traced: the method returns nothing, so the save of the audio that
    // came before it still counts as done.
    if (!LSaveBookmarkList(path, own))
        LTRACE("MainDialog::SaveBookMarkList cannot write %s", path.c_str());
}

// Appends to m_bookmarks without looking for records already there, so a second call for the same
// document would double its bookmarks.
void MainDialog::LoadBookMarkList(LSEFile& file) {
    const std::string path = LBookmarkListPath(file.path);
    if (path.empty())
        return;
    // Read into a local list first, so that a file of another version adds nothing to m_bookmarks.
    std::vector<LBookmark> read;
    switch (LLoadBookmarkList(path, read)) {
    case LBookmarkListRead::kNoFile:
        return;
    case LBookmarkListRead::kOtherVersion:
        m_ui.ShowMessage(kFileVersionMessage, kFileErrorTitle, LMessageIcon::Error,
                         LMessageButtons::Ok);
        return;
    case LBookmarkListRead::kRead:
        break;
    }
    // The list beside a file is that file's, whatever name the records carry.
    for (LBookmark& bookmark : read) {
        bookmark.documentName = file.GetDisplayName();
        // A plain pointer to the document; it must not be followed once the document is destroyed.
        bookmark.owner = &file;
        m_bookmarks.push_back(std::move(bookmark));
    }
    BookmarksChanged();
}

// --- projects ----------------------------------------------------------------------------------

bool MainDialog::SaveProject(const std::string& path) {
    // The record borrows the documents, bookmarks and regions through pointers, so the members
    // must stay as they are until RunInProgress returns. activeIndex is taken right after the
    // push: with the second of three files active the size is 2 and the index 1.
    LSESaveProject record;
    record.path = path;
    for (const auto& file : m_files) {
        record.documents.push_back(file.get());
        if (file.get() == m_active)
            record.activeIndex = record.documents.size() - 1;
    }
    record.bookmarks = &m_bookmarks;
    record.regions = &m_regions;
    const LProcessResult result = RunInProgress(m_ui, m_view, "Saving Project", record);
    if (result == LProcessResult::kDone &&
        record.documentsLeftOut + record.bookmarksLeftOut + record.regionsLeftOut > 0)
        m_ui.ShowMessage("A project holds at most 255 files, 255 bookmarks and 255 regions. Left "
                         "out of this one: " +
                             std::to_string(record.documentsLeftOut) + " file(s), " +
                             std::to_string(record.bookmarksLeftOut) + " bookmark(s) and " +
                             std::to_string(record.regionsLeftOut) + " region(s).",
                         "Sonetto", LMessageIcon::Exclamation, LMessageButtons::Ok);
    // Anything but kDone counts as not saved. A project saved with entries left out still gives
    // true, and telling the user about a failure is left to the callers.
    return result == LProcessResult::kDone;
}

// Asks nothing, so unsaved changes must be settled before this call; SaveChangesToProject does
// that. Playback stops first, before the documents it may be reading are destroyed.
void MainDialog::CloseEverything() {
    PlayerStop();
    m_projectPath.clear();
    m_regions.clear();
    // The loop ends only because DestroyDocument takes the document out of m_files.
    while (!m_files.empty())
        DestroyDocument(*m_files.back());
    // Also drops bookmarks that LoadProject could not match to a document and that therefore
    // belong to none of those destroyed above.
    m_bookmarks.clear();
    MakeActive(nullptr);
    BookmarksChanged();
    RegionsChanged();
    m_view.Refresh(kRefreshAll);
}

// Returns true only after everything has been closed; on false nothing was closed. The question
// depends on there being files or regions, not on whether something changed. documentsAsked says
// the documents' own changes were already asked about, so that answering No drops them without a
// second question.
bool MainDialog::SaveChangesToProject(bool documentsAsked) {
    if (!m_regions.empty() || !m_files.empty()) {
        const LAnswer answer =
            m_ui.ShowMessage("Save changes to current project?", "Sonetto", LMessageIcon::Question,
                             LMessageButtons::YesNoCancel);
        if (answer == LAnswer::Cancel)
            return false;
        if (answer == LAnswer::Yes) {
            // A project that could not be saved keeps everything open.
            bool saved = false;
            // SaveProjectAs shows its own error message, so only the direct save in the other
            // branch needs one here.
            if (m_projectPath.empty()) {
                saved = SaveProjectAs();
            } else {
                saved = SaveProject(m_projectPath);
                if (!saved)
                    m_ui.ShowMessage("Sonetto could not save the project.", "", LMessageIcon::Error,
                                     LMessageButtons::Ok);
            }
            if (!saved)
                return false;
        } else if (!documentsAsked) {
            // Without the project the documents' own changes would be lost unasked.
            for (const auto& file : m_files)
                if (!SaveChanges(*file))
                    return false;
        }
    }
    CloseEverything();
    return true;
}

// Gives true at once, without reading again, when the project is already the open one. Otherwise
// the current project is closed before the new one is read, so a failed load leaves no documents
// open.
bool MainDialog::LoadProject(const std::string& path) {
    const std::string normalised = LPathAbsolute(path);
    // Both sides are made absolute because m_projectPath may hold the path just as the save dialog
    // gave it.
    if (!m_projectPath.empty() && LPathAbsolute(m_projectPath) == normalised)
        return true;
    if (!SaveChangesToProject())
        return false;
    LSELoadProject record;
    record.path = normalised;
    const LProcessResult result = RunInProgress(m_ui, m_view, "Loading Project", record);
    // What was read so far stays in the local record and goes away with it; the members have not
    // been touched since the closing above. A run that ended neither done nor failed brings no
    // message about a damaged project.
    if (result != LProcessResult::kDone) {
        if (record.versionMismatch)
            m_ui.ShowMessage(kFileVersionMessage, kFileErrorTitle, LMessageIcon::Error,
                             LMessageButtons::Ok);
        if (result == LProcessResult::kFailed)
            m_ui.ShowMessage("Sonetto cannot load the project. The project may be corrupted or "
                             "damaged. Please try again.",
                             "", LMessageIcon::Error, LMessageButtons::Ok);
        m_view.Refresh(kRefreshAll);
        return false;
    }
    // m_files starts empty here, so a path can only be taken by a document added earlier in this
    // loop. If two records name "/a/x.wav", the first keeps the path and the second loses it and
    // gets an untitled number.
    for (auto& loaded : record.documents) {
        // Two documents of one path would save over each other: the later one is untitled.
        const bool taken = !loaded->path.empty() &&
                           std::any_of(m_files.begin(), m_files.end(), [&](const auto& file) {
                               return file->path == loaded->path;
                           });
        if (taken)
            loaded->path.clear();
        if (loaded->path.empty())
            loaded->untitledNumber = GetUntitledIdx();
        AddNewDocument(std::move(loaded));
    }
    // Runs after the documents are added, since it looks them up by display name. The first match
    // wins, regardless of case; a bookmark without a match is kept all the same.
    for (LBookmark& bookmark : record.bookmarks) {
        for (const auto& file : m_files)
            if (LEqualsNoCase(bookmark.documentName, file->GetDisplayName())) {
                bookmark.owner = file.get();
                break;
            }
        m_bookmarks.push_back(std::move(bookmark));
    }
    for (LRegion& region : record.regions)
        m_regions.push_back(std::move(region));
    m_projectPath = normalised;
    // The index counts documents in the order SaveProject stored them. One out of range falls back
    // to the last document, and a project without files makes none active.
    LSEFile* active = nullptr;
    if (record.activeIndex < m_files.size())
        active = m_files[record.activeIndex].get();
    else if (!m_files.empty())
        active = m_files.back().get();
    MakeActive(active);
    BookmarksChanged();
    RegionsChanged();
    m_view.Refresh(kRefreshAll);
    return true;
}

void MainDialog::CmOpenProject() {
    PlayerStop();
    LFileDialogRequest request;
    request.title = "Open Project";
    request.folder = SettingsRead(keys::StoreValues::kOpenProjectDir);
    request.defaultExtension = "snp";
    request.filters = ProjectFilters();
    request.mustExist = true;
    std::vector<std::string> paths;
    if (!m_ui.AskOpenFiles(request, paths) || paths.empty())
        return;
    // Stored before the load, so the folder is remembered even when the project cannot be read.
    // LoadProject shows its own messages, so its result is not needed here.
    SettingsWrite(keys::StoreValues::kOpenProjectDir, LPathFolder(paths.front()));
    LoadProject(paths.front());
}

void MainDialog::CmSaveProject() {
    PlayerStop();
    // An empty project is saved only on a clear Yes; No and Cancel both end the command.
    if (m_files.empty() &&
        m_ui.ShowMessage("This project does not contain any file. Do you want to continue to save "
                         "it?",
                         "Sonetto", LMessageIcon::Question,
                         LMessageButtons::YesNoCancel) != LAnswer::Yes)
        return;
    if (m_projectPath.empty()) {
        CmSaveProjectAs();
        return;
    }
    if (!SaveProject(m_projectPath))
        m_ui.ShowMessage("Sonetto could not save the project.", "", LMessageIcon::Error,
                         LMessageButtons::Ok);
}

void MainDialog::CmSaveProjectAs() {
    // The result can be dropped because SaveProjectAs has already reported a failure.
    static_cast<void>(SaveProjectAs());
}

bool MainDialog::SaveProjectAs() {
    PlayerStop();
    LFileDialogRequest request;
    request.title = "Save Project As";
    request.defaultExtension = "snp";
    request.filters = ProjectFilters();
    std::string path;
    if (!AskSavePath(request, path,
                     "Another project with the same name already exists. Do you want to replace "
                     "it?",
                     keys::Settings::kSaveProjectAsDir))
        return false;
    const bool saved = SaveProject(path);
    m_projectPath = path;
    m_view.Refresh(kRefreshCaption);
    if (!saved)
        m_ui.ShowMessage("Sonetto could not save the project.", "", LMessageIcon::Error,
                         LMessageButtons::Ok);
    return saved;
}

void MainDialog::CmCloseProject() {
    // Without a project path there is nothing to close, even if documents are open.
    if (m_projectPath.empty())
        return;
    // After a Cancel or a failed save everything is still open, and the refresh below is right in
    // both cases.
    SaveChangesToProject();
    m_view.Refresh(kRefreshAll);
}

} // namespace sonetto
