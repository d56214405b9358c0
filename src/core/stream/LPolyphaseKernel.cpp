#include "stream/LPolyphaseKernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SONETTO_POLYPHASE_AVX2 1
#endif

namespace sonetto {

LPolyphaseKernel::LPolyphaseKernel(const LPolyphaseFilter& filter) : m_filter(filter) {
    const int32_t rows = filter.RowCount();
    m_high.assign(static_cast<size_t>(rows) * kPaddedTaps, 0);
    m_low.assign(static_cast<size_t>(rows) * kPaddedTaps, 0);
    int64_t largestGain = 0; // the largest sum of tap magnitudes over a row
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t* row = filter.RowAt(r);
        int64_t gain = 0;
        for (int k = 0; k < kTaps; ++k)
            gain += std::abs(int64_t{row[k]});
        largestGain = std::max(largestGain, gain);
        for (int k = 0; k < kTaps; ++k) {
            const size_t i = static_cast<size_t>(r) * kPaddedTaps + static_cast<size_t>(k);
            // Taps lie within +-65536 * 0.975, so the high byte fits 16 bits with room to spare.
            m_high[i] = static_cast<int16_t>(row[k] >> 8);
            m_low[i] = static_cast<int16_t>(row[k] & 0xFF);
        }
    }
    // |result| <= (largestGain * 32768 + 2^n + 2) / 2^(n + 1) for output shift n.
    while (((largestGain * 32768 + (int64_t{1} << m_minVectorShift) + 2) >>
            (m_minVectorShift + 1)) >= INT32_MAX)
        ++m_minVectorShift;
    // A span gathers M + 63 pairs for 8 L frames, which pays only when the phases are many: with
    // few (2 : 1, 1 : 2) the frame-by-frame path is the faster. Phases that share rows are too
    // many for a span (8 L frames would pass a whole block many times over).
    const int32_t L = filter.Phases(), M = filter.Step();
    if (!filter.Stepping().SharesRows() && M <= kMaxSpanStep && 8 * L >= M + 63)
        m_spanFrames = 8 * L;
}

int32_t LPolyphaseKernel::RunReference(const LPolyphaseBlock& block, LPolyphaseCursor& cursor,
                                       LSample* out, int32_t frames) const {
    const int channels = block.channels;
    const ptrdiff_t stride = channels;
    const LPolyphaseStep step = m_filter.Stepping();
    int32_t index = cursor.index, phase = cursor.phase;
    int32_t made = 0;
    for (; made < frames && index < block.limit; ++made) {
        const int32_t* h = m_filter.Row(phase);
        for (int c = 0; c < channels; ++c) {
            const LSample* x = block.samples + static_cast<ptrdiff_t>(index) * stride + c;
            int64_t s1 = 0, s2 = 0;
            for (int k = 0; k < kFirstHalf; ++k)
                s1 += int64_t{h[k]} * x[k * stride];
            for (int k = kFirstHalf; k < kTaps; ++k)
                s2 += int64_t{h[k]} * x[k * stride];
            out[static_cast<ptrdiff_t>(made) * stride + c] = Finish(s1, s2, block.outShift);
        }
        step.Advance(index, phase);
    }
    cursor.index = index;
    cursor.phase = phase;
    return made;
}

#ifdef SONETTO_POLYPHASE_AVX2

