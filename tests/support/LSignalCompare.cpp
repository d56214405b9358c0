/*
 * Measures how closely two sample sequences agree, trying shifts where a codec may have delayed
 * its output, and prepares speech and decoded samples through external programs.
 */
#include "support/LSignalCompare.h"

#include <cmath>

#include "support/LOracle.h"
#include "support/LTempDir.h"

namespace sonetto::test {

double SnrDb(const std::vector<int32_t>& reference, const std::vector<int32_t>& test, int lag) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        // Signed 64-bit, so a negative lag gives a negative index to skip instead of wrapping
        // round.
        const int64_t j = static_cast<int64_t>(i) + lag;
        if (j < 0 || j >= static_cast<int64_t>(test.size()))
            continue;
        const double r = reference[i];
        const double d = r - test[static_cast<size_t>(j)];
        signal += r * r;
        noise += d * d;
    }
    if (noise == 0)
        return 200;
    // A reference of 100 against 99 gives 10 log10(10000 / 1) = 40 dB.
    return 10 * std::log10(signal / noise);
}

int BestLag(const std::vector<int32_t>& reference, const std::vector<int32_t>& test, int maxLag) {
    int best = 0;
    double bestSnr = -1e9;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        const double snr = SnrDb(reference, test, lag);
        // Strictly greater, so among equal ratios the lowest lag wins.
        if (snr > bestSnr) {
            bestSnr = snr;
            best = lag;
        }
    }
    return best;
}

bool RenderSpeech8k(const std::string& text, const std::string& path) {
    const std::string raw = path + ".espeak.wav";
    if (RunProgram({"espeak-ng", "-w", raw, text}) != 0)
        return false;
    const bool ok = Sox({raw, "-r", "8000", "-c", "1", "-b", "16", path});
    std::remove(raw.c_str());
    return ok;
}

std::vector<int32_t> SoxDecode16(const std::string& path) {
    std::vector<int32_t> samples = SoxDecode32(path);
    // The shift keeps the sign: 0x12345678 becomes 0x1234, and -65536 becomes -1.
    for (int32_t& s : samples)
        s >>= 16;
    return samples;
}

} // namespace sonetto::test
