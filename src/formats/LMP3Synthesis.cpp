#include "formats/LMP3Synthesis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "formats/LMP3Tables.h"

namespace sonetto {

namespace {

// The window rows D[32a + j] for a = 0..15, scaled so that full scale 1.0 becomes the framework's
// 16-bit full scale (2^19): the standard's values are multiples of 2^-16, so the product is exact.
struct Window {
    alignas(64) float row[16][32];
    Window() {
        for (int i = 0; i < 512; ++i) {
            int32_t d;
            if (i <= 256)
                d = kMP3SynthesisWindowHalf[i];
            else if (i % 64 == 0)
                d = kMP3SynthesisWindowHalf[512 - i];
            else
                d = -kMP3SynthesisWindowHalf[512 - i];
            row[i / 32][i % 32] = static_cast<float>(d) * 8.0f;
        }
    }
};
const Window kWindow;

// 1 / (2 cos((2k + 1) pi / (2n))) for the butterflies of a DCT-II of size n.
template <int N> struct DctFactors {
    float f[static_cast<size_t>(N / 2)];
    DctFactors() {
        for (int k = 0; k < N / 2; ++k)
            f[k] = static_cast<float>(0.5 / std::cos((2 * k + 1) * M_PI / (2 * N)));
    }
};
template <int N> const DctFactors<N> kDctFactors;

// In place: x[i] becomes sum over k of x[k] cos(pi (2k + 1) i / (2N)). The even outputs are the
// DCT of the folded sums, the odd outputs sums of neighbours of the DCT of the scaled differences.
template <int N> inline void Dct2(float* x) {
    if constexpr (N == 1) {
        (void)x;
    } else {
        float sum[static_cast<size_t>(N / 2)], diff[static_cast<size_t>(N / 2)];
        for (int k = 0; k < N / 2; ++k) {
            sum[k] = x[k] + x[N - 1 - k];
            diff[k] = (x[k] - x[N - 1 - k]) * kDctFactors<N>.f[k];
        }
        Dct2<N / 2>(sum);
        Dct2<N / 2>(diff);
        for (int i = 0; i < N / 2 - 1; ++i) {
            x[2 * i] = sum[i];
            x[2 * i + 1] = diff[i] + diff[i + 1];
        }
        x[N - 2] = sum[N / 2 - 1];
        x[N - 1] = diff[N / 2 - 1];
    }
}

// Round to nearest through the float adder: for |v| < 2^22, v + 1.5 * 2^23 holds round(v) in its
// low mantissa bits. The clamp keeps corrupt streams within the peak bound.
inline LSample ToSample(float v) {
    constexpr float kBound = static_cast<float>(kWidePeakBound);
    v = std::clamp(v, -kBound, kBound) + 12582912.0f;
    return static_cast<LSample>(std::bit_cast<int32_t>(v) - 0x4B400000);
}

} // namespace

void LMP3Synthesis::Reset() {
    std::memset(m_even, 0, sizeof m_even);
    std::memset(m_odd, 0, sizeof m_odd);
    m_newest = 0;
}

void LMP3Synthesis::Run(const float (*input)[32], int slots, LSample* out, int stride) {
    for (int s = 0; s < slots; ++s) {
        alignas(64) float a[32];
        std::memcpy(a, input[s], sizeof a);
        Dct2<32>(a);

        // V[i] = sum S[k] cos((16 + i)(2k + 1) pi / 64) follows from a[] by the symmetries of the
        // cosine: V[0..15] = a[16..31], V[16] = 0, V[17..47] = -a[31..1], V[48..63] = -a[0..15].
        m_newest = (m_newest + 15) & 15;
        float* even = m_even[m_newest];
        float* odd = m_odd[m_newest];
        for (int j = 0; j < 16; ++j) {
            even[j] = a[16 + j];
            odd[j] = -a[16 - j];
            odd[16 + j] = -a[j];
        }
        even[16] = 0.0f;
        for (int j = 17; j < 32; ++j)
            even[j] = -a[48 - j];
        std::memcpy(m_even[m_newest + 16], even, sizeof a);
        std::memcpy(m_odd[m_newest + 16], odd, sizeof a);

        alignas(64) float sum[32] = {};
        for (int age = 0; age < 16; age += 2) {
            const float* e = m_even[m_newest + age];
            const float* o = m_odd[m_newest + age + 1];
            const float* de = kWindow.row[age];
            const float* dodd = kWindow.row[age + 1];
            for (int j = 0; j < 32; ++j)
                sum[j] += de[j] * e[j] + dodd[j] * o[j];
        }
        for (int j = 0; j < 32; ++j)
            out[j * stride] = ToSample(sum[j]);
        out += 32 * stride;
    }
}

} // namespace sonetto