namespace {

#define SONETTO_AVX2 __attribute__((target("avx2")))

// One row of split taps in registers.
struct SplitRow {
    __m256i h0, h1, h2, h3, l0, l1, l2, l3;
};

SONETTO_AVX2 inline __m256i Load(const int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

SONETTO_AVX2 inline SplitRow LoadRow(const int16_t* high, const int16_t* low) {
    return {Load(high), Load(high + 16), Load(high + 32), Load(high + 48),
            Load(low),  Load(low + 16),  Load(low + 32),  Load(low + 48)};
}

// The split sums of one window, not yet added across lanes: each 128-bit half holds partial
// values of (high sum of taps 0..31, low sum of taps 0..31, high sum of 32..63, low sum of
// 32..63).
SONETTO_AVX2 inline __m256i WindowSums(const int16_t* x, const SplitRow& r) {
    const __m256i x0 = Load(x), x1 = Load(x + 16), x2 = Load(x + 32), x3 = Load(x + 48);
    const __m256i a1 = _mm256_add_epi32(_mm256_madd_epi16(x0, r.h0), _mm256_madd_epi16(x1, r.h1));
    const __m256i b1 = _mm256_add_epi32(_mm256_madd_epi16(x0, r.l0), _mm256_madd_epi16(x1, r.l1));
    const __m256i a2 = _mm256_add_epi32(_mm256_madd_epi16(x2, r.h2), _mm256_madd_epi16(x3, r.h3));
    const __m256i b2 = _mm256_add_epi32(_mm256_madd_epi16(x2, r.l2), _mm256_madd_epi16(x3, r.l3));
    return _mm256_hadd_epi32(_mm256_hadd_epi32(a1, b1), _mm256_hadd_epi32(a2, b2));
}

// Two windows' sums (u, v from WindowSums) to their two output samples, in lanes 0 and 1.
//
// With S1 = 256 * A1 + B1 and S2 = 256 * A2 + B2, the wanted ((S1 >> 1) + (S2 >> 1) + 2^(n-1)) >> n
// equals (T + 2^n) >> (n + 1) with T = S1 + S2 less the low bits of S1 and S2, which are the low
// bits of B1 and B2. A = A1 + A2 and B = B1' + B2' still fit 32 bits, T = 256 * A + B is formed in
// 64 bits, and the low 32 bits of its logical shift are those of the arithmetic one.
SONETTO_AVX2 inline __m128i FinishPair(__m256i u, __m256i v, __m256i rounding, __m128i shift) {
    __m256i r = _mm256_add_epi32(_mm256_permute2x128_si256(u, v, 0x20),
                                 _mm256_permute2x128_si256(u, v, 0x31));
    r = _mm256_and_si256(r, _mm256_setr_epi32(-1, ~1, -1, ~1, -1, ~1, -1, ~1));
    r = _mm256_add_epi32(r, _mm256_shuffle_epi32(r, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m256i ab = _mm256_permutevar8x32_epi32(r, _mm256_setr_epi32(0, 1, 4, 5, 0, 1, 4, 5));
    __m256i t = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(ab));
    t = _mm256_sllv_epi64(t, _mm256_setr_epi64x(8, 0, 8, 0));
    t = _mm256_add_epi64(t, _mm256_shuffle_epi32(t, _MM_SHUFFLE(1, 0, 3, 2)));
    t = _mm256_srl_epi64(_mm256_add_epi64(t, rounding), shift);
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(t, _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4)));
}

struct Tables {
    const int16_t* high; // split taps per row, 64 to a row
    const int16_t* low;
    LPolyphaseStep step;
    int32_t stepFrames; // M
    const int16_t* High(int32_t phase) const { return high + step.RowOf(phase) * 64; }
    const int16_t* Low(int32_t phase) const { return low + step.RowOf(phase) * 64; }
};

// (256 * a + b + rounding) >>> shift for four lanes, in 64 bits.
SONETTO_AVX2 inline __m256i FinishFour(__m128i a, __m128i b, __m256i rounding, __m128i shift) {
    const __m256i t =
        _mm256_add_epi64(_mm256_slli_epi64(_mm256_cvtepi32_epi64(a), 8), _mm256_cvtepi32_epi64(b));
    return _mm256_srl_epi64(_mm256_add_epi64(t, rounding), shift);
}

// The samples of eight output frames of one phase from their split sums (a over all taps, b1 and
// b2 over the two halves), with the arithmetic of FinishPair lane by lane.
SONETTO_AVX2 inline __m256i FinishEight(__m256i a, __m256i b1, __m256i b2, __m256i rounding,
                                        __m128i shift) {
    const __m256i even = _mm256_set1_epi32(~1);
    const __m256i b = _mm256_add_epi32(_mm256_and_si256(b1, even), _mm256_and_si256(b2, even));
    const __m256i lo =
        FinishFour(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b), rounding, shift);
    const __m256i hi =
        FinishFour(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1), rounding, shift);
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(lo, pick),
                              _mm256_permutevar8x32_epi32(hi, pick), 0xF0);
}

