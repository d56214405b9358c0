#include "formats/LMP3Hybrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/LMP3Kernels.h"
#include "formats/LMP3Tables.h"

namespace sonetto {

namespace {

// Tables derived once from the standard's formulas.
struct Tables {
    // cos(pi/72 (2m + 1)(2k + 1)) by k, then m padded to whole lanes.
    alignas(32) float longCos[18][24];
    float shortCos[6][6];    // cos(pi/24 (2m + 1)(2k + 1)), by k then m
    float longWindow[4][36]; // by block type (2 unused)
    float shortWindow[12];
    float aliasCs[8], aliasCa[8];

    Tables() {
        for (int k = 0; k < 18; ++k)
            for (int m = 0; m < 24; ++m)
                longCos[k][m] =
                    m < 18 ? static_cast<float>(std::cos(M_PI / 72 * (2 * m + 1) * (2 * k + 1)))
                           : 0.0f;
        for (int k = 0; k < 6; ++k)
            for (int m = 0; m < 6; ++m)
                shortCos[k][m] =
                    static_cast<float>(std::cos(M_PI / 24 * (2 * m + 1) * (2 * k + 1)));
        for (int i = 0; i < 36; ++i) {
            const double normal = std::sin(M_PI / 36 * (i + 0.5));
            double start = normal, stop = normal;
            if (i >= 18)
                start = i < 24 ? 1.0 : (i < 30 ? std::sin(M_PI / 12 * (i - 18 + 0.5)) : 0.0);
            if (i < 18)
                stop = i < 6 ? 0.0 : (i < 12 ? std::sin(M_PI / 12 * (i - 6 + 0.5)) : 1.0);
            longWindow[0][i] = static_cast<float>(normal);
            longWindow[1][i] = static_cast<float>(start);
            longWindow[2][i] = 0.0f;
            longWindow[3][i] = static_cast<float>(stop);
        }
        for (int i = 0; i < 12; ++i)
            shortWindow[i] = static_cast<float>(std::sin(M_PI / 12 * (i + 0.5)));
        for (int i = 0; i < 8; ++i) {
            const double c = kMP3AliasCoefficients[i];
            aliasCs[i] = static_cast<float>(1.0 / std::sqrt(1.0 + c * c));
            aliasCa[i] = static_cast<float>(c / std::sqrt(1.0 + c * c));
        }
    }
};
const Tables kTables;

// The first line of short band `band` in the Huffman order (bands, then windows, then lines).
inline int ShortBandStart(const LMP3BandEdges& edges, int band) {
    return 3 * edges.shortEdge[band];
}

// The short part starts at the first short band at or above line 36 (band 3 but at 8 kHz).
inline int FirstShortBand(const LMP3BandEdges& edges, bool mixed) {
    int band = 0;
    if (mixed)
        for (band = 3; ShortBandStart(edges, band) < 36;)
            ++band;
    return band;
}

// 36-point IMDCT of one subband with windowing and overlap-add. Through the 18-point DCT-IV
// c[m] = sum x[k] cos(pi/72 (2m + 1)(2k + 1)) the 36 outputs are c[9..17], -c[17..0] and
// -c[0..8] in turn; the first 18, windowed, add to the overlap, the last 18 become it.
[[gnu::always_inline]] inline void LongImdct(const float* x, const float* win, float* overlap,
                                             float* time) {
    // Even and odd k sum apart, which halves the chains of dependent additions.
    LMP3Lanes even0{}, even1{}, even2{}, odd0{}, odd1{}, odd2{};
    for (int k = 0; k < 18; k += 2) {
        LMP3Lanes m0, m1, m2;
        LMP3Load(m0, kTables.longCos[k]);
        LMP3Load(m1, kTables.longCos[k] + 8);
        LMP3Load(m2, kTables.longCos[k] + 16);
        even0 += m0 * x[k];
        even1 += m1 * x[k];
        even2 += m2 * x[k];
        LMP3Load(m0, kTables.longCos[k + 1]);
        LMP3Load(m1, kTables.longCos[k + 1] + 8);
        LMP3Load(m2, kTables.longCos[k + 1] + 16);
        odd0 += m0 * x[k + 1];
        odd1 += m1 * x[k + 1];
        odd2 += m2 * x[k + 1];
    }
    alignas(32) float c[24];
    LMP3Store(c, even0 + odd0);
    LMP3Store(c + 8, even1 + odd1);
    LMP3Store(c + 16, even2 + odd2);
    for (int i = 0; i < 9; ++i) {
        time[i] = overlap[i] + win[i] * c[i + 9];
        time[17 - i] = overlap[17 - i] - win[17 - i] * c[i + 9];
    }
    for (int i = 0; i < 9; ++i) {
        overlap[8 - i] = -win[26 - i] * c[i];
        overlap[9 + i] = -win[27 + i] * c[i];
    }
}

// Three 12-point IMDCTs (one per window, six lines each), windowed and overlapped at 6, 12 and 18
// of the 36 outputs.
inline void ShortImdct(const float* x, float* overlap, float* time) {
    float z[36] = {};
    for (int w = 0; w < 3; ++w) {
        float c[6] = {};
        for (int k = 0; k < 6; ++k)
            for (int m = 0; m < 6; ++m)
                c[m] += x[w * 6 + k] * kTables.shortCos[k][m];
        float* zw = z + 6 + 6 * w;
        for (int i = 0; i < 3; ++i)
            zw[i] += kTables.shortWindow[i] * c[i + 3];
        for (int i = 3; i < 9; ++i)
            zw[i] -= kTables.shortWindow[i] * c[8 - i];
        for (int i = 9; i < 12; ++i)
            zw[i] -= kTables.shortWindow[i] * c[i - 9];
    }
    for (int i = 0; i < 18; ++i) {
        time[i] = overlap[i] + z[i];
        overlap[i] = z[i + 18];
    }
}

} // namespace

struct LMP3HybridKernel {
    [[gnu::always_inline]] static inline void Run(LMP3Hybrid& h, const LMP3BandEdges& edges,
                                                  int blockType, bool mixed, float* xr, int nonzero,
                                                  float (*out)[LMP3Synthesis::kSlotStride]) {
        const bool shortBlocks = blockType == 2;
        const int longSubbands = shortBlocks ? (mixed ? 2 : 0) : 32;
        int active = (nonzero + 17) / 18; // subbands with data

        if (shortBlocks) {
            // Reorder the short part from bands-then-windows into subbands of three windows of
            // six lines each, the order the 12-point IMDCTs read.
            alignas(32) float reordered[576] = {}; // the 8 kHz mixed layout leaves a gap
            if (mixed)
                std::memcpy(reordered, xr, 36 * sizeof(float));
            int highest = 0;
            for (int b = FirstShortBand(edges, mixed); b < 13; ++b) {
                const int width = edges.shortEdge[b + 1] - edges.shortEdge[b];
                const int from = ShortBandStart(edges, b);
                for (int w = 0; w < 3; ++w)
                    for (int j = 0; j < width; ++j) {
                        const int line = edges.shortEdge[b] + j;
                        reordered[(line / 6) * 18 + w * 6 + line % 6] = xr[from + w * width + j];
                    }
                if (from < nonzero)
                    highest = (edges.shortEdge[b + 1] + 5) / 6;
            }
            std::memcpy(xr, reordered, sizeof reordered);
            active = std::max(nonzero > 0 ? longSubbands : 0, highest);
        }

        // Alias reduction between neighbouring long-block subbands; it spreads data one subband
        // up.
        const int boundaries = std::min(longSubbands == 32 ? active : 1, longSubbands - 1);
        for (int sb = 1; sb <= boundaries; ++sb) {
            float* lower = xr + sb * 18;
            for (int i = 0; i < 8; ++i) {
                const float bu = lower[-1 - i], bd = lower[i];
                lower[-1 - i] = bu * kTables.aliasCs[i] - bd * kTables.aliasCa[i];
                lower[i] = bd * kTables.aliasCs[i] + bu * kTables.aliasCa[i];
            }
        }
        if (boundaries >= 1)
            active = std::min(32, std::max(active, boundaries + 1));

        for (int sb = 0; sb < 32; ++sb) {
            float* overlap = h.m_overlap[sb];
            float* time = out[sb];
            if (sb >= active) { // no data: the output is what overlaps from the last granule
                std::memcpy(time, overlap, 18 * sizeof(float));
                std::memset(overlap, 0, 18 * sizeof(float));
            } else if (sb < longSubbands) {
                LongImdct(xr + sb * 18, kTables.longWindow[sb < 2 && mixed ? 0 : blockType],
                          overlap, time);
            } else {
                ShortImdct(xr + sb * 18, overlap, time);
            }
            // Frequency inversion: odd time samples of odd subbands change sign.
            if (sb & 1)
                for (int i = 1; i < 18; i += 2)
                    time[i] = -time[i];
        }
    }
};

namespace {

using Kernel = void (*)(LMP3Hybrid&, const LMP3BandEdges&, int, bool, float*, int,
                        float (*)[LMP3Synthesis::kSlotStride]);

void HybridPortable(LMP3Hybrid& h, const LMP3BandEdges& edges, int blockType, bool mixed, float* xr,
                    int nonzero, float (*out)[LMP3Synthesis::kSlotStride]) {
    LMP3HybridKernel::Run(h, edges, blockType, mixed, xr, nonzero, out);
}

#ifdef SONETTO_MP3_AVX2_TARGET
SONETTO_MP3_AVX2_TARGET void HybridAvx2(LMP3Hybrid& h, const LMP3BandEdges& edges, int blockType,
                                        bool mixed, float* xr, int nonzero,
                                        float (*out)[LMP3Synthesis::kSlotStride]) {
    LMP3HybridKernel::Run(h, edges, blockType, mixed, xr, nonzero, out);
}
#endif

} // namespace

void LMP3Hybrid::Reset() {
    std::memset(m_overlap, 0, sizeof m_overlap);
}

void LMP3Hybrid::Run(const LMP3BandEdges& edges, int blockType, bool mixed, float* spectrum,
                     int nonzero, float (*subbands)[LMP3Synthesis::kSlotStride]) {
#ifdef SONETTO_MP3_AVX2_TARGET
    static const Kernel kernel = LMP3UseAvx2Fma() ? HybridAvx2 : HybridPortable;
#else
    static const Kernel kernel = HybridPortable;
#endif
    kernel(*this, edges, blockType, mixed, spectrum, nonzero, subbands);
}

} // namespace sonetto
