// The analysis views through the controller, headless: the spectrum following the cursor, the
// active document and conversions, at most one refresh per tick while playing; the temporal view's
// computation, its question, cancel, recompute in place, settings, Reselect and clicks, and both
// views when documents close.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "ControllerFixture.h"
#include "app/LSettingKeys.h"
#include "controller/LAnalysisViews.h"
#include "controller/LCommandIds.h"
#include "effects/LTFFTData.h"
#include "effects/LTFFTGraph.h"
#include "stream/LSampleFormat.h"

namespace sonetto {
namespace {

using test::ControllerTest;

// Mono (or per channel) sines on spectrum bins: `frames` frames, `bins` cycles per 4096 frames.
std::vector<int32_t> Tones(int32_t frames, std::vector<double> bins) {
    std::vector<int32_t> samples;
    for (int32_t i = 0; i < frames; ++i)
        for (double b : bins)
            samples.push_back(static_cast<int32_t>(
                std::lround(FullScale / 2.0 * std::sin(2 * std::numbers::pi * b * i / 4096))));
    return samples;
}

// The bin of the highest level of a channel in a recorded spectrum.
int32_t PeakBin(const std::vector<int32_t>& levels, int channel = 0) {
    const auto first = levels.begin() + channel * 2048;
    return static_cast<int32_t>(std::max_element(first, first + 2048) - first);
}

class AnalysisTest : public ControllerTest {
protected:
    // Makes `file` the active one (as activating its window does).
    void Activate(LSEFile& file) { dialog.EvFileWindowActivated(file); }

