// MainDialog: the open documents (new, open, close, close all, exit), loading and the player seam.
#include "controller/MainDialog.h"

#include <algorithm>

#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/LAnalysisViews.h"
#include "controller/LAudioFileFilters.h"
#include "controller/MainDialogProcess.h"
#include "process/LProcess.h"
#include "programs/LDecodeSteps.h"
#include "programs/LSoundSourceOpen.h"
#include "projects/LProjectFile.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

namespace {

// A channel count read from the settings, where anything may stand.
uint8_t UsableChannels(int32_t channels) {
    // Anything but 2 falls back to mono, so a stored 0, -1 or 6 gives 1 and a new document gets
    // one or two channels.
    return channels == 2 ? 2 : 1;
}

} // namespace

// The player pointer already aims at the built-in idle player through its member initializer, so
// transport calls work before SetPlayerControl is called.
MainDialog::MainDialog(LMainView& view, LUserInterface& ui, LClipboardExchange& clipboard)
    : m_view(view), m_ui(ui), m_clipboardExchange(clipboard),
      m_analysis(std::make_unique<LAnalysisViews>()) {}

// DestroyDocument erases the document from the list, which is what ends the loop. It also calls
// the view, so the view must outlive this object.
MainDialog::~MainDialog() {
    // The documents' windows go before the documents (and their cuts) do.
    while (!m_files.empty())
        DestroyDocument(*m_files.back());
}

void MainDialog::SetPlayerControl(LPlayerControl* player) {
    // Null is swapped for the idle player here because the other methods call through m_player
    // without checking it. The pointer is only borrowed, so a player must be replaced here before
    // it is destroyed.
    m_player = player ? player : &m_noPlayer;
}

void MainDialog::PlayerStop() {
    m_player->Stop();
}

void MainDialog::PlayerPlay() {
    if (m_active)
        m_player->PlayAutomatically();
}

bool MainDialog::IsPlayerOpen() const {
    return m_player->IsOpen();
}

void MainDialog::CmPlay(bool keepPosition) {
    if (keepPosition)
        m_player->PlayFromCursor();
    else
        m_player->Play();
}

void MainDialog::CmPlaySpeed(int index) {
    m_player->PlaySpeed(index);
}

// --- documents ---------------------------------------------------------------------------------

int MainDialog::GetUntitledIdx() const {
    // Only documents without a path count as users of a number: with untitled 1 and 3 open the
    // result is 2, and once untitled 1 has a path its number is free again.
    for (int n = 1; n < 20; ++n) {
        const bool used = std::any_of(m_files.begin(), m_files.end(), [n](const auto& file) {
            return file->path.empty() && file->untitledNumber == n;
        });
        if (!used)
            return n;
    }
    return 1;
}

bool MainDialog::LoadFile(const std::string& path, bool& askOnce) {
    // Paths compare exactly once normalised: on this system "Song.wav" and "song.wav" are
    // different files, "./a.wav" and "a.wav" the same one.
    if (LPathExtensionIs(path, ".snp"))
        return LoadProject(path);
    const std::string wanted = LPathAbsolute(path);
    for (const auto& file : m_files)
        if (!file->path.empty() && LPathAbsolute(file->path) == wanted) {
            // The open document is only brought forward, not read again, so its unsaved edits
            // stay.
            MakeActive(file.get());
            return true;
        }
    return AddFileToList(path, askOnce);
}

