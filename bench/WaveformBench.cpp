// waveform-full: every column of a 2048-column view of a whole 10-second 44.1 kHz stereo file,
// from its samples (close zoom), against ffmpeg drawing the same file's waveform picture
// (showwavespic).
// waveform-full-10h (SONETTO_BENCH_LONG): every column of the whole view of a 10-hour stereo
// document from its peak file (far zoom), against sox reading the same bytes and measuring their
// peaks ("stats"). The goal is under 0.1 s.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/LWaveFile.h"
#include "support/LBench.h"
#include "views/LWaveColumns.h"

using namespace sonetto;

int main() {
    const int runs = bench::Runs(5);
    std::vector<uint8_t> upper(kMaxWaveColumns), lower(kMaxWaveColumns);
    LWaveMapping map;
    map.width = kMaxWaveColumns;
#ifdef SONETTO_BENCH_LONG
    // Ten hours of stereo at 44.1 kHz: only the peak file is needed for this zoom.
    const int64_t frames = int64_t(10) * 3600 * 44100;
    const std::string graph = bench::BenchFolder() + "/0.grf";
    {
        std::mt19937 random(7);
        std::vector<uint8_t> chunk(1 << 20);
        FILE* file = std::fopen(graph.c_str(), "wb");
        for (int64_t left = (frames + 255) / 256 * 4; left > 0;) {
            for (uint8_t& byte : chunk)
                byte = static_cast<uint8_t>(random() & 0xFF);
            const size_t n = static_cast<size_t>(std::min<int64_t>(left, int64_t(chunk.size())));
            std::fwrite(chunk.data(), 1, n, file);
            left -= int64_t(n);
        }
        std::fclose(file);
    }
    LWaveData data;
    data.channels = 2;
    data.segments = {{0, frames, 0x1000000, 0}};
    data.graphPath = [&](uint16_t) { return graph; };
    map.SetView(0, frames);
    const double ours = bench::TimeMedian(runs, [&] {
        LFillColumnsFromGraphs(data, map, 0, kMaxWaveColumns, kWavePosNeg, false, upper.data(),
                               lower.data());
    });
    const double peer =
        bench::TimeProgramMedian(runs, {"sox", "-V1", "-t", "raw", "-e", "unsigned-integer", "-b",
                                        "8", "-c", "4", "-r", "8000", graph, "-n", "stats"});
    bench::PrintComparison("waveform-full-10h", ours, "sox-stats", peer);
#else
    const std::string wav = bench::BenchFolder() + "/ten.wav";
    const std::string png = bench::BenchFolder() + "/wave.png";
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "10",
                     "pinknoise", "vol", "0.5"});
    const double ours = bench::TimeMedian(runs, [&] {
        LSoundSource source = LWaveFile::OpenSource(wav);
        map.SetView(0, source->GetEndSample());
        LFillColumnsFromSamples(*source, map, 0, kMaxWaveColumns, kWavePosNeg, false, upper.data(),
                                lower.data());
    });
    const double peer =
        bench::TimeProgramMedian(runs, {"ffmpeg", "-v", "quiet", "-y", "-i", wav, "-filter_complex",
                                        "showwavespic=s=2048x200", "-frames:v", "1", png});
    bench::PrintComparison("waveform-full", ours, "ffmpeg-showwavespic", peer);
#endif
    return 0;
}