SONETTO_AVX2 inline __m256i Broadcast(const int16_t* pair) {
    int32_t v;
    std::memcpy(&v, pair, sizeof v);
    return _mm256_set1_epi32(v);
}

// A run of 8 L output frames from the cursor on. After L frames the phase comes back and the
// index has moved on by M, so the frames r, r + L, ..., r + 7 L share one row of taps and their
// windows start M frames apart: each vector lane computes one of them, with no sums across lanes.
// `pairs` holds, for every window start i the run needs, the sample pairs (x[i + n M],
// x[i + n M + 1]) for n = 0..7, so one multiply-add takes two taps of eight windows.
// Transposes eight rows of eight 32-bit words.
SONETTO_AVX2 inline void Transpose8(__m256i r[8]) {
    __m256i t[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    __m256i u[8];
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
    }
}

// For window starts i = 0 .. count - 1 (count a multiple of 16), the eight sample pairs
// (x[i + n M], x[i + n M + 1]), n = 0..7, as eight words at pairs + 8 i. Reads x up to
// x[count + 7 M + 16].
SONETTO_AVX2 void BuildPairs(const int16_t* x, ptrdiff_t M, ptrdiff_t count, int32_t* pairs) {
    for (ptrdiff_t i = 0; i < count; i += 16) {
        // Row n's pairs i .. i + 15, in the order the 16-bit unpacks leave them: lo holds the
        // pairs 0-3 and 8-11, hi the pairs 4-7 and 12-15.
        __m256i lo[8], hi[8];
        for (int n = 0; n < 8; ++n) {
            const int16_t* row = x + n * M + i;
            const __m256i a = Load(row), b = Load(row + 1);
            lo[n] = _mm256_unpacklo_epi16(a, b);
            hi[n] = _mm256_unpackhi_epi16(a, b);
        }
        Transpose8(lo);
        Transpose8(hi);
        static constexpr int kLoAt[8] = {0, 1, 2, 3, 8, 9, 10, 11};
        for (int j = 0; j < 8; ++j) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + 8 * (i + kLoAt[j])), lo[j]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + 8 * (i + kLoAt[j] + 4)), hi[j]);
        }
    }
}

// Adds the products of tap pairs first ... last - 1 (taps 2 m and 2 m + 1) of one row to each
// channel's sums: all taps' high parts to a, these taps' low parts to b. `windows` holds the pairs
// of the row's first window start, channel c's at windows + c * channelStride.
template <size_t kChannels>
SONETTO_AVX2 inline void AccumulateTaps(const int16_t* hh, const int16_t* hl,
                                        const int32_t* windows, ptrdiff_t channelStride,
                                        ptrdiff_t first, ptrdiff_t last, __m256i* a, __m256i* b) {
#pragma GCC unroll 4
    for (ptrdiff_t m = first; m < last; ++m) {
        const __m256i h = Broadcast(hh + 2 * m), l = Broadcast(hl + 2 * m);
        for (size_t c = 0; c < kChannels; ++c) {
            const int32_t* pair = windows + static_cast<ptrdiff_t>(c) * channelStride + 16 * m;
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair));
            a[c] = _mm256_add_epi32(a[c], _mm256_madd_epi16(y, h));
            b[c] = _mm256_add_epi32(b[c], _mm256_madd_epi16(y, l));
        }
    }
}

