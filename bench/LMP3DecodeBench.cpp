// bench mp3-decode: a 10-minute 44.1 kHz stereo 128 kbps file decoded to memory by LMP3Source,
// against mpg123 (decoding without output) and ffmpeg (decoding to the null muxer).

#include <cstdio>
#include <string>
#include <vector>

#include "formats/LMP3Source.h"
#include "support/LBench.h"

using namespace sonetto;

int main() {
    const std::string wav = bench::BenchFolder() + "/input.wav";
    const std::string mp3 = bench::BenchFolder() + "/input.mp3";
    // Music-like material: noise shaped like speech and instruments plus tones, so that the
    // Huffman data is dense and every part of the decoder works.
    bench::RunOrDie({"sox",      "-R",      "-r", "44100", "-c",  "2",         "-n",
                     "-b",       "16",      wav,  "synth", "600", "pinknoise", "sine",
                     "110-3520", "tremolo", "3",  "60",    "vol", "0.4"});
    bench::RunOrDie({"lame", "--quiet", "-b", "128", wav, mp3});

    const int runs = bench::Runs(5);
    long long checksum = 0;
    const double ours = bench::TimeMedian(runs, [&] {
        LMP3Source source(mp3);
        if (!source.IsOk()) {
            std::fprintf(stderr, "bench mp3-decode: cannot decode %s\n", mp3.c_str());
            std::exit(2);
        }
        std::vector<LSample> block(static_cast<size_t>(kBlockFrames) * source.GetChannels());
        while (source.GetPositionSample() < source.GetEndSample()) {
            source.Read(block.data(), kBlockFrames);
            checksum += block[1000];
        }
    });
    const double mpg123 = bench::TimeProgramMedian(runs, {"mpg123", "-t", "-q", mp3});
    const double ffmpeg =
        bench::TimeProgramMedian(runs, {"ffmpeg", "-v", "quiet", "-i", mp3, "-f", "null", "-"});
    bench::PrintComparison("mp3-decode", ours, "mpg123", mpg123);
    bench::PrintComparison("mp3-decode", ours, "ffmpeg", ffmpeg);
    return checksum == 42 ? 1 : 0; // keeps the decode from being optimized away
}
