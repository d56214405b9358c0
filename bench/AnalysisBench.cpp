// The analysis views on a 10-minute 44.1 kHz stereo document (a sine sweep from 220 to 880 Hz on
// the left, pink noise on the right), loaded through the cut tank as File > Open does.
//
// tfft (SONETTO_BENCH_TFFT): the temporal data of the whole document computed and its picture
// made and painted at 1600 x 800, against `sox in.wav -n spectrogram -x 1600 -Y 800`.
// tfft-redraw (SONETTO_BENCH_TFFT_REDRAW): the temporal view painted again at 1600 x 800 after a
// change of brightness, against the 20 ms a user waits for a slider without noticing.
// spectrum-follow (SONETTO_BENCH_SPECTRUM_FOLLOW): 18,000 spectrum refreshes 1/30 s apart (seek
// and read, two transforms, the levels, the graph painted offscreen at 1024 x 512) against
// ffmpeg's showfreqs making the same 18,000 frames; also the share of a core the spectrum view
// takes while following playback at 30 refreshes a second.
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/LAudioCutTank.h"
#include "document/LCutListAudioLoad.h"
#include "effects/LSpectrumLevels.h"
#include "effects/LTFFTData.h"
#include "formats/LWaveFile.h"
#include "process/LHeadlessProgress.h"
#include "process/LProcess.h"
#include "support/LBench.h"
#include "views/LFrequencyWindow.h"
#include "views/LTFFTWindow.h"

using namespace sonetto;

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kSeconds = 600;

LCutListAudio LoadInput(const std::string& wav) {
    LCutListAudio document;
    LHeadlessProgress progress;
    LCutListAudioLoadSource load{"Loading file in.wav", &document, LWaveFile::OpenSource(wav)};
    if (RunProcess(progress, load) != LProcessResult::kDone ||
        document.GetEndSample() != kSeconds * kRate) {
        std::fprintf(stderr, "analysis bench: the input did not load\n");
        std::exit(2);
    }
    return document;
}

[[maybe_unused]] bool Compute(LTFFTData& data, const LCutListAudio& document) {
    if (!data.Prepare(0, document.GetEndSample(), document.GetSampleRate()))
        return false;
    LHeadlessProgress progress;
    ProcessTFFTCalculate record{&data, document.OpenSource()};
    return RunProcess(progress, record) == LProcessResult::kDone;
}

// The temporal view of a whole document, computed and painted at 1600 x 800.
struct LPaintedTFFT {
    explicit LPaintedTFFT(const LCutListAudio& document)
        : computed(Compute(data, document)), window(data) {
        window.resize(1601, 801);
        window.render(&shown);
    }
    LTFFTData data;
    bool computed;
    LTFFTWindow window;
    QImage shown{1601, 801, QImage::Format_RGB32};
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = bench::BenchFolder();
    const std::string wav = folder + "/in.wav";
    const std::string cuts = folder + "/cuts";
    ::mkdir(cuts.c_str(), 0700);
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                     std::to_string(kSeconds), "sine", "220-880", "pinknoise", "vol", "0.5"});
    LAudioCutTank::Global().SetWorkingFolder(cuts);
    int failures = 0;
    {
        const LCutListAudio document = LoadInput(wav);
#if defined(SONETTO_BENCH_TFFT)
        const int runs = bench::Runs(3);
        const double ours = bench::TimeMedian(runs, [&] {
            if (!LPaintedTFFT(document).computed)
                ++failures;
        });
        const double peer =
            bench::TimeProgramMedian(runs, {"sox", "-V1", wav, "-n", "spectrogram", "-x", "1600",
                                            "-Y", "800", "-o", folder + "/spectrogram.png"});
        bench::PrintComparison("tfft", ours, "sox-spectrogram", peer);
#elif defined(SONETTO_BENCH_TFFT_REDRAW)
        LPaintedTFFT painted(document);
        if (!painted.computed)
            ++failures;
        int brightness = 25;
        const double ours = bench::TimeMedian(bench::Runs(21), [&] {
            brightness = brightness == 25 ? 26 : 25;
            painted.window.SetBrightness(brightness);
            painted.window.render(&painted.shown);
        });
        bench::PrintComparison("tfft-redraw", ours, "goal", 0.020);
#elif defined(SONETTO_BENCH_SPECTRUM_FOLLOW)
        const int runs = bench::Runs(3);
        constexpr int kRefreshes = kSeconds * 30;
        LSpectrumAnalyzer analyzer;
        LSpectrumLevels levels;
        LFrequencyWindow window;
        window.resize(1025, 513);
        QImage shown(1025, 513, QImage::Format_RGB32);
        const double ours = bench::TimeMedian(runs, [&] {
            for (int i = 0; i < kRefreshes; ++i) {
                analyzer.Compute(document, i * (kRate / 30), levels);
                window.SetLevels(levels);
                window.render(&shown);
            }
        });
        const double peer = bench::TimeProgramMedian(
            runs, {"ffmpeg", "-v", "quiet", "-i", wav, "-filter_complex",
                   "showfreqs=s=1024x512:rate=30:win_size=4096", "-f", "null", "-"});
        bench::PrintComparison("spectrum-follow", ours, "ffmpeg-showfreqs", peer);
        // Following playback: 30 of these a second, as a share of one core.
        std::printf("bench spectrum-follow: %.3f ms a refresh, %.2f %% of a core at 30 a second\n",
                    ours / kRefreshes * 1e3, ours / kRefreshes * 30 * 100);
        analyzer.Release();
#endif
    }
    LAudioCutTank::Global().ReleaseWorkingFolder();
    return failures ? 1 : 0;
}
