// MainDialog: the spectrum and temporal analysis views (LAnalysisViews.h).
#include <algorithm>

#include "app/LSettingKeys.h"
#include "base/LTrace.h"
#include "controller/LAnalysisViews.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"

namespace sonetto {

namespace {

// Drives two analysis views, a spectrum at the cursor and a temporal graph of a selection, whose
// state is shared through one LAnalysisViews record. The spectrum follows the active document and
// is recomputed at its cursor, through a scheduled refresh while the player is open. The temporal
// graph stays tied to the document it was computed from, held in temporalFile; a null there means
// there is no graph, and its handlers then do nothing. Its display settings are read when the view
// is opened and written back when it closes.
constexpr const char* kLongSelectionQuestion =
    "The Temporal Analysis graph is usually only performed on short selections (of a few seconds "
    "or so) because it takes a long time to compute. Continue anyway?";
constexpr const char* kNoMemoryMessage =
    "There is not enough memory for the temporal analysis of this selection.";

} // namespace

bool MainDialog::IsSpectrumViewOpen() const {
    return m_analysis->spectrumOpen;
}

const LSpectrumLevels& MainDialog::GetSpectrumLevels() const {
    return m_analysis->levels;
}

LSEFile* MainDialog::GetTemporalFile() const {
    return m_analysis->temporalFile;
}

const LTFFTData& MainDialog::GetTemporalData() const {
    return m_analysis->temporal;
}

const LTFFTViewState& MainDialog::GetTemporalState() const {
    return m_analysis->temporalState;
}

// With show set, the spectrum is computed at once, even while the player is open. Without it the
// call only updates a view that is already open.
void MainDialog::CmFrequencyAnalyze(bool show) {
    LAnalysisViews& a = *m_analysis;
    if (!m_active || (!show && !a.spectrumOpen))
        return;
    // Following a playing cursor: one refresh per tick at most, with the cursor of that moment.
    if (!show && IsPlayerOpen()) {
        // Further requests are dropped while one is pending. Nothing is lost, as
        // EvSpectrumRefreshDue reads the cursor when it runs.
        if (!a.spectrumRefreshPending) {
            a.spectrumRefreshPending = true;
            m_view.ScheduleSpectrumRefresh(kSpectrumRefreshMilliseconds);
        }
        return;
    }
    a.analyzer.Compute(m_active->audio, m_active->cursor, a.levels);
    a.spectrumOpen = true;
    m_view.ShowSpectrumView(a.levels);
}

void MainDialog::EvSpectrumRefreshDue() {
    LAnalysisViews& a = *m_analysis;
    // Cleared before the early return: if the view was closed in the meantime and the flag stayed
    // set, no refresh would be scheduled again after reopening it.
    a.spectrumRefreshPending = false;
    if (!m_active || !a.spectrumOpen)
        return;
    a.analyzer.Compute(m_active->audio, m_active->cursor, a.levels);
    m_view.ShowSpectrumView(a.levels);
}

void MainDialog::RefreshAnalysisViews(const LSEFile& file) {
    if (&file == m_active)
        CmFrequencyAnalyze(false);
    LAnalysisViews& a = *m_analysis;
    // The graph's document need not be the active one, so this test is separate from the one
    // above.
    if (a.temporalFile == &file && a.temporalState.position != file.cursor) {
        a.temporalState.position = file.cursor;
        m_view.SetTemporalPosition(file.cursor);
    }
}

void MainDialog::CloseSpectrumView() {
    if (!m_analysis->spectrumOpen)
        return;
    EvFFTDlgClosed();
    m_view.CloseSpectrumView();
}

void MainDialog::EvFFTDlgClosed() {
    LAnalysisViews& a = *m_analysis;
    a.spectrumOpen = false;
    // The kept reader holds the cuts of a document that may be gone.
    a.analyzer.Release();
}

void MainDialog::CloseTemporalView() {
    if (!m_analysis->temporalFile)
        return;
    // This sets temporalFile to null before the view is closed, so another EvTFFTDlgClosed returns
    // early and does not write the settings twice.
    EvTFFTDlgClosed();
    m_view.CloseTemporalView();
}

void MainDialog::EvTFFTDlgClosed() {
    const LAnalysisViews& a = *m_analysis;
    if (!a.temporalFile)
        return;
    SettingsWrite(keys::Settings::kTFFTFullZoomOn, a.temporalState.zoomed);
    SettingsWrite(keys::Settings::kTFFTVScroll, a.temporalState.brightness);
    SettingsWrite(keys::Settings::kGridToggle, a.temporalState.grid);
    ForgetTemporalView();
}

// Drops the data without writing settings. CmTFFTAnalyze relies on that when a first calculation
// does not finish, as temporalState has not been loaded from the settings by then.
void MainDialog::ForgetTemporalView() {
    m_analysis->temporalFile = nullptr;
    m_analysis->temporal.Clear();
}

void MainDialog::CmTFFTAnalyze() {
    LSEFile* file = m_active;
    if (!file)
        return;
    if (!file->HasSelection())
        CmSelectAll();
    PlayerStop();
    const int32_t length = file->audio.GetEndSample();
    const int32_t start = std::clamp(file->selectionStart, 0, length);
    const int32_t end = std::clamp(file->selectionEnd, 0, length);
    // Catches an empty document and a selection wholly past the end: with 1000 frames, 1200 to
    // 1500 is clamped to 1000 to 1000.
    if (end <= start)
        return;
    const int32_t rate = file->audio.GetSampleRate();
    // At 44100 frames per second the question appears above 441000 frames; exactly ten seconds
    // passes without it. Any answer but Yes stops here.
    if (end - start > int64_t{10} * rate &&
        m_ui.ShowMessage(kLongSelectionQuestion, "Sonetto", LMessageIcon::Question,
                         LMessageButtons::YesNoCancel) != LAnswer::Yes)
        return;

    LAnalysisViews& a = *m_analysis;
    // Must be read before temporalFile is assigned below, after which the pointer no longer tells
    // whether a view was already there.
    const bool open = a.temporalFile != nullptr;
    if (!a.temporal.Prepare(start, end, rate)) {
        LTRACE("MainDialog::CmTFFTAnalyze no memory for %d frames", end - start);
        m_ui.ShowMessage(kNoMemoryMessage, "Sonetto", LMessageIcon::Error, LMessageButtons::Ok);
        return;
    }
    // An open view now shows this document's range, black until it is computed.
    a.temporalFile = file;
    a.temporalState.position = file->cursor;
    if (open)
        m_view.RefreshTemporalView();
    ProcessTFFTCalculate record{&a.temporal, file->audio.OpenSource()};
    if (RunInProgress(m_ui, m_view, "Calculating Temporal Frequency Data", record) !=
        LProcessResult::kDone) {
        // The earlier graph's data has been replaced by now, so an open view cannot go back to it
        // and is closed.
        if (open)
            CloseTemporalView();
        else
            ForgetTemporalView();
        return;
    }
    if (open) {
        LTRACE("TFFT window is already open, just set it as the active window");
        m_view.RefreshTemporalView();
        m_view.ActivateTemporalView();
        return;
    }
    // Only a newly opened view loads the stored settings; one that was already open keeps its
    // current ones.
    LTFFTViewState& state = a.temporalState;
    state.zoomed = SettingsRead(keys::Settings::kTFFTFullZoomOn);
    // A stored position outside the slider would put the colours outside their table.
    state.brightness = std::clamp(SettingsRead(keys::Settings::kTFFTVScroll), 0, 100);
    state.grid = SettingsRead(keys::Settings::kGridToggle);
    m_view.OpenTemporalView(a.temporal, state);
}

void MainDialog::EvTFFTZoom(bool on) {
    LAnalysisViews& a = *m_analysis;
    if (!a.temporalFile || a.temporalState.zoomed == on)
        return;
    a.temporalState.zoomed = on;
    m_view.RefreshTemporalView();
}

void MainDialog::EvTFFTBrightness(int position) {
    LAnalysisViews& a = *m_analysis;
    // Clamped before the comparison, so a position of 130 when the brightness is already 100
    // causes no refresh.
    position = std::clamp(position, 0, 100);
    if (!a.temporalFile || a.temporalState.brightness == position)
        return;
    a.temporalState.brightness = position;
    m_view.RefreshTemporalView();
}

void MainDialog::EvTFFTGrid(bool on) {
    LAnalysisViews& a = *m_analysis;
    if (!a.temporalFile || a.temporalState.grid == on)
        return;
    a.temporalState.grid = on;
    m_view.RefreshTemporalView();
}

void MainDialog::EvTFFTReselect() {
    LSEFile* file = m_analysis->temporalFile;
    if (!file)
        return;
    // The graph's document is made active first, because RefreshActive below is not told which
    // document to use.
    if (file != m_active)
        EvFileWindowActivated(*file);
    // The document may have been edited since: the range is limited to what it holds now.
    const LTFFTData& data = m_analysis->temporal;
    file->SetSelection(data.start, data.end, file->cursor);
    file->ClampPositions();
    RefreshActive();
}

void MainDialog::EvTFFTUpdated(int32_t frame) {
    LSEFile* file = m_analysis->temporalFile;
    if (!file)
        return;
    if (file != m_active)
        EvFileWindowActivated(*file);
    SetCursorPosition(frame);
}

} // namespace sonetto