bool MainDialog::AddFileToList(const std::string& path, bool& askOnce) {
    auto file = std::make_unique<LSEFile>();
    if (path.empty()) {
        // The setting picks which stored pair is read. When prompting is on, CmNew has just
        // written the dialog's choice to the "selected" pair, and that is how the choice arrives
        // here.
        const bool prompt = SettingsRead(keys::Settings::kPromptSampleAndChannels);
        const int32_t rate = SettingsRead(prompt ? keys::Settings::kSelectedSampleRate
                                                 : keys::Settings::kDefaultSampleRate);
        const int32_t channels = SettingsRead(prompt ? keys::Settings::kSelectedChannels
                                                     : keys::Settings::kDefaultChannels);
        file->audio.SetFormat(UsableSampleRate(rate), UsableChannels(channels));
        // The number is taken before the document joins m_files, so the search does not meet the
        // new document itself.
        file->untitledNumber = GetUntitledIdx();
        LSEFile& added = AddNewDocument(std::move(file));
        MakeActive(&added);
        return true;
    }

    // A longer path cannot be kept whole, and a shortened one would name another file.
    if (path.size() > kMaxPathChars) {
        LTRACE("MainDialog::AddFileToList path too long");
        if (askOnce) {
            askOnce = false;
            m_ui.ShowMessage(LOpenAccessMessage(path), "", LMessageIcon::Error,
                             LMessageButtons::Ok);
        }
        return false;
    }
    file->path = path;
    // The window exists during the load, but the document joins m_files only after success. On any
    // other result the window is destroyed first, while the document it shows is still alive, and
    // the unique_ptr then frees the document.
    m_view.CreateFileWindow(*file);
    if (LoadAudioInto(file->audio, path, askOnce, "Loading Audio File Source") !=
        LProcessResult::kDone) {
        m_view.DestroyFileWindow(*file);
        return false;
    }
    file->ShowWhole();
    m_files.push_back(std::move(file));
    // The move has emptied `file`, so the document is reached through the list from here on. Its
    // address is unchanged, since the vector holds pointers and growing it does not move the
    // documents.
    LSEFile& added = *m_files.back();
    MakeActive(&added);
    m_view.RefreshFileWindow(added);
    LoadBookMarkList(added);
    // PlayerPlay plays the active document, so this has to come after MakeActive.
    if (SettingsRead(keys::Settings::kPlayWhenOpen))
        PlayerPlay();
    return true;
}

LSEFile& MainDialog::AddNewDocument(std::unique_ptr<LSEFile> file) {
    LSEFile& added = *file;
    m_view.CreateFileWindow(added);
    m_files.push_back(std::move(file));
    m_view.RefreshFileWindow(added);
    return added;
}

// Null is valid and means that no document is active; the main window is still refreshed so that
// its displays and menus follow.
void MainDialog::MakeActive(LSEFile* file) {
    m_active = file;
    if (file) {
        m_view.ActivateFileWindow(*file);
        RefreshAnalysisViews(*file);
    }
    m_view.Refresh(kRefreshAll);
}

// Everything that refers to the document is detached before it is freed. No successor is chosen:
// m_active may be null afterwards, and the caller must call MakeActive if another document should
// take over.
void MainDialog::DestroyDocument(LSEFile& file) {
    // Entries made in the document outlive it, but never point at it.
    for (LBookmark& bookmark : m_bookmarks)
        if (bookmark.owner == &file)
            bookmark.owner = nullptr;
    for (LRegion& region : m_regions)
        if (region.owner == &file)
            region.owner = nullptr;
    // The temporal view goes with its document, the spectrum view with the last one.
    if (m_analysis->temporalFile == &file)
        CloseTemporalView();
    m_view.DestroyFileWindow(file);
    if (m_active == &file)
        m_active = nullptr;
    // This frees the document, so `file` and any reference the caller holds to it are dangling
    // from here on.
    std::erase_if(m_files, [&](const auto& held) { return held.get() == &file; });
    if (m_files.empty())
        CloseSpectrumView();
}

void MainDialog::RefreshActive() {
    if (m_active) {
        m_view.RefreshFileWindow(*m_active);
        // Edits and conversions change what the spectrum shows as much as cursor moves do.
        RefreshAnalysisViews(*m_active);
    }
    m_view.Refresh(kRefreshDisplays | kRefreshMenus);
}

LProcessResult MainDialog::LoadAudioInto(LCutListAudio& target, const std::string& path,
                                         bool& askOnce, const std::string& title) {
    // The record takes the address of the caller's askOnce, so a change made during the load is
    // seen by the caller.
    SELoadFile record{path, &askOnce, {m_ui, m_view.GetProgressOwner()}, &target};
    return RunInProgress(m_ui, m_view, title, record);
}

void MainDialog::CmNew() {
    PlayerStop();
    if (SettingsRead(keys::Settings::kPromptSampleAndChannels)) {
        const std::optional<LNewFileValues> chosen = RunNewFileDialog(
            m_ui, {UsableSampleRate(SettingsRead(keys::Settings::kSelectedSampleRate)),
                   UsableChannels(SettingsRead(keys::Settings::kSelectedChannels))});
        if (!chosen)
            return;
        // The choice is stored before AddFileToList runs, which takes no format argument and reads
        // these settings back. A cancelled dialog returns earlier and leaves them as they were.
        SettingsWrite(keys::Settings::kSelectedSampleRate, chosen->sampleRate);
        SettingsWrite(keys::Settings::kSelectedChannels, UsableChannels(chosen->channels));
    }
    bool askOnce = true;
    AddFileToList("", askOnce);
}

