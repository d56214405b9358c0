// MainDialog: the edit commands of the Edit menu (delete, trim, silence, insert, split, repeat,
// selections and marks) and the rate and channel conversions of the File menu. Every command
// works on the active document and does nothing without one; those that change audio stop the
// player and run the edit lifecycle around the change.
#include <algorithm>
#include <functional>

#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/LAudioFileFilters.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "document/EfAutotrim.h"
#include "document/LCutListAudioLoad.h"
#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

// Frames for a time typed in milliseconds.
int32_t FramesOf(int32_t milliseconds, int32_t sampleRate) {
    return LSoundTime(milliseconds).GetSamples(sampleRate);
}

// The result is in whole milliseconds, so a position that passes through here and back through
// FramesOf can shift. At 44100 Hz one millisecond spans about 44 frames.
int32_t MillisecondsOf(int32_t frames, int32_t sampleRate) {
    LSoundTime time;
    time.SetSamples(frames, sampleRate);
    return time.GetMilliseconds();
}

// The insert position of the Begin / Current / End items; -1 for another mode.
int32_t InsertPosition(const LSEFile& file, int where) {
    // The cursor is returned as it stands, without holding it to the document's length, so callers
    // have to allow for a position past the end when they count growth.
    switch (where) {
    case 0:
        return 0;
    case 1:
        return file.cursor;
    case 2:
        return file.audio.GetEndSample();
    default:
        return -1;
    }
}

// Frames a document gains from pasting `clip` over [s, e) (s >= 0), the clip converted to the
// document's rate first when it has another one (then it is as long in time as it is now, give
// or take a frame of rounding).
int64_t PasteGain(const LCutListAudio& into, int32_t s, int32_t e, const LCutListAudio& clip) {
    const int64_t length = into.GetEndSample();
    // Only frames that exist can be removed. With 1000 frames and a range of 900 to 1200 that is
    // 100, not 300, so a 500-frame clip gains 400. A range starting past the end gives a negative
    // difference, which the outer max turns into 0.
    const int64_t removed =
        e > s ? std::max<int64_t>(0, std::min<int64_t>(e, length) - std::max(s, 0)) : 0;
    // The extra frame covers rounding in the detour through milliseconds, so the estimate does not
    // fall short for that reason. One second at 44100 Hz going into a 48000 Hz document counts as
    // 48001 frames.
    const int64_t clipFrames =
        clip.GetSampleRate() == into.GetSampleRate()
            ? clip.GetEndSample()
            : int64_t{FramesOf(MillisecondsOf(clip.GetEndSample(), clip.GetSampleRate()),
                               into.GetSampleRate())} +
                  1;
    // A start beyond the end adds the gap in between as well: pasting at 1200 into 1000 frames
    // costs 200 frames on top of the clip.
    return clipFrames + std::max<int64_t>(s - length, 0) - removed;
}

} // namespace

// True means the edit must not go on and the user has already been told why. Callers ask before
// StartModifyCurrentFile, so a refused edit leaves no undo entry behind.
bool MainDialog::RefuseGrowth(LGrowth growth) {
    if (growth == LGrowth::Ok)
        return false;
    m_ui.ShowMessage(GrowthMessage(growth), "Sonetto", LMessageIcon::Exclamation,
                     LMessageButtons::Ok);
    return true;
}

void MainDialog::CmClear() {
    LSEFile* file = m_active;
    if (!file || !file->HasSelection())
        return;
    // The start is kept for the two steps after the deletion: the selection collapses onto it,
    // because its old end counted frames that are now gone, and the completion puts the cursor
    // there.
    const int32_t s = file->selectionStart;
    PlayerStop();
    // The undo entry has to be recorded before the audio changes, or Undo would bring back the
    // document as it is after the edit.
    StartModifyCurrentFile("Delete");
    file->audio.EfDelete(s, file->selectionEnd);
    file->SetSelection(s, s, s);
    EndModifyCurrentFile(s, OneSecond());
}

void MainDialog::CmSelectAll() {
    LSEFile* file = m_active;
    if (!file)
        return;
    file->SetSelection(0, file->audio.GetEndSample(), file->cursor);
    RefreshActive();
}

void MainDialog::CmSelectToStart() {
    LSEFile* file = m_active;
    if (!file)
        return;
    file->SetSelection(0, file->cursor, file->cursor);
    RefreshActive();
}

void MainDialog::CmSelectToEnd() {
    LSEFile* file = m_active;
    if (!file)
        return;
    file->SetSelection(file->cursor, file->audio.GetEndSample(), file->cursor);
    RefreshActive();
}

