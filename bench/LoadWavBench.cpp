// load-wav: a 1-hour 44.1 kHz stereo 16-bit WAV file loaded into a document the way File > Open
// does it (the WAV reader pumped into the document writer, which writes the 32-bit ".aud" cut
// and its ".grf" peak summary), against `sox in.wav -e signed -b 32 out.raw`, which writes the
// same 32-bit samples. Each run ends with the output gone again (the document released, the raw
// file truncated by the next run).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "document/LAudioCutTank.h"
#include "document/LCutListAudioLoad.h"
#include "formats/LWaveFile.h"
#include "process/LHeadlessProgress.h"
#include "process/LProcess.h"
#include "support/LBench.h"

using namespace sonetto;

int main() {
    const std::string in = bench::BenchFolder() + "/in.wav";
    const std::string out = bench::BenchFolder() + "/out.raw";
    const std::string cuts = bench::BenchFolder() + "/cuts";
    ::mkdir(cuts.c_str(), 0700);
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", in, "synth", "3600",
                     "whitenoise", "vol", "0.5"});
    LAudioCutTank::Global().SetWorkingFolder(cuts);

    const int runs = bench::Runs(5);
    int failures = 0;
    const double ours = bench::TimeMedian(runs, [&] {
        LCutListAudio document;
        LHeadlessProgress progress("Loading Audio File Source");
        LCutListAudioLoadSource load{"Loading file in.wav", &document, LWaveFile::OpenSource(in)};
        if (RunProcess(progress, load) != LProcessResult::kDone ||
            document.GetEndSample() != 3600 * 44100)
            ++failures;
    });
    const double peer =
        bench::TimeProgramMedian(runs, {"sox", "-V1", in, "-e", "signed", "-b", "32", out});
    if (failures)
        std::fprintf(stderr, "load-wav: %d loads failed\n", failures);
    bench::PrintComparison("load-wav", ours, "sox", peer);
    LAudioCutTank::Global().ReleaseWorkingFolder();
    return failures ? 1 : 0;
}
