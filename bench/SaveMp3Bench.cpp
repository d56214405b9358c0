// save-mp3: a 10-minute 44.1 kHz stereo document saved as MP3 the way Save As does it (the
// document reader pumped through the limiter into the pipe sink, which feeds 16-bit PCM to lame
// on its standard input), against lame encoding the same audio from a WAV file with the same
// options. The ratio shows what the pipe and the document reader cost on top of the encoder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/LAudioCutTank.h"
#include "document/LCutListAudioLoad.h"
#include "formats/LWaveFile.h"
#include "process/LHeadlessProgress.h"
#include "process/LProcess.h"
#include "programs/LGenSink.h"
#include "support/LBench.h"
#include "tools/LTerminalUserInterface.h"

using namespace sonetto;

int main() {
    const std::string folder = bench::BenchFolder();
    // The program's settings and data folders inside the scratch folder: the stored MP3 options
    // are the defaults (128 kbps constant, joint stereo, high quality).
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    const std::string in = folder + "/in.wav";
    const std::string ours = folder + "/ours.mp3";
    const std::string peer = folder + "/lame.mp3";
    const std::string cuts = folder + "/cuts";
    bench::RunOrDie({"mkdir", "-p", cuts});
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", in, "synth", "600",
                     "pinknoise", "sine", "440", "vol", "0.4"});
    LAudioCutTank::Global().SetWorkingFolder(cuts);

    int failures = 0;
    {
        LCutListAudio document;
        LHeadlessProgress loading("Loading Audio File Source");
        LCutListAudioLoadSource load{"Loading file in.wav", &document, LWaveFile::OpenSource(in)};
        if (RunProcess(loading, load) != LProcessResult::kDone) {
            std::fprintf(stderr, "save-mp3: the document could not be loaded\n");
            return 1;
        }
        LTerminalUserInterface ui;
        const int runs = bench::Runs(3);
        const double seconds = bench::TimeMedian(runs, [&] {
            LHeadlessProgress saving("Saving...");
            LSESaveToSink save{&document, ours, false, {ui, nullptr}};
            if (RunProcess(saving, save) != LProcessResult::kDone)
                ++failures;
        });
        const double lame = bench::TimeProgramMedian(
            runs, {"lame", "--quiet", "-m", "j", "-b", "128", "-h", in, peer});
        if (failures)
            std::fprintf(stderr, "save-mp3: %d saves failed\n", failures);
        bench::PrintComparison("save-mp3", seconds, "lame", lame);
    }
    LAudioCutTank::Global().ReleaseWorkingFolder();
    return failures ? 1 : 0;
}