void MainDialog::CmSelectRegion() {
    LSEFile* file = m_active;
    if (!file)
        return;
    // The dialog's preview plays on a player of its own.
    PlayerStop();
    const int32_t rate = file->audio.GetSampleRate();
    // Both edges go to the dialog as times made from whole milliseconds, so pressing OK without
    // typing anything can still move an edge that lay inside a millisecond.
    LDialogValues values = LSelectRegionValues{
        LSoundTime(MillisecondsOf(file->selectionStart, rate)).GetText(),
        LSoundTime(MillisecondsOf(file->selectionEnd, rate)).GetText(), rate, file->audio};
    if (!m_ui.RunDialog(values))
        return;
    const auto& chosen = std::get<LSelectRegionValues>(values);
    LSoundTime start, end;
    start.SetText(chosen.start);
    end.SetText(chosen.end);
    file->SetSelection(start.GetSamples(rate), end.GetSamples(rate), file->cursor);
    // A typed time may lie beyond the end of the document, so the new selection is held to its
    // length before anything is drawn from it.
    file->ClampSelection();
    RefreshActive();
}

void MainDialog::CmRepeatLoop() {
    LSEFile* file = m_active;
    if (!file)
        return;
    // With nothing selected the whole document is repeated. That selection is made before the
    // dialog opens and stays if the dialog is cancelled.
    if (!file->HasSelection())
        CmSelectAll();
    LDialogValues values = LRepeatLoopValues{SettingsRead(keys::StoredValues::kRepeatNumTimes)};
    if (!m_ui.RunDialog(values))
        return;
    // A negative count becomes 0 before it is stored or multiplied, so neither the setting nor the
    // growth check sees a negative number.
    const int32_t count = std::max(std::get<LRepeatLoopValues>(values).count, 0);
    SettingsWrite(keys::StoredValues::kRepeatNumTimes, count);
    const int32_t s = file->selectionStart, e = file->selectionEnd;
    // The range is copied only to measure its frames and segments. The products are 64-bit because
    // 1000 repeats of 10,000,000 frames already exceed what int32_t holds. Three repeats of a
    // four-segment range are checked as 3 * (4 + 2) = 18 segments.
    LCutListAudio range;
    file->audio.EfCopy(s, e, range);
    if (RefuseGrowth(file->audio.CheckGrowth(
            int64_t{count} * range.GetEndSample(),
            int64_t{count} * (static_cast<int64_t>(range.GetSegmentCount()) + 2))))
        return;
    PlayerStop();
    StartModifyCurrentFile("Repeat Loop");
    file->audio.EfRepeat(s, e, count);
    EndModifyCurrentFile(s, OneSecond());
}

// Shared frame of the trim commands: it stops the player, records the undo entry, lets `change`
// alter the audio, then shows the whole file and completes at frame 0 without pre-roll. `change`
// must not run the lifecycle itself. It returns nothing, so the completion follows whatever it
// did.
void MainDialog::ChangeWholeFile(std::string_view name,
                                 const std::function<void(LSEFile&)>& change) {
    LSEFile* file = m_active;
    if (!file)
        return;
    PlayerStop();
    StartModifyCurrentFile(name);
    change(*file);
    file->ShowWhole();
    EndModifyCurrentFile(0, 0);
}

void MainDialog::CmTrim() {
    // A missing document is left to ChangeWholeFile, which checks for it again. CmSelectAll has to
    // come first because the callback reads the selection from the document.
    if (m_active && !m_active->HasSelection())
        CmSelectAll();
    ChangeWholeFile("Trim", [](LSEFile& file) {
        file.audio.EfTrim(file.selectionStart, file.selectionEnd);
        // The old selection counted frames from the start before the trim, so it is cleared
        // together with the cursor.
        file.SetSelection(0, 0, 0);
    });
}

// Trim Start and Trim End leave the selection's numbers as they were.
void MainDialog::CmTrimStart() {
    ChangeWholeFile("Trim Start",
                    [](LSEFile& file) { file.audio.EfDeleteBefore(file.selectionStart); });
}

void MainDialog::CmTrimEnd() {
    ChangeWholeFile("Trim End", [](LSEFile& file) { file.audio.EfDeleteAfter(file.selectionEnd); });
}

void MainDialog::CmAutoTrim() {
    ChangeWholeFile("Auto Trim", [&](LSEFile& file) {
        EfAutotrim record{&file.audio, SettingsRead(keys::Settings::kAutoTrimThreshold)};
        // Auto trim changes the document only once it has found both ends, so a cancelled or
        // failed one leaves it as it was (with its undo entry, as every edit has).
        static_cast<void>(RunInProgress(m_ui, m_view, "Auto Trim", record));
    });
}

void MainDialog::CmEditSilence() {
    LSEFile* file = m_active;
    if (!file)
        return;
    // Unlike CmClear, this leaves the selection in place; only the cursor is sent to its start.
    const int32_t s = file->selectionStart;
    PlayerStop();
    StartModifyCurrentFile("Edit Silence");
    file->audio.EfSilence(s, file->selectionEnd);
    EndModifyCurrentFile(s, OneSecond());
}

