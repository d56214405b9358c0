/*
 * Makes test signals and WAV files, runs opens and saves through the scripted interface, and
 * measures how close a decoded file is to its source. A typical check builds a tone with TestTone,
 * writes it with Wav, passes it through Open or Save, decodes the outcome with FfmpegDecode16 and
 * compares the two with BestCorrelation. Widened brings the 16-bit tone to the 32-bit samples that
 * the comparison takes.
 */
#include "LOpenSaveSupport.h"

#include <cmath>
#include <cstring>

#include "process/LProcess.h"
#include "support/LOracle.h"
#include "support/LWavBuilder.h"

namespace sonetto::test {

// The 3 Hz swell moves between 0.2 and 1.0, and the right channel uses 1.2 - swell, so one side is
// loud while the other is quiet and swapped channels show up. The left peak is at most 9000 + 3000
// = 12000, well inside 16 bits.
std::vector<int16_t> TestTone(int32_t rate, int channels, double seconds) {
    const size_t frames = size_t(seconds * rate);
    std::vector<int16_t> v(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 3 * t);
        v[i * size_t(channels)] = int16_t(9000 * swell * std::sin(2 * M_PI * 440 * t) +
                                          3000 * std::sin(2 * M_PI * 1250 * t));
        if (channels == 2)
            v[i * 2 + 1] = int16_t(8000 * std::sin(2 * M_PI * 660 * t) * (1.2 - swell));
    }
    return v;
}

std::vector<int32_t> Widened(const std::vector<int16_t>& samples) {
    return std::vector<int32_t>(samples.begin(), samples.end());
}

// If the probe fails the result is empty; if only the decoding fails, rate and channels are set
// but there are no samples.
LDecoded FfmpegDecode16(const std::string& path) {
    LDecoded decoded;
    std::string info;
    if (RunProgram({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                    "stream=sample_rate,channels", "-of", "csv=p=0", path},
                   &info) != 0)
        return decoded;
    decoded.rate = std::atoi(info.c_str());
    // For "44100,2" the comma is at 5, so the channel count is read from offset 6. The minimum
    // keeps the offset inside the string.
    decoded.channels = std::atoi(info.c_str() + std::min(info.find(',') + 1, info.size()));
    std::string raw;
    if (RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-"}, &raw) !=
        0)
        return decoded;
    decoded.samples.resize(raw.size() / 2);
    for (size_t i = 0; i < decoded.samples.size(); ++i) {
        int16_t s;
        std::memcpy(&s, raw.data() + 2 * i, 2);
        decoded.samples[i] = s;
    }
    return decoded;
}

double BestCorrelation(const std::vector<int32_t>& reference, const std::vector<int32_t>& test,
                       int channels, int channel, int maxLag) {
    const auto frames = [&](const std::vector<int32_t>& v) { return long(v.size()) / channels; };
    const auto at = [&](const std::vector<int32_t>& v, long frame) {
        return double(v[size_t(frame * channels + channel)]);
    };
    // The lag is found on a stretch from the middle, coarsely and then frame by frame; the
    // correlation is taken over everything.
    const long n = std::min(frames(reference), frames(test));
    // A positive lag means that `test` runs late. Frames whose partner lies outside `test` are
    // left out of all three sums, and a silent stretch gives 0 instead of a division by zero.
    const auto correlation = [&](long lag, long from, long to) {
        double xy = 0, xx = 0, yy = 0;
        for (long i = from; i < to; ++i) {
            const long j = i + lag;
            if (j < 0 || j >= frames(test))
                continue;
            const double x = at(reference, i), y = at(test, j);
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    };
    const long start = n / 4, end = start + std::min<long>(2048, n / 2);
    long bestLag = 0;
    // Lower than any correlation can be, so the first lag tried is always taken.
    double best = -2;
    const auto consider = [&](long lag) {
        if (const double r = correlation(lag, start, end); r > best) {
            best = r;
            bestLag = lag;
        }
    };
    for (long lag = -maxLag; lag <= maxLag; lag += 4)
        consider(lag);
    // Kept apart because consider() changes bestLag while the fine loop is still using its centre.
    const long coarse = bestLag;
    for (long lag = coarse - 4; lag <= coarse + 4; ++lag)
        consider(lag);
    return correlation(bestLag, 0, frames(reference));
}

void UseBuiltAdapters() {
    const std::string folder = SONETTO_TOOLS_DIR;
    SettingsWriteText("Components\\aacenc", "Path", folder + "/sonetto-aacenc");
    SettingsWriteText("Components\\shndec", "Path", folder + "/sonetto-shndec");
    SettingsWriteText("Components\\actdec", "Path", folder + "/sonetto-actdec");
}

// The outcome travels through the captured variable, since the callback's own return value is true
// whatever happened. If the callback never runs, the result stays kFailed.
LProcessResult OpenSaveTest::Open(const std::string& path, LSoundSource& source, bool askOnce) {
    std::unique_ptr<LProgressDialog> progress = ui.CreateProgress("Open");
    LProcessResult result = LProcessResult::kFailed;
    progress->Open(nullptr, [&](LProgressDialog&) {
        result = LSoundSourceOpen(source, path, askOnce, {ui, nullptr});
        return true;
    });
    return result;
}

LProcessResult OpenSaveTest::Save(const LCutListAudio& audio, const std::string& path,
                                  bool showOptions) {
    LSESaveToSink record{&audio, path, showOptions, {ui, nullptr}};
    std::unique_ptr<LProgressDialog> progress = ui.CreateProgress("Saving...");
    return RunProcess(*progress, record);
}

std::string OpenSaveTest::Wav(const std::string& name, const std::vector<int16_t>& samples,
                              uint32_t rate, uint16_t channels) {
    const std::string path = files.File(name);
    // Format tag 1 is plain PCM; `samples` must already be interleaved for `channels`.
    WriteFileBytes(path, LWavBuilder().Fmt(1, channels, rate, 16).Data(Le16Bytes(samples)).Build());
    return path;
}

} // namespace sonetto::test