// The first `lanes` lanes (of 8) of the span from (index, phase): output frames 0 ... lanes L - 1.
template <int Channels>
SONETTO_AVX2 void RunOneSpan(const LPolyphaseBlock& block, int32_t index, int32_t phase,
                             int32_t lanes, LSample* out, const Tables& t, int32_t* pairs,
                             LSample* staged) {
    constexpr size_t kChannels = Channels;
    const ptrdiff_t L = t.step.phases, M = t.stepFrames;
    // The window starts the run needs, rounded up for BuildPairs.
    const ptrdiff_t span = ((phase + (L - 1) * M) / L + 63 + 15) / 16 * 16;
    for (ptrdiff_t c = 0; c < Channels; ++c)
        BuildPairs(block.planes + c * static_cast<ptrdiff_t>(block.planeStride) + index, M, span,
                   pairs + c * span * 8);
    const __m256i rounding = _mm256_set1_epi64x(int64_t{1} << block.outShift);
    const __m128i shift = _mm_cvtsi32_si128(block.outShift + 1);
    int32_t at = 0;
    for (ptrdiff_t r = 0; r < L; ++r) {
        const int16_t* hh = t.High(phase);
        const int16_t* hl = t.Low(phase);
        __m256i a[kChannels], b1[kChannels], b2[kChannels];
        for (size_t c = 0; c < kChannels; ++c)
            a[c] = b1[c] = b2[c] = _mm256_setzero_si256();
        const int32_t* windows = pairs + at * 8;
        AccumulateTaps<kChannels>(hh, hl, windows, span * 8, 0, 16, a, b1);
        AccumulateTaps<kChannels>(hh, hl, windows, span * 8, 16, 32, a, b2);
        for (size_t c = 0; c < kChannels; ++c)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(staged + (r * Channels + static_cast<ptrdiff_t>(c)) * 8),
                FinishEight(a[c], b1[c], b2[c], rounding, shift));
        t.step.Advance(at, phase);
    }
    // Lane n of row r is output frame r + n L.
    for (ptrdiff_t n = 0; n < lanes; ++n)
        for (ptrdiff_t r = 0; r < L; ++r)
            for (ptrdiff_t c = 0; c < Channels; ++c)
                out[(n * L + r) * Channels + c] = staged[(r * Channels + c) * 8 + n];
}

SONETTO_AVX2 int32_t RunAvx2Stereo(const LPolyphaseBlock& block, LPolyphaseCursor& cursor,
                                   LSample* out, int32_t frames, const Tables& t) {
    const __m256i rounding = _mm256_set1_epi64x(int64_t{1} << block.outShift);
    const __m128i shift = _mm_cvtsi32_si128(block.outShift + 1);
    const int16_t* left = block.planes;
    const int16_t* right = block.planes + block.planeStride;
    int32_t index = cursor.index, phase = cursor.phase;
    int32_t made = 0;
    for (; made < frames && index < block.limit; ++made) {
        const SplitRow row = LoadRow(t.High(phase), t.Low(phase));
        const __m128i y = FinishPair(WindowSums(left + index, row), WindowSums(right + index, row),
                                     rounding, shift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * made), y);
        t.step.Advance(index, phase);
    }
    cursor.index = index;
    cursor.phase = phase;
    return made;
}

SONETTO_AVX2 int32_t RunAvx2Mono(const LPolyphaseBlock& block, LPolyphaseCursor& cursor,
                                 LSample* out, int32_t frames, const Tables& t) {
    const __m256i rounding = _mm256_set1_epi64x(int64_t{1} << block.outShift);
    const __m128i shift = _mm_cvtsi32_si128(block.outShift + 1);
    const int16_t* x = block.planes;
    int32_t index = cursor.index, phase = cursor.phase;
    int32_t made = 0;
    // Two frames at a time fill both halves of the finishing step.
    while (made < frames && index < block.limit) {
        int32_t index2 = index, phase2 = phase;
        t.step.Advance(index2, phase2);
        const bool two = made + 1 < frames && index2 < block.limit;
        const __m256i u = WindowSums(x + index, LoadRow(t.High(phase), t.Low(phase)));
        const __m256i v = two ? WindowSums(x + index2, LoadRow(t.High(phase2), t.Low(phase2))) : u;
        const __m128i y = FinishPair(u, v, rounding, shift);
        if (two) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + made), y);
            index = index2;
            phase = phase2;
            t.step.Advance(index, phase);
            made += 2;
        } else {
            out[made] = _mm_cvtsi128_si32(y);
            index = index2;
            phase = phase2;
            made += 1;
        }
    }
    cursor.index = index;
    cursor.phase = phase;
    return made;
}

bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

bool LPolyphaseKernel::HasVectorPath() {
    return CpuHasAvx2();
}

int32_t LPolyphaseKernel::Run(const LPolyphaseBlock& block, LPolyphaseCursor& cursor, LSample* out,
                              int32_t frames) const {
    if (!block.planes || block.outShift < m_minVectorShift || block.channels > 2 || !CpuHasAvx2())
        return RunReference(block, cursor, out, frames);
    const int32_t M = m_filter.Step();
    const Tables tables{m_high.data(), m_low.data(), m_filter.Stepping(), M};
    const int channels = block.channels;
    int32_t made = 0;
    // Spans while at least kMinLanes of their lanes hold wanted frames of this block: lane n's
    // last frame has its window at index + n M + last, which must lie before the limit. Every
    // span reads the planes up to index + 8 M + 94 (BuildPairs), which must lie inside them.
    // With fewer lanes the frame-by-frame path is the faster.
    constexpr int32_t kMinLanes = 3;
    const int32_t spanFrames = m_spanFrames;
    if (spanFrames > 0) {
        const int32_t L = m_filter.Phases();
        const size_t pairCount = static_cast<size_t>(channels) * static_cast<size_t>(M + 80) * 8;
        if (m_pairs.size() < pairCount)
            m_pairs.resize(pairCount);
        m_staged.resize(static_cast<size_t>(spanFrames) * static_cast<size_t>(channels));
        const int64_t planeFrames = static_cast<int64_t>(block.planeStride);
        for (;;) {
            const int64_t index = cursor.index;
            const int64_t last = (cursor.phase + int64_t{L - 1} * M) / L;
            if (index + last >= block.limit || index + 8 * int64_t{M} + 95 > planeFrames)
                break;
            const int64_t valid = (block.limit - 1 - index - last) / M + 1;
            const int32_t lanes = static_cast<int32_t>(
                std::min<int64_t>({8, valid, static_cast<int64_t>(frames - made) / L}));
            if (lanes < kMinLanes)
                break;
            LSample* to = out + static_cast<ptrdiff_t>(made) * channels;
            if (channels == 2)
                RunOneSpan<2>(block, cursor.index, cursor.phase, lanes, to, tables, m_pairs.data(),
                              m_staged.data());
            else
                RunOneSpan<1>(block, cursor.index, cursor.phase, lanes, to, tables, m_pairs.data(),
                              m_staged.data());
            cursor.index += lanes * M; // the phase is back where it was
            made += lanes * L;
        }
    }
    // The rest one frame at a time: the end of the request, and the end of the block, where the
    // spans' windows would run past it.
    LSample* rest = out + static_cast<ptrdiff_t>(made) * channels;
    made += channels == 2 ? RunAvx2Stereo(block, cursor, rest, frames - made, tables)
                          : RunAvx2Mono(block, cursor, rest, frames - made, tables);
    return made;
}

#else

bool LPolyphaseKernel::HasVectorPath() {
    return false;
}

int32_t LPolyphaseKernel::Run(const LPolyphaseBlock& block, LPolyphaseCursor& cursor, LSample* out,
                              int32_t frames) const {
    return RunReference(block, cursor, out, frames);
}

#endif

} // namespace sonetto