void MainDialog::CmInsertSilence(int where) {
    static constexpr const char* kNames[] = {"Insert Silence At The Start",
                                             "Insert Silence At Current Position",
                                             "Insert Silence At The End"};
    LSEFile* file = m_active;
    if (!file)
        return;
    LDialogValues values = LInsertSilenceValues{SettingsRead(keys::StoredValues::kSilenceTimes)};
    if (!m_ui.RunDialog(values))
        return;
    const int32_t milliseconds = std::get<LInsertSilenceValues>(values).milliseconds;
    // The length is remembered as soon as the dialog is accepted, even if the insertion is then
    // refused.
    SettingsWrite(keys::StoredValues::kSilenceTimes, milliseconds);
    const int32_t position = InsertPosition(*file, where);
    // A mode outside 0 to 2 ends here, which keeps kNames[where] below within its three entries.
    if (position < 0) {
        LTRACE("MainDialog::CmInsertSilence() Invalid Insert Mode");
        return;
    }
    const int32_t frames = FramesOf(milliseconds, file->audio.GetSampleRate());
    const int32_t length = file->audio.GetEndSample();
    // A cursor past the end also costs the gap before it: 500 frames of silence at 1200 in a
    // 1000-frame document are checked as 700.
    if (RefuseGrowth(file->audio.CheckGrowth(
            int64_t{std::max(frames, 0)} + std::max(position - length, 0), 2)))
        return;
    // The completion gets the start of the selection, not the insert position, so that is where
    // the cursor ends up.
    const int32_t s = file->selectionStart;
    PlayerStop();
    StartModifyCurrentFile(kNames[where]);
    file->audio.EfInsertSilence(position, frames);
    EndModifyCurrentFile(s, OneSecond());
}

void MainDialog::CmInsertFile(int where) {
    static constexpr const char* kNames[] = {
        "Insert File At Beginning", "Insert File At Current Position", "Insert File At The End"};
    LSEFile* file = m_active;
    if (!file)
        return;
    LFileDialogRequest request;
    request.title = "Open Audio Files";
    request.folder = SettingsRead(keys::Settings::kInsertFileDir);
    request.filters = {AudioFilesFilter(), {"All Files", "*.*"}};
    request.mustExist = true;
    std::vector<std::string> paths;
    if (!m_ui.AskOpenFiles(request, paths) || paths.empty())
        return;
    // The folder is remembered once a file is picked, whether or not it then loads. Only the first
    // path is used, even if several come back.
    SettingsWrite(keys::Settings::kInsertFileDir, LPathFolder(paths.front()));
    // The clip is loaded in full into an object of its own, so the document is not touched until
    // the load has succeeded.
    LCutListAudio clip;
    bool askOnce = true;
    if (LoadAudioInto(clip, paths.front(), askOnce, "Loading Audio File Source") !=
        LProcessResult::kDone)
        return; // nothing has changed and no undo entry exists
    const int32_t position = InsertPosition(*file, where);
    if (position < 0) {
        LTRACE("MainDialog::CmInsertFile() Invalid Insert Mode");
        return;
    }
    // Start and end are equal, so nothing is replaced. The result can be dropped because PasteClip
    // shows its own messages and no step follows it.
    static_cast<void>(
        PasteClip(position, position, clip, kNames[where], "Insert File", file->selectionStart));
}

// Replaces [start, end) with `clip` as one undoable edit and returns true only when the paste ran
// to its end. False covers no document, growth refused with a message, and a cancelled or failed
// paste.
bool MainDialog::PasteClip(int32_t start, int32_t end, const LCutListAudio& clip,
                           std::string_view undoName, const std::string& title, int32_t cursor) {
    LSEFile* file = m_active;
    if (!file)
        return false;
    if (RefuseGrowth(file->audio.CheckGrowth(PasteGain(file->audio, start, end, clip),
                                             int64_t(clip.GetSegmentCount()) + 3)))
        return false;
    PlayerStop();
    StartModifyCurrentFile(undoName);
    // The record only points at the audio and the clip, so both must stay alive until
    // RunInProgress returns.
    LCLAPasteOver record{&file->audio, start, end, &clip};
    if (RunInProgress(m_ui, m_view, title, record) != LProcessResult::kDone) {
        RefreshActive();
        return false;
    }
    EndModifyCurrentFile(cursor, OneSecond());
    return true;
}

// Takes the audio by value so that callers can move theirs in. The new document is marked dirty
// because no file holds its content yet.
void MainDialog::AddDocumentWith(LCutListAudio audio) {
    auto made = std::make_unique<LSEFile>();
    made->untitledNumber = GetUntitledIdx();
    made->audio = std::move(audio);
    made->dirty = true;
    made->ShowWhole();
    // Ownership passes to AddNewDocument and `made` is empty afterwards, so the returned reference
    // is the one to use.
    LSEFile& added = AddNewDocument(std::move(made));
    MakeActive(&added);
}

