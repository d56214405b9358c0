// MainDialog: Save and Save As. The file is written by the save process of its extension
// (LSESaveToSink), which asks for the format's options first when told to.
#include <sys/stat.h>

#include <algorithm>

#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "controller/LAudioFileFilters.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "programs/LGenSink.h"

namespace sonetto {

namespace {
bool FileExists(const std::string& path) {
    // Any kind of entry counts, a folder too. A stat that fails for whatever reason, such as a
    // folder that may not be searched, reads as no file.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A name without its extension ("song.wav" gives "song").
std::string WithoutExtension(std::string_view name) {
    // The extension's length includes its dot: "song.wav" has 8 characters, ".wav" takes 4, and 4
    // remain.
    return std::string(name.substr(0, name.size() - LPathExtension(name).size()));
}
} // namespace

void MainDialog::CmSave(bool showOptions) {
    // The bookmark list follows only a successful save. SaveDocument may have gone through Save
    // As, so the list is placed by the path the document has afterwards.
    if (m_active && SaveDocument(*m_active, showOptions))
        SaveBookMarkList(*m_active);
}

void MainDialog::CmSaveAs() {
    if (m_active)
        SaveDocumentAs(*m_active);
}

LProcessResult MainDialog::WriteDocument(const LCutListAudio& audio, const std::string& path,
                                         bool showOptions, const std::string& title) {
    // The record points to the audio, which must outlive the run. The document's path and dirty
    // mark are left to SaveDocument.
    LSESaveToSink record{&audio, path, showOptions, {m_ui, m_view.GetProgressOwner()}};
    return RunInProgress(m_ui, m_view, title, record);
}

bool MainDialog::SaveDocument(LSEFile& file, bool showOptions) {
    // SaveDocumentAs sets a path and calls back here, so this branch is not taken a second time.
    if (file.path.empty())
        return SaveDocumentAs(file);
    // Asked before anything is written; No and Cancel return false and leave the document as it
    // was.
    if (LPathExtensionIs(file.path, ".ra") || LPathExtensionIs(file.path, ".ram") ||
        LPathExtensionIs(file.path, ".rm")) {
        const LAnswer answer = m_ui.ShowMessage(
            "Saving in real audio file format is not supported. Do you want to save in another "
            "format (wav, mp3, gsm, vox) instead?",
            "Sonetto", LMessageIcon::Question, LMessageButtons::YesNoCancel);
        return answer == LAnswer::Yes && SaveDocumentAs(file);
    }
    if (WriteDocument(file.audio, file.path, showOptions, "Saving...") != LProcessResult::kDone) {
        m_view.Refresh(kRefreshDisplays | kRefreshMenus);
        return false;
    }
    // Cleared only after kDone, so a failed or cancelled write keeps the document marked as
    // changed.
    file.dirty = false;
    DirtyApply();
    m_view.RefreshFileWindow(file);
    return true;
}

bool MainDialog::SaveDocumentAs(LSEFile& file) {
    PlayerStop();
    std::string chosen;
    // The dialog starts in the document's folder with its name, in the type last chosen; a
    // document never saved starts in the folder of the last Save As.
    std::string folder = file.path.empty() ? SettingsRead(keys::Settings::kSaveAsDir)
                                           : std::string(LPathFolder(file.path));
    std::string name = WithoutExtension(file.GetDisplayName());
    for (;;) {
        LFileDialogRequest request;
        request.title = "Save Audio File As";
        request.folder = folder;
        request.defaultExtension = "mp3";
        request.filters = SaveAudioFileFilters();
        request.filterIndex = SettingsRead(keys::Settings::kSaveAsFormat);
        // Filter numbers count from 1, and the stored one may be out of range. With four filters,
        // 0 becomes 1 and 9 becomes 4, which is filters[3]. The list must not be empty, or the
        // clamp has no valid range.
        const size_t type =
            size_t(std::clamp<int>(request.filterIndex, 1, int(request.filters.size())));
        request.fileName = name + FilterExtension(request.filters[type - 1]);
        if (!m_ui.AskSaveFile(request, chosen))
            return false;
        // Folder and name take over the choice, so that a No to replacing reopens the dialog where
        // the user left it.
        folder = LPathFolder(chosen);
        name = WithoutExtension(LPathFileName(chosen));
        SettingsWrite(keys::Settings::kSaveAsDir, LPathFolder(chosen));
        SettingsWrite(keys::Settings::kSaveAsFormat, request.filterIndex);
        if (!FileExists(chosen))
            break;
        const LAnswer answer = m_ui.ShowMessage(
            "Another file with the same name already exists. Do you want to replace it?", "Sonetto",
            LMessageIcon::Question, LMessageButtons::YesNoCancel);
        if (answer == LAnswer::Cancel)
            return false;
        if (answer == LAnswer::Yes)
            break;
    }
    // Both old paths are kept because SaveDocument writes to file.path: the new path has to be in
    // place before the save and taken back if it fails.
    const std::string path = file.path;
    const std::string previous = file.previousPath;
    file.previousPath = path;
    file.path = chosen;
    if (!SaveDocument(file, true)) {
        // The document keeps the path it had before.
        file.path = path;
        file.previousPath = previous;
        m_view.RefreshFileWindow(file);
        return false;
    }
    m_view.Refresh(kRefreshDisplays | kRefreshMenus);
    return true;
}

} // namespace sonetto
