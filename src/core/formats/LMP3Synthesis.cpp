#include "formats/LMP3Synthesis.h"

#include <cmath>
#include <cstring>

#include "formats/LMP3Kernels.h"
#include "formats/LMP3Tables.h"

namespace sonetto {

namespace {

// The window rows D[32a + j] for a = 0..15, scaled so that full scale 1.0 becomes the framework's
// 16-bit full scale (2^19): the standard's values are multiples of 2^-16, so the product is exact.
struct Window {
    float row[16][32];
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

// In place on a group of slots at once (V holds one value of each slot): x[i] becomes the sum
// over k of x[k] cos(pi (2k + 1) i / (2N)). The even outputs are the DCT of the folded sums, the
// odd outputs sums of neighbours of the DCT of the scaled differences.
template <int N, class V> [[gnu::always_inline]] inline void Dct2(V* x) {
    if constexpr (N > 1) {
        constexpr int kHalf = N / 2;
        V sum[static_cast<size_t>(kHalf)], diff[static_cast<size_t>(kHalf)];
        for (int k = 0; k < kHalf; ++k) {
            sum[k] = x[k] + x[N - 1 - k];
            diff[k] = (x[k] - x[N - 1 - k]) * kDctFactors<N>.f[k];
        }
        Dct2<kHalf>(sum);
        Dct2<kHalf>(diff);
        for (int i = 0; i < kHalf - 1; ++i) {
            x[2 * i] = sum[i];
            x[2 * i + 1] = diff[i] + diff[i + 1];
        }
        x[N - 2] = sum[kHalf - 1];
        x[N - 1] = diff[kHalf - 1];
    }
}

} // namespace

// The granule loop, built once for any x86-64 and once for processors with AVX2 and FMA.
struct LMP3SynthesisKernel {
    static constexpr int kReach = LMP3Synthesis::kReach;

    // Slots [first, first + width) where V holds `width` slots: the DCT, then the window.
    template <class V>
    [[gnu::always_inline]] static inline void
    Group(LMP3Synthesis& s, const float (*in)[LMP3Synthesis::kSlotStride], int first,
          int32_t (*result)[LMP3Synthesis::kSlotStride]) {
        using IntV = decltype(V{} < V{});
        auto& even = s.m_history[0];
        auto& odd = s.m_history[1];
        V a[32];
        for (int k = 0; k < 32; ++k)
            LMP3Load(a[k], in[k] + first);
        Dct2<32>(a);
        // V[i] = sum S[k] cos((16 + i)(2k + 1) pi / 64) follows from a[] by the symmetries of the
        // cosine: V[0..15] = a[16..31], V[16] = 0, V[17..47] = -a[31..1] and V[48..63] =
        // -a[0..15]. The first half of V is "even", the second "odd".
        const int at = kReach + first;
        LMP3Store(&even[16][at], V{});
        for (int j = 0; j < 16; ++j) {
            LMP3Store(&even[j][at], a[16 + j]);
            LMP3Store(&odd[j][at], -a[16 - j]);
            LMP3Store(&odd[16 + j][at], -a[j]);
        }
        for (int j = 17; j < 32; ++j)
            LMP3Store(&even[j][at], -a[48 - j]);

        // Slot t sums D[32 age + j] times row j of V's even half of slot t - age for even ages,
        // of the odd half for odd ages.
        constexpr float kBound = static_cast<float>(kWidePeakBound);
        for (int j = 0; j < 32; ++j) {
            V sum{};
            for (int age = 0; age < 16; ++age) {
                V v;
                LMP3Load(v, &s.m_history[age & 1][j][at - age]);
                sum += v * kWindow.row[age][j];
            }
            // Round to nearest through the float adder: for |v| < 2^22, v + 1.5 * 2^23 holds
            // round(v) in its low mantissa bits. The clamp keeps corrupt streams within the peak
            // bound.
            sum = sum < -kBound ? -kBound : sum;
            sum = sum > kBound ? kBound : sum;
            const IntV rounded = (IntV)(sum + 12582912.0f) - 0x4B400000;
            std::memcpy(&result[j][first], &rounded, sizeof rounded);
        }
    }

    [[gnu::always_inline]] static inline void
    Run(LMP3Synthesis& s, const float (*in)[LMP3Synthesis::kSlotStride], LSample* out, int stride) {
        // 18 slots: two groups of eight and one of four (two of its slots are padding).
        alignas(32) int32_t result[32][LMP3Synthesis::kSlotStride];
        Group<LMP3Lanes>(s, in, 0, result);
        Group<LMP3Lanes>(s, in, 8, result);
        Group<LMP3Lanes4>(s, in, 16, result);
        for (int t = 0; t < LMP3Synthesis::kSlots; ++t)
            for (int j = 0; j < 32; ++j)
                out[(t * 32 + j) * stride] = result[j][t];
        // The last kReach slots become the history of the next granule.
        for (int half = 0; half < 2; ++half)
            for (int j = 0; j < 32; ++j)
                for (int i = 0; i < kReach; ++i)
                    s.m_history[half][j][i] = s.m_history[half][j][i + LMP3Synthesis::kSlots];
    }
};

namespace {

using Kernel = void (*)(LMP3Synthesis&, const float (*)[LMP3Synthesis::kSlotStride], LSample*, int);

void SynthesisPortable(LMP3Synthesis& s, const float (*in)[LMP3Synthesis::kSlotStride],
                       LSample* out, int stride) {
    LMP3SynthesisKernel::Run(s, in, out, stride);
}

#ifdef SONETTO_MP3_AVX2_TARGET
SONETTO_MP3_AVX2_TARGET void SynthesisAvx2(LMP3Synthesis& s,
                                           const float (*in)[LMP3Synthesis::kSlotStride],
                                           LSample* out, int stride) {
    LMP3SynthesisKernel::Run(s, in, out, stride);
}
#endif

} // namespace

void LMP3Synthesis::Reset() {
    std::memset(m_history, 0, sizeof m_history);
}

void LMP3Synthesis::RunGranule(const float (*subbands)[kSlotStride], LSample* out, int stride) {
#ifdef SONETTO_MP3_AVX2_TARGET
    static const Kernel kernel = LMP3UseAvx2Fma() ? SynthesisAvx2 : SynthesisPortable;
#else
    static const Kernel kernel = SynthesisPortable;
#endif
    kernel(*this, subbands, out, stride);
}

} // namespace sonetto