void MainDialog::CmSplit() {
    LSEFile* file = m_active;
    if (!file)
        return;
    // A cursor outside the document splits at the nearer end. With 1000 frames and the cursor at
    // 400, this document keeps 400 and the new one gets 600.
    const int32_t c = std::clamp(file->cursor, 0, file->audio.GetEndSample());
    PlayerStop();
    // The copy must be taken before the cut below, which removes the very frames the new document
    // needs.
    LCutListAudio tail = file->audio;
    tail.EfDeleteBefore(c);
    file->audio.EfDeleteAfter(c);
    file->dirty = true;
    file->ShowWhole();
    file->ClampPositions();
    // The window is refreshed by name here because AddDocumentWith makes the new document the
    // active one.
    m_view.RefreshFileWindow(*file);
    AddDocumentWith(std::move(tail));
}

void MainDialog::CmCopyToNew() {
    LSEFile* file = m_active;
    if (!file || !file->HasSelection())
        return;
    LCutListAudio part = file->audio;
    // The end is cut first so that the start still counts from the same frame 0. For a selection
    // of 300 to 500 this leaves 500 frames, then 200. In the other order, 500 would point at what
    // was frame 800.
    part.EfDeleteAfter(file->selectionEnd);
    part.EfDeleteBefore(file->selectionStart);
    AddDocumentWith(std::move(part));
}

void MainDialog::CmMarkStartHard() {
    if (!m_active)
        return;
    m_active->firstMark = m_active->cursor;
    CmSelectMark();
}

void MainDialog::CmMarkEndHard() {
    if (!m_active)
        return;
    m_active->secondMark = m_active->cursor;
    CmSelectMark();
}

void MainDialog::CmSelectMark() {
    LSEFile* file = m_active;
    if (!file)
        return;
    // Asked before PlayerStop, which would make the answer false. Playback that was running starts
    // again on the new selection.
    const bool playing = IsPlayerOpen();
    PlayerStop();
    file->SetSelection(file->firstMark, file->secondMark, file->firstMark);
    RefreshActive();
    if (playing)
        PlayerPlay();
}

void MainDialog::CmConvertSampleRate() {
    LSEFile* file = m_active;
    if (!file)
        return;
    PlayerStop();
    const int32_t oldRate = file->audio.GetSampleRate();
    LDialogValues values = LConvertSampleRateValues{oldRate};
    if (!m_ui.RunDialog(values))
        return;
    const int32_t rate = std::get<LConvertSampleRateValues>(values).sampleRate;
    if (rate == oldRate)
        return;
    if (!IsUserSampleRateValid(rate)) {
        m_ui.ShowMessage(kSampleRateRangeMessage, "", LMessageIcon::Error, LMessageButtons::Ok);
        return;
    }
    // Frame numbers mean something only at their own rate, so the selection is held as time across
    // the conversion. Frame 88200 at 44100 Hz is 2000 ms and becomes frame 96000 at 48000 Hz.
    const int32_t start = MillisecondsOf(file->selectionStart, oldRate);
    const int32_t end = MillisecondsOf(file->selectionEnd, oldRate);
    const int32_t cursor = MillisecondsOf(file->cursor, oldRate);
    StartModifyCurrentFile("Convert Sample Rate");
    LCLAConvertRateChannels record{&file->audio, rate, file->audio.GetChannels()};
    if (RunInProgress(m_ui, m_view, "Convert Sample Rate", record) != LProcessResult::kDone) {
        // Cancelled or failed: the document is exactly as it was, its undo list included.
        RestoreLastChange();
        return;
    }
    file->SetSelection(FramesOf(start, rate), FramesOf(end, rate), FramesOf(cursor, rate));
    file->ShowWhole();
    RefreshActive();
    EndModifyCurrentFile(0, 0);
}

void MainDialog::CmConvertChannel(int channels) {
    LSEFile* file = m_active;
    // Refusing other counts here keeps the later cast to uint8_t exact, and a document that
    // already has the wanted count gets no undo entry.
    if (!file || (channels != 1 && channels != 2) || file->audio.GetChannels() == channels)
        return;
    PlayerStop();
    StartModifyCurrentFile("Convert Channels");
    LCLAConvertRateChannels record{&file->audio, file->audio.GetSampleRate(),
                                   static_cast<uint8_t>(channels)};
    if (RunInProgress(m_ui, m_view, "Convert Channels", record) != LProcessResult::kDone) {
        RestoreLastChange();
        return;
    }
    // The cursor and the selection stay, and nothing plays.
    RefreshActive();
}

} // namespace sonetto
