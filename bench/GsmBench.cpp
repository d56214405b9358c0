// gsm: 10 minutes of 8 kHz speech (espeak-ng, repeated) encoded to a ".gsm" file and decoded back,
// against libgsm's toast and untoast on the same 16-bit samples. Ours reads and writes the same
// headerless 16-bit file through the raw-data source and sink, so both sides do the same I/O.
#include <string>
#include <vector>

#include "formats/LGSMFile.h"
#include "formats/LRawFile.h"
#include "support/LBench.h"

using namespace sonetto;

namespace {

void Pump(LSoundSourceBase& source, LSoundSinkBase& sink) {
    std::vector<LSample> block(static_cast<size_t>(kBlockFrames) * source.GetChannels());
    const int32_t end = source.GetEndSample();
    while (source.GetPositionSample() < end) {
        const int32_t frames = std::min(kBlockFrames, end - source.GetPositionSample());
        source.Read(block.data(), frames);
        sink.Write(block.data(), frames);
    }
}

} // namespace

int main() {
    const std::string folder = bench::BenchFolder();
    const std::string speech = folder + "/speech.wav";
    const std::string raw = folder + "/speech.raw";
    bench::RunOrDie({"espeak-ng", "-w", speech,
                     "Sonetto measures how fast speech is coded with the full rate codec. "
                     "The quick brown fox jumps over the lazy dog, again and again."});
    // Repeated to 10 minutes at 8 kHz, 16-bit host order, as toast -l reads it.
    bench::RunOrDie({"sox", "-V1", speech, "-r", "8000", "-c", "1", "-b", "16", "-e",
                     "signed-integer", "-L", raw, "repeat", "-", "trim", "0", "600"});
    const LRawSettings pcm{8000, 1, kRawPcm16LE};
    const std::string oursGsm = folder + "/ours.gsm";
    const std::string oursRaw = folder + "/ours.raw";
    const int runs = bench::Runs(5);

    const double encode = bench::TimeMedian(runs, [&] {
        LSoundSource source = LRawFile::OpenSource(raw, pcm);
        LGSMFileSink sink(oursGsm);
        Pump(*source, sink);
    });
    const double toast = bench::TimeProgramMedian(runs, {"toast", "-l", "-c", raw});
    bench::PrintComparison("gsm encode", encode, "toast", toast);

    const double decode = bench::TimeMedian(runs, [&] {
        LGSMFileSource source(oursGsm);
        LSoundSink sink = LRawFile::OpenSink(oursRaw, pcm);
        Pump(source, *sink);
    });
    const double untoast = bench::TimeProgramMedian(runs, {"untoast", "-l", "-c", oursGsm});
    bench::PrintComparison("gsm decode", decode, "untoast", untoast);
    return 0;
}
