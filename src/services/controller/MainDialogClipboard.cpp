// MainDialog: cut, copy and paste through the internal clipboard, and the exchange of wave data
// with the system clipboard.
#include <unistd.h>

#include <algorithm>

#include "app/InstallDialog.h"
#include "base/LFileHandle.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "document/LCutListAudioLoad.h"
#include "programs/LGenSink.h"
#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

// The exchange file in the "Current" data folder.
std::string ClipboardFilePath() {
    const std::string folder = InstallDialog::GetLocalDataFolder("Current");
    return folder.empty() ? std::string() : LPathJoin(folder, "clipboard.wav");
}

} // namespace

LSEFile* MainDialog::ClampedSelectionFile() {
    LSEFile* file = m_active;
    if (!file)
        return nullptr;
    file->ClampSelection();
    return file->HasSelection() ? file : nullptr;
}

void MainDialog::CmCut() {
    LSEFile* file = ClampedSelectionFile();
    if (!file)
        return;
    const int32_t s = file->selectionStart;
    PlayerStop();
    StartModifyCurrentFile("Cut");
    file->audio.EfCut(s, file->selectionEnd, m_clipboard);
    file->SetSelection(s, s, file->cursor);
    EndModifyCurrentFile(s, OneSecond());
}

void MainDialog::CmCopy() {
    LSEFile* file = ClampedSelectionFile();
    if (!file)
        return;
    file->audio.EfCopy(file->selectionStart, file->selectionEnd, m_clipboard);
    // Other programs get the data only when they ask for it (RenderToWindowClipboard).
    m_clipboardExchange.AnnounceWave();
    m_view.Refresh(kRefreshMenus);
}

void MainDialog::CmPaste(bool fromSystemClipboard) {
    LSEFile* file = m_active;
    if (!file)
        return;
    // An empty internal clipboard has nothing to paste (the menu item is disabled then, and its
    // key does no more).
    if (!fromSystemClipboard && m_clipboard.GetSegmentCount() == 0)
        return;
    const int32_t s = file->selectionStart;
    const int32_t e = file->selectionEnd;
    LCutListAudio systemClip;
    const LCutListAudio* clip = &m_clipboard;
    PlayerStop();
    if (!fromSystemClipboard) {
        // A clip that would make the document too long is refused before anything changes (one
        // of another rate is as long in time as it is now, give or take a frame).
        LGrowth growth = file->audio.CheckPasteOver(s, e, *clip);
        if (clip->GetSampleRate() != file->audio.GetSampleRate()) {
            LSoundTime clipTime;
            clipTime.SetSamples(clip->GetEndSample(), clip->GetSampleRate());
            const int64_t frames = int64_t{clipTime.GetSamples(file->audio.GetSampleRate())} + 1;
            const int32_t length = file->audio.GetEndSample();
            const int64_t removed =
                e > s ? std::max<int64_t>(0, std::min(e, length) - std::max(s, 0)) : 0;
            growth = file->audio.CheckGrowth(frames - removed + std::max(s - length, 0),
                                             int64_t(clip->GetSegmentCount()) + 3);
        }
        if (RefuseGrowth(growth))
            return;
    }
    StartModifyCurrentFile("Paste");
    if (fromSystemClipboard) {
        RenderFromWindowClipboard(systemClip);
        clip = &systemClip;
        // Nothing on the system clipboard: pasting nothing over the selection would only delete
        // it.
        if (systemClip.GetEndSample() == 0) {
            RefreshActive();
            return;
        }
    }
    const int32_t before = file->audio.GetEndSample();
    LCLAPasteOver record{&file->audio, s, e, clip};
    if (RunInProgress(m_ui, m_view, "Paste", record) != LProcessResult::kDone) {
        RefreshActive(); // the document is unchanged; the undo entry stays
        return;
    }
    // The clip's length as it went in, in the document's frames (converted when it had to be):
    // what the document gained, less the silence that filled a gap before a start past the end.
    const int32_t removed = e > s ? std::max(0, std::min(e, before) - std::max(s, 0)) : 0;
    const int32_t kept = before - removed;
    const int32_t pasted = file->audio.GetEndSample() - kept - std::max(0, s - kept);
    file->SetSelection(s, s + pasted, file->cursor);
    EndModifyCurrentFile(s, OneSecond() / 2);
}

std::vector<uint8_t> MainDialog::RenderToWindowClipboard() {
    const std::string path = ClipboardFilePath();
    if (path.empty())
        return {};
    if (WriteDocument(m_clipboard, path, false, "Saving to clipboard") != LProcessResult::kDone)
        return {};
    LFileHandle wav(path, LFileHandle::Mode::Read);
    if (!wav.IsOpen()) {
        LTRACE("MainDialog::RenderToWindowClipboard Unable to open wav file");
        return {};
    }
    const int64_t size = wav.Size();
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    if (wav.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) {
        LTRACE("MainDialog::RenderToWindowClipboard dwRead != dwSize");
        bytes.clear();
    }
    wav.Close();
    ::unlink(path.c_str());
    return bytes;
}

void MainDialog::RenderFromWindowClipboard(LCutListAudio& target) {
    std::vector<uint8_t> bytes;
    if (!m_clipboardExchange.GetWave(bytes))
        return;
    const std::string path = ClipboardFilePath();
    LFileHandle wav(path, LFileHandle::Mode::CreateAlways);
    if (path.empty() || !wav.IsOpen() || !wav.WriteAt(0, bytes.data(), bytes.size())) {
        LTRACE("MainDialog::RenderFromWindowClipboard cannot write the exchange file");
        return;
    }
    wav.Close();
    bool askOnce = true;
    // A file that cannot be loaded has said why; the target then stays empty.
    if (LoadAudioInto(target, path, askOnce, "Loading Audio File Source") != LProcessResult::kDone)
        LTRACE("MainDialog::RenderFromWindowClipboard cannot load the exchange file");
    // The file stays in the folder.
}

} // namespace sonetto
