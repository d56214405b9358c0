#pragma once
// The inner loop of the source-side rate converter: 63-tap polyphase dot products over one
// buffered block. Two implementations give the same samples: the reference, which follows the
// arithmetic literally on the interleaved 32-bit block, and a vector one (x86-64 with AVX2) that
// works on a 16-bit planar copy of the block with each tap split into a high and a low byte, so
// the products can use the 16-bit multiply-add units. Every partial sum of the split form is
// bounded well inside 32 bits (|high| <= 250, 0 <= low <= 255, |x| <= 32768), so it is exact in
// any order, and the halves are joined in 64 bits exactly as the reference forms its wide sums.
//
// The bound on the partial sums holds for each tap on its own (every tap lies within
// +-65536 * 0.975), so it holds for a table of any number of rows.
//
// The vector path takes long runs a span of 8 L frames at a time: after L frames the phase comes
// back and the index has moved on by M, so the frames r, r + L, ..., r + 7 L share one row of taps
// and each vector lane computes one of them, with no sums across lanes. Lane n makes the frames
// n L ... n L + L - 1, so near the end of a block or of a request a span can keep its first lanes
// and drop the rest, given planes that reach far enough past the block (kPlanePadding). The last
// frames of runs, filters with few phases and filters whose phases share rows go frame by frame.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream/LPolyphaseFilter.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

// One buffered block as the kernel reads it.
struct LPolyphaseBlock {
    const LSample* samples = nullptr; // interleaved frames, every sample within -32768 ... 32768
    const int16_t* planes = nullptr;  // per channel, the same samples as 16 bits (limit + 63
                                      // frames), or null when a sample is +32768 (which 16 bits
                                      // cannot hold)
    size_t planeStride = 0;           // samples from one channel's plane to the next: the frames
                                      // a plane holds, whatever lies past limit + 63 of them
    int channels = 1;
    int outShift = 15; // 15 - the block shift; 0 or less when the block was scaled by 15 or more
    int32_t limit = 0; // the first block frame the window may not start at
};

class LPolyphaseKernel {
public:
    static constexpr int kTaps = LPolyphaseFilter::kSourceTaps;
    static constexpr int kFirstHalf = kTaps / 2 + 1; // taps 0..31 form the first partial sum
    static constexpr int kPaddedTaps = 64;
    // Steps above this take the frame-by-frame path.
    static constexpr int32_t kMaxSpanStep = 1000;
    // Frames a block's planes should hold past limit + 63, so that spans run on to the block's
    // end (their dropped lanes read up to 8 M + 32 frames past the block).
    static constexpr int32_t kPlanePadding = 8 * kMaxSpanStep + 32;

    // `filter` must have kTaps taps and outlive the kernel.
    explicit LPolyphaseKernel(const LPolyphaseFilter& filter);

    // Computes up to `frames` output frames into `out` (interleaved) from the cursor on, moving
    // the cursor, and stops early when the cursor's index reaches the block's limit. Returns the
    // frames made. Uses the vector units when the processor has them and the block has planes.
    int32_t Run(const LPolyphaseBlock& block, LPolyphaseCursor& cursor, LSample* out,
                int32_t frames) const;
    // The same with the literal arithmetic only.
    int32_t RunReference(const LPolyphaseBlock& block, LPolyphaseCursor& cursor, LSample* out,
                         int32_t frames) const;

    // True when Run has a vector implementation on this processor.
    static bool HasVectorPath();
    // The output frames of one of the vector path's spans (8 L), or 0 when it takes none for this
    // filter. A caller that asks for whole spans at a time lets the spans do most of the work.
    int32_t SpanFrames() const { return m_spanFrames; }

    // ((s1 >> 1) + (s2 >> 1) + rounding) >> outShift, where the rounding is half of 2^outShift;
    // for a block scaled by 15 or more the halved sums are shifted left instead. Saturates.
    static LSample Finish(int64_t s1, int64_t s2, int outShift) {
        int64_t y = (s1 >> 1) + (s2 >> 1);
        if (outShift > 0)
            y = (y + (int64_t{1} << (outShift - 1))) >> outShift;
        else
            y *= int64_t{1} << -outShift;
        return ClampToRange(y, INT32_MIN, INT32_MAX);
    }

private:
    const LPolyphaseFilter& m_filter;
    // The taps split as h = 256 * high + low, per row of the filter, rows padded to 64 taps with
    // zeros.
    std::vector<int16_t> m_high;
    std::vector<int16_t> m_low;
    // The vector path forms its results without saturating; it takes blocks whose output shift is
    // at least this, for which no result can leave 32 bits.
    int m_minVectorShift = 1;
    int32_t m_spanFrames = 0;
    // Working space of the vector path: the spans' sample pairs (8 words per window start) and
    // one span's results.
    mutable std::vector<int32_t> m_pairs;
    mutable std::vector<LSample> m_staged;
};

} // namespace sonetto