    // In a child process: the temporal analysis with 8 MB more address space than the process
    // has; true when it told the user and made no view.
    bool AnalyzeWithoutMemory() {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(getpagesize()) + (rlim_t{8} << 20);
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        ui.AnswerMessage(LAnswer::Yes);
        dialog.CmTFFTAnalyze();
        return ui.messages.size() == 2 &&
               ui.messages[1].text ==
                   "There is not enough memory for the temporal analysis of this selection." &&
               ui.messages[1].icon == LMessageIcon::Error && view.temporalOpens == 0 &&
               ui.progressTitles.empty() && dialog.GetTemporalFile() == nullptr;
    }
};

TEST_F(AnalysisTest, SpectrumOpensOnTheCommandAndFollowsTheCursor) {
    dialog.ExecuteCommand(cmd::kFrequencyAnalysis);
    EXPECT_TRUE(view.spectra.empty()) << "nothing without a document";
    // A tone on bin 100 in the first 8192 frames, on bin 300 after.
    std::vector<int32_t> samples = Tones(8192, {100});
    const std::vector<int32_t> later = Tones(8192, {300});
    samples.insert(samples.end(), later.begin(), later.end());
    Document(samples);
    dialog.CmFrequencyAnalyze(false);
    EXPECT_TRUE(view.spectra.empty()) << "without the command, only an open view is refreshed";

    dialog.ExecuteCommand(cmd::kFrequencyAnalysis);
    ASSERT_EQ(view.spectra.size(), 1u);
    EXPECT_TRUE(dialog.IsSpectrumViewOpen());
    EXPECT_EQ(PeakBin(view.spectra.back()), 100);
    dialog.SetCursorPosition(8192);
    ASSERT_EQ(view.spectra.size(), 2u) << "a cursor move refreshes at once while nothing plays";
    EXPECT_EQ(PeakBin(view.spectra.back()), 300);
    dialog.ExecuteCommand(cmd::kFrequencyAnalysis);
    EXPECT_EQ(view.spectra.size(), 3u) << "the command again refreshes the open view";
    EXPECT_TRUE(view.spectrumTicks.empty());

    // Closed by the user: forgotten, and no longer refreshed.
    dialog.EvFFTDlgClosed();
    dialog.SetCursorPosition(0);
    EXPECT_EQ(view.spectra.size(), 3u);
}

TEST_F(AnalysisTest, WhilePlayingRefreshesWaitForTheNextTick) {
    LSEFile& file = Document(Tones(44100, {100}));
    dialog.CmFrequencyAnalyze(true);
    ASSERT_EQ(view.spectra.size(), 1u);
    player.open = true;
    // Position notices arrive far more often than a screen can follow.
    for (int32_t frame = 0; frame < 40000; frame += 100)
        dialog.SetCursorPosition(frame);
    EXPECT_EQ(view.spectra.size(), 1u) << "no refresh before the tick";
    ASSERT_EQ(view.spectrumTicks.size(), 1u) << "one tick asked for, however many moves";
    EXPECT_GE(view.spectrumTicks[0] * 30, 1000) << "at most 30 refreshes a second";
    dialog.EvSpectrumRefreshDue();
    ASSERT_EQ(view.spectra.size(), 2u);
    EXPECT_EQ(dialog.GetSpectrumLevels().Level(0, 100), view.spectra.back()[100]);
    // The next move asks for the next tick.
    dialog.SetCursorPosition(41000);
    EXPECT_EQ(view.spectrumTicks.size(), 2u);
    EXPECT_EQ(view.spectra.size(), 2u);
    // A tick after the view was closed does nothing.
    dialog.EvFFTDlgClosed();
    dialog.EvSpectrumRefreshDue();
    EXPECT_EQ(view.spectra.size(), 2u);
    EXPECT_EQ(file.cursor, 41000);
}

TEST_F(AnalysisTest, SpectrumFollowsTheActiveDocumentAndClosesWithTheLast) {
    LSEFile& a = Document(Tones(4096, {100}));
    LSEFile& b = Document(Tones(4096, {300}));
    dialog.CmFrequencyAnalyze(true);
    EXPECT_EQ(PeakBin(view.spectra.back()), 300);
    Activate(a);
    EXPECT_EQ(PeakBin(view.spectra.back()), 100) << "refreshed on activation";
    // A conversion to stereo shows channel 1 as well.
    dialog.CmConvertChannel(2);
    EXPECT_EQ(PeakBin(view.spectra.back(), 1), 100);
    EXPECT_TRUE(dialog.GetSpectrumLevels().twoChannels);
    // Closing the active document: the spectrum shows the next one.
    a.dirty = false;
    dialog.CmClose();
    ASSERT_EQ(dialog.GetActiveFile(), &b);
    EXPECT_EQ(PeakBin(view.spectra.back()), 300);
    EXPECT_EQ(view.spectrumCloses, 0);
    b.dirty = false;
    dialog.CmClose();
    EXPECT_EQ(view.spectrumCloses, 1) << "no document left";
    EXPECT_FALSE(dialog.IsSpectrumViewOpen());
}

TEST_F(AnalysisTest, TemporalViewOfTheSelectionOrTheWholeDocument) {
    LSEFile& file = Document(Tones(44100, {100}));
    file.cursor = 500;
    dialog.ExecuteCommand(cmd::kTemporalAnalysis);
    ASSERT_EQ(view.temporalOpens, 1);
    EXPECT_EQ(ui.progressTitles, (std::vector<std::string>{"Calculating Temporal Frequency Data"}));
    EXPECT_EQ(player.stops, 1) << "playback stops";
    EXPECT_EQ(file.selectionStart, 0) << "nothing was selected: the whole document";
    EXPECT_EQ(file.selectionEnd, 44100);
    const LTFFTData& data = *view.temporalData;
    EXPECT_EQ(&data, &dialog.GetTemporalData());
    EXPECT_EQ(data.start, 0);
    EXPECT_EQ(data.end, 44100);
    EXPECT_EQ(data.columns, 172);
    // 100 cycles per 4096 frames is bin 50 of a 2048-frame transform.
    EXPECT_GT(data.Column(80)[50], 1000);
    // No stored settings: the full range, the grid and brightness position 25.
    const LTFFTViewState& state = *view.temporalState;
    EXPECT_FALSE(state.zoomed);
    EXPECT_TRUE(state.grid);
    EXPECT_EQ(state.brightness, 25);
    EXPECT_EQ(LTFFTBrightness(state.brightness), 191);
    EXPECT_EQ(state.position, 500);
    EXPECT_TRUE(ui.messages.empty());

    // An empty document: nothing at all.
    Document({});
    dialog.CmTFFTAnalyze();
    EXPECT_EQ(view.temporalOpens, 1);
    EXPECT_EQ(ui.progressTitles.size(), 1u);
}

TEST_F(AnalysisTest, MoreThanTenSecondsAsksFirst) {
    LSEFile& file = Document(std::vector<int32_t>(8000 * 11, 0), 8000);
    struct Case {
        int32_t end;
        std::optional<LAnswer> answer; // none: no question
        int opens;
    } cases[] = {
        {8000 * 10, std::nullopt, 1}, // exactly ten seconds
        {8000 * 10 + 1, LAnswer::No, 0},
        {8000 * 10 + 1, LAnswer::Cancel, 0},
        {8000 * 11, LAnswer::Yes, 1},
    };
    for (const Case& c : cases) {
        dialog.EvTFFTDlgClosed();
        view.temporalOpens = 0;
        ui.messages.clear();
        file.SetSelection(0, c.end, 0);
        if (c.answer)
            ui.AnswerMessage(*c.answer);
        dialog.CmTFFTAnalyze();
        EXPECT_EQ(view.temporalOpens, c.opens) << c.end;
        ASSERT_EQ(ui.messages.size(), c.answer ? 1u : 0u) << c.end;
        if (c.answer) {
            EXPECT_EQ(ui.messages[0].text,
                      "The Temporal Analysis graph is usually only performed on short selections "
                      "(of a few seconds or so) because it takes a long time to compute. Continue "
                      "anyway?");
            EXPECT_EQ(ui.messages[0].caption, "Sonetto");
            EXPECT_EQ(ui.messages[0].icon, LMessageIcon::Question);
            EXPECT_EQ(ui.messages[0].buttons, LMessageButtons::YesNoCancel);
        }
    }
}

TEST_F(AnalysisTest, RecomputeInPlaceKeepsTheViewStateAndCancelCloses) {
    SettingsWrite(keys::Settings::kTFFTVScroll, 250); // out of range: the slider's end
    SettingsWrite(keys::Settings::kTFFTFullZoomOn, true);
    LSEFile& file = Document(Tones(44100, {100}));
    file.SetSelection(0, 22050, 0);
    dialog.CmTFFTAnalyze();
    ASSERT_EQ(view.temporalOpens, 1);
    const LTFFTViewState& state = dialog.GetTemporalState();
    EXPECT_EQ(state.brightness, 100);
    EXPECT_TRUE(state.zoomed);
    dialog.EvTFFTZoom(false);
    dialog.EvTFFTBrightness(60);
    dialog.EvTFFTGrid(false);
    EXPECT_EQ(view.temporalRefreshes, 3);
    dialog.EvTFFTBrightness(60);
    EXPECT_EQ(view.temporalRefreshes, 3) << "no change, no repaint";

    file.SetSelection(11025, 44100, 0);
    dialog.CmTFFTAnalyze();
    EXPECT_EQ(view.temporalOpens, 1) << "recomputed in the open view";
    EXPECT_EQ(view.temporalActivations, 1);
    EXPECT_EQ(dialog.GetTemporalData().start, 11025);
    EXPECT_FALSE(state.zoomed);
    EXPECT_EQ(state.brightness, 60);
    EXPECT_FALSE(state.grid);

    // Cancelled, the open view closes (and stores its state); a new one is never made.
    ui.CancelNextProgressAt(2);
    dialog.CmTFFTAnalyze();
    EXPECT_EQ(view.temporalCloses, 1);
    EXPECT_EQ(dialog.GetTemporalFile(), nullptr);
    EXPECT_EQ(SettingsRead(keys::Settings::kTFFTVScroll), 60);
    EXPECT_FALSE(SettingsRead(keys::Settings::kGridToggle));
    ui.CancelNextProgressAt(1);
    dialog.CmTFFTAnalyze();
    EXPECT_EQ(view.temporalOpens, 1);
    EXPECT_EQ(dialog.GetTemporalFile(), nullptr);
    EXPECT_EQ(dialog.GetTemporalData().columns, 0) << "its memory is given back";

    // A new view reads what the last one stored.
    dialog.CmTFFTAnalyze();
    EXPECT_EQ(view.temporalOpens, 2);
    EXPECT_EQ(state.brightness, 60);
    EXPECT_FALSE(state.zoomed);
    dialog.EvTFFTZoom(true);
    dialog.EvTFFTDlgClosed();
    EXPECT_TRUE(SettingsRead(keys::Settings::kTFFTFullZoomOn));
}

TEST_F(AnalysisTest, TemporalViewBelongsToItsDocument) {
    LSEFile& a = Document(Tones(44100, {100}));
    a.SetSelection(1000, 30000, 5000);
    dialog.CmTFFTAnalyze();
    ASSERT_EQ(dialog.GetTemporalFile(), &a);
    LSEFile& b = Document(Tones(44100, {300}));
    dialog.CmFrequencyAnalyze(true);

    // The position line follows its own document's cursor only.
    view.temporalPositions.clear();
    dialog.SetCursorPosition(2000);
    EXPECT_TRUE(view.temporalPositions.empty());
    // A click chooses a frame of the analysed document, which becomes the active one.
    player.open = true;
    dialog.EvTFFTUpdated(20000);
    EXPECT_EQ(dialog.GetActiveFile(), &a);
    EXPECT_FALSE(player.open) << "activating a document stops the player";
    EXPECT_EQ(a.cursor, 20000);
    EXPECT_EQ(b.cursor, 2000);
    EXPECT_EQ(view.temporalPositions, (std::vector<int32_t>{20000}));
    EXPECT_EQ(PeakBin(view.spectra.back()), 100) << "the spectrum follows";

    // Reselect, after the document was made shorter than the range.
    Activate(b);
    a.audio.EfDeleteAfter(20000);
    a.SetSelection(0, 10, 0);
    dialog.EvTFFTReselect();
    EXPECT_EQ(dialog.GetActiveFile(), &a);
    EXPECT_EQ(a.selectionStart, 1000);
    EXPECT_EQ(a.selectionEnd, 20000);
    dialog.EvTFFTUpdated(40000);
    EXPECT_EQ(a.cursor, 20000) << "limited to the document's length";

    // Closing the other document leaves the view; closing its own closes it.
    Activate(b);
    b.dirty = false;
    dialog.CmClose();
    EXPECT_EQ(view.temporalCloses, 0);
    EXPECT_EQ(dialog.GetTemporalFile(), &a);
    a.dirty = false;
    dialog.CmClose();
    EXPECT_EQ(view.temporalCloses, 1);
    EXPECT_EQ(dialog.GetTemporalFile(), nullptr);
    EXPECT_EQ(view.spectrumCloses, 1);
    // Nothing left for Reselect and clicks to act on.
    dialog.EvTFFTReselect();
    dialog.EvTFFTUpdated(0);
    EXPECT_EQ(dialog.GetActiveFile(), nullptr);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SONETTO_TEST_SANITIZED 1
#endif
#endif

TEST_F(AnalysisTest, NoMemoryForTheColumnsShowsAMessageAndNoView) {
#ifdef SONETTO_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
    // Two hours need the full 32 MB of columns.
    LSEFile& file = Document({});
    file.audio.AddSegment(LCutSegment::Silence(2 * 3600 * 44100));
    EXPECT_EXIT(std::_Exit(AnalyzeWithoutMemory() ? 0 : 1), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(AnalysisTest, CloseAllClosesBothViews) {
    Document(Tones(4096, {100})).dirty = false;
    dialog.CmTFFTAnalyze();
    dialog.CmFrequencyAnalyze(true);
    Document(Tones(4096, {300})).dirty = false;
    dialog.CmCloseAll();
    EXPECT_EQ(view.temporalCloses, 1);
    EXPECT_EQ(view.spectrumCloses, 1);
    EXPECT_FALSE(dialog.IsSpectrumViewOpen());
    EXPECT_EQ(dialog.GetTemporalFile(), nullptr);
}

} // namespace
} // namespace sonetto