void MainDialog::CmOpen() {
    PlayerStop();
    LFileDialogRequest request;
    request.title = "Open Audio File";
    request.folder = SettingsRead(keys::Settings::kOpenFileDir);
    request.defaultExtension = "wav";
    request.filters = OpenAudioFileFilters();
    request.filterIndex = 1;
    request.multiSelect = true;
    request.mustExist = true;
    std::vector<std::string> paths;
    if (!m_ui.AskOpenFiles(request, paths) || paths.empty())
        return;
    SettingsWrite(keys::Settings::kOpenFileDir, LPathFolder(paths.front()));
    // Settings dialogs and open errors show only until one file has opened.
    bool askOnce = true;
    for (const std::string& path : paths) {
        // Each file gets its own copy of the flag, so a message for one failed file does not
        // silence the next. If the first two files fail, the third opens and the fourth fails, the
        // first two may report and the fourth is opened with the flag off.
        bool ask = askOnce;
        if (LoadFile(path, ask))
            askOnce = false;
    }
    m_view.Refresh(kRefreshAll);
}

void MainDialog::CmClose() {
    LSEFile* file = m_active;
    if (!file)
        return;
    PlayerStop();
    if (!SaveChanges(*file))
        return;
    // The path is read after SaveChanges, because saving an untitled document may have just given
    // it one, and before DestroyDocument frees it.
    AddRecentFile(file->path);
    const size_t bookmarks = m_bookmarks.size();
    // Bookmarks are matched while the document still exists and before DestroyDocument clears
    // their owner. Regions are not removed here, only detached there.
    std::erase_if(m_bookmarks,
                  [&](const LBookmark& bookmark) { return LBookmarkBelongsTo(bookmark, *file); });
    const auto it = std::find_if(m_files.begin(), m_files.end(),
                                 [&](const auto& held) { return held.get() == file; });
    // The position is noted before the erase so that the following document slides into it. With
    // A, B and C open, closing B (index 1) activates C; closing C (index 2) finds only two left
    // and activates the last, B.
    const size_t index = size_t(it - m_files.begin());
    DestroyDocument(*file);
    LSEFile* next = nullptr;
    if (index < m_files.size())
        next = m_files[index].get();
    else if (!m_files.empty())
        next = m_files.back().get();
    MakeActive(next);
    if (m_bookmarks.size() != bookmarks)
        BookmarksChanged();
}

void MainDialog::CmCloseAll() {
    PlayerStop();
    while (!m_files.empty()) {
        LSEFile& file = *m_files.front();
        // Documents are asked about and closed one at a time, so a refusal can come after the
        // active one has gone; the first remaining document then becomes active.
        if (!SaveChanges(file)) {
            // The documents already handled stay closed; the rest stay open.
            if (!m_active)
                MakeActive(m_files.front().get());
            m_view.Refresh(kRefreshAll);
            return;
        }
        AddRecentFile(file.path);
        DestroyDocument(file);
    }
    MakeActive(nullptr);
}

bool MainDialog::CanClose() {
    // Nothing is destroyed in this loop, so a Cancel at a later document leaves all of them open,
    // though earlier ones may already be saved and on the recent list.
    for (const auto& file : m_files) {
        if (!SaveChanges(*file))
            return false;
        AddRecentFile(file->path);
    }
    // A project asks about itself after its documents.
    return m_projectPath.empty() || SaveChangesToProject(true);
}

void MainDialog::CmExit() {
    if (CanClose())
        CloseMainWindow();
}

void MainDialog::CloseMainWindow() {
    // The flag is set before the view is called, so code that runs during the close already sees
    // it.
    m_closing = true;
    m_view.CloseMainWindow();
}

bool MainDialog::SaveChanges(LSEFile& file) {
    if (!file.dirty)
        return true;
    const LAnswer answer =
        m_ui.ShowMessage("Save changes to \"" + file.GetDisplayName() + "\"?", "Sonetto",
                         LMessageIcon::Question, LMessageButtons::YesNoCancel);
    if (answer == LAnswer::Cancel)
        return false;
    // No counts as permission to go on: the changes are neither written nor cleared, and the
    // document stays dirty until the caller discards it.
    if (answer == LAnswer::No)
        return true;
    // A save that fails must not lead to the document being thrown away.
    return SaveDocument(file, false);
}

} // namespace sonetto
