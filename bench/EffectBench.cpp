// One effect of the Effects menu through the controller, headless and end to end: the command with
// its dialog answered, the undo point, the pass over the whole file and, for the effects that
// rewrite samples, the new cut with its ".grf" replacing the range. The input is 10 minutes of
// 44.1 kHz stereo pink noise (`sox -n -r 44100 -b 16 -c 2 in.wav synth 600 pinknoise tremolo 0.2
// 80 vol 0.5`) in a document; the peers do the same to the same file on one core:
//   amplify     ffmpeg -af volume=0.5 (Amplify only changes segment gains)
//   normalize   sox --norm=-0.1
//   fade        ffmpeg -af afade=t=in:d=600
//   reverse     ffmpeg -af areverse
//   dc-offset   sox in.wav -n stats, then sox in.wav out.wav dcshift 0.01
//   stereo-pan  ffmpeg -af pan=stereo|c0=c0+c1|c1=c0+c1
// With SONETTO_BENCH_LONG (normalize-10h, fade-10h) the command runs on a 10-hour document instead
// (the 10-minute cut sixty times over; the fade's at 8 kHz mono, to keep its new cut to 1.2 GB),
// against sixty times the 10-minute run, and the peak memory after each run is printed: it must
// not grow with the length.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/LSettingKeys.h"
#include "controller/LCommandIds.h"
#include "controller/MainDialog.h"
#include "document/LAudioCutTank.h"
#include "document/LCutListAudioLoad.h"
#include "formats/LWaveFile.h"
#include "support/LBench.h"
#include "support/LBenchController.h"

using namespace sonetto;

namespace {

struct EffectBench {
    std::string name;
    int command;
    std::string peer;
    std::vector<std::vector<std::string>> peerRuns; // run one after the other, times added
};

std::vector<std::string> Ffmpeg(const std::string& in, const std::string& filter,
                                const std::string& out) {
    return {"ffmpeg",   "-nostdin", "-hide_banner",    "-loglevel", "error", "-y",
            "-threads", "1",        "-filter_threads", "1",         "-i",    in,
            "-af",      filter,     "-threads",        "1",         out};
}

EffectBench Find(const std::string& name, const std::string& in, const std::string& out) {
    const std::vector<EffectBench> all = {
        {"amplify", cmd::kAmplify, "ffmpeg", {Ffmpeg(in, "volume=0.5", out)}},
        {"normalize", cmd::kNormalize, "sox", {{"sox", "-V1", "--norm=-0.1", in, out}}},
        {"fade", cmd::kFadeIn, "ffmpeg", {Ffmpeg(in, "afade=t=in:d=600", out)}},
        {"reverse", cmd::kReverse, "ffmpeg", {Ffmpeg(in, "areverse", out)}},
        {"dc-offset",
         cmd::kDCOffset,
         "sox-stats+dcshift",
         {{"sox", "-V1", in, "-n", "stats"}, {"sox", "-V1", in, out, "dcshift", "0.01"}}},
        {"stereo-pan",
         cmd::kStereoPan,
         "ffmpeg",
         {Ffmpeg(in, "pan=stereo|c0=c0+c1|c1=c0+c1", out)}},
    };
    for (const EffectBench& bench : all)
        if (name.rfind(bench.name, 0) == 0)
            return bench;
    std::fprintf(stderr, "bench: no effect %s\n", name.c_str());
    std::exit(2);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

LCutListAudio Load(const std::string& path) {
    LCutListAudio document;
    LHeadlessProgress progress("Loading Audio File Source");
    LCutListAudioLoadSource load{"Loading", &document, LWaveFile::OpenSource(path)};
    if (RunProcess(progress, load) != LProcessResult::kDone) {
        std::fprintf(stderr, "bench: cannot load %s\n", path.c_str());
        std::exit(2);
    }
    return document;
}

#ifdef SONETTO_BENCH_LONG
// The document made of `copies` times the audio of `once`.
LCutListAudio Repeated(const LCutListAudio& once, int copies) {
    LCutListAudio document = once;
    for (int i = 1; i < copies; ++i)
        document.EfPaste(document.GetEndSample(), once);
    return document;
}
#endif

// The median time of the command on the whole document (each run undone afterwards, untimed).
double TimeCommand(MainDialog& dialog, LSEFile& file, int command, int runs) {
    std::vector<double> times;
    const LCutListAudio before = file.audio;
    for (int i = 0; i < runs; ++i) {
        file.SetSelection(0, 0, 0);
        const auto start = std::chrono::steady_clock::now();
        dialog.ExecuteCommand(command);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!file.CanUndo() || file.audio.GetEndSample() != before.GetEndSample()) {
            std::fprintf(stderr, "bench: the command did not complete\n");
            std::exit(2);
        }
        dialog.CmUndo();
    }
    return Median(times);
}

} // namespace

int main() {
    const std::string folder = bench::BenchFolder();
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    const std::string cuts = folder + "/cuts";
    ::mkdir(cuts.c_str(), 0700);
    LAudioCutTank::Global().SetWorkingFolder(cuts);

    const std::string name = SONETTO_BENCH_EFFECT;
    const std::string in = folder + "/in.wav", out = folder + "/out.wav";
    const EffectBench effect = Find(name, in, out);
#ifdef SONETTO_BENCH_LONG
    const bool narrow = effect.command == cmd::kFadeIn;
#else
    const bool narrow = false;
#endif
    bench::RunOrDie({"sox", "-V1", "-n", "-r", narrow ? "8000" : "44100", "-b", "16", "-c",
                     narrow ? "1" : "2", in, "synth", "600", "pinknoise", "tremolo", "0.2", "80",
                     "vol", "0.5"});

    bench::LQuietInterface ui;
    ui.answer = [](LDialogValues& values) {
        if (auto* amplify = std::get_if<LAmplifyValues>(&values))
            amplify->gain = 50;
        else if (auto* normalize = std::get_if<LNormalizeValues>(&values))
            normalize->peakLevel = 99;
        else if (auto* pan = std::get_if<LStereoPanValues>(&values))
            pan->pan = 50;
    };
    LMainView view;
    bench::LNoClipboard clipboard;
    {
        MainDialog dialog(view, ui, clipboard);
        SettingsWrite(keys::Settings::kAutoPlaybackAfterEffects, false);
        bool ask = false;
        dialog.AddFileToList("", ask);
        LSEFile& file = *dialog.GetActiveFile();
        file.audio = Load(in);
#ifdef SONETTO_BENCH_LONG
        const double tenMinutes = TimeCommand(dialog, file, effect.command, 1);
        const double afterTenMinutes = PeakMegabytes();
        file.audio = Repeated(file.audio, 60);
        const double tenHours = TimeCommand(dialog, file, effect.command, 1);
        const double afterTenHours = PeakMegabytes();
        std::printf("%s peak memory: %.1f MB after 10 minutes, %.1f MB after 10 hours\n",
                    name.c_str(), afterTenMinutes, afterTenHours);
        bench::PrintComparison(name, tenHours, "60x-10-minutes", 60 * tenMinutes);
#else
        const int runs = bench::Runs(3);
        const double ours = TimeCommand(dialog, file, effect.command, runs);
        double peer = 0;
        for (const auto& argv : effect.peerRuns)
            peer += bench::TimeProgramMedian(runs, argv);
        std::printf("%s peak memory: %.1f MB\n", name.c_str(), PeakMegabytes());
        bench::PrintComparison(name, ours, effect.peer, peer);
#endif
        file.dirty = false;
    }
    LAudioCutTank::Global().ReleaseWorkingFolder();
    return 0;
}
