#pragma once
// Comparisons of decoded signals for codec tests: signal-to-noise ratios and speech made at test
// time.

#include <cstdint>
#include <string>
#include <vector>

namespace sonetto::test {

// 10 log10(sum reference^2 / sum (reference - test)^2) over the common length, after shifting
// `test` by `lag` samples (test[i + lag] against reference[i]); 200 dB when they are identical.
double SnrDb(const std::vector<int32_t>& reference, const std::vector<int32_t>& test, int lag = 0);

// The lag in -maxLag..maxLag at which `test` matches `reference` best.
int BestLag(const std::vector<int32_t>& reference, const std::vector<int32_t>& test, int maxLag);

// Renders `text` with espeak-ng to a WAV file at 8000 Hz mono 16-bit (through sox); false when
// either program fails.
bool RenderSpeech8k(const std::string& text, const std::string& path);

// A file's samples as 16-bit values (sox decode, top 16 bits).
std::vector<int32_t> SoxDecode16(const std::string& path);

} // namespace sonetto::test
