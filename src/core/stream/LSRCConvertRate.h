#pragma once
// Sample-rate conversion on the reading side: a polyphase windowed-sinc interpolator in integer
// arithmetic wrapping one source, and the processor that builds the stages for a rate change.

#include <cstdint>
#include <vector>

#include "stream/LPolyphaseFilter.h"
#include "stream/LPolyphaseKernel.h"
#include "stream/LSoundProcessor.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LSRCConvertRate final : public LSoundSourceBase {
public:
    static constexpr int32_t kHistoryFrames = LPolyphaseFilter::kSourceTaps; // 63
    static constexpr int32_t kCentreTap = kHistoryFrames / 2;                // 31

    // Converts `inner` to `sampleRate` (<= 0 becomes 44100 with state 3). Output frame 0 lies on
    // the inner source's current frame; frames before it count as silence. The peak bound doubles
    // (when that still fits 0x200000) to leave room for the filter's overshoot.
    LSRCConvertRate(LSoundSource inner, int32_t sampleRate, bool preStage);

    void Read(LSample* buffer, int32_t frames) override;
    // The length is the source's duration at the new rate, to the nearest frame: for a chain of
    // stages it is taken from the source below the first stage, so the stages' roundings do not
    // add up. The position counts the frames read since the start or since the frame last
    // sought.
    int32_t GetPositionSample() override;
    int32_t GetEndSample() override;
    // Any frame, negative ones included; the samples from there are exactly those a read from the
    // start would give.
    void Seek(int32_t frame) override;

    const LPolyphaseFilter& Filter() const { return m_filter; }
    const LSoundSource& Inner() const { return m_inner; }
    // The source below the chain of rate stages this one ends.
    LSoundSourceBase* Origin() const { return m_origin; }

private:
    void Refill();
    // Computes the next run of output frames into m_out.
    void Produce();
    // Divides the buffer by the smallest power of two that brings it within 16 bits, rounding,
    // and makes the 16-bit planes the vector path reads.
    void ScaleBlock();

    LSoundSource m_inner;
    // The source below the chain of rate stages this one ends (the inner source itself when that
    // is no rate stage); the chain's handles keep it alive.
    LSoundSourceBase* m_origin = nullptr;
    LPolyphaseFilter m_filter;
    LPolyphaseKernel m_kernel;
    LPolyphaseCursor m_cursor;
    std::vector<LSample> m_buffer; // (63 + 8192) frames, the first 63 the previous block's tail
    // The buffer per channel, as 16 bits, each plane followed by the kernel's padding (zeros).
    std::vector<int16_t> m_planes;
    static constexpr size_t PlaneStride() {
        return static_cast<size_t>(kHistoryFrames) + kBlockFrames + LPolyphaseKernel::kPlanePadding;
    }
    bool m_planesValid = false;
    // Output frames made ahead of the reads, so the kernel works on long runs whatever size the
    // reads have: m_out holds m_outFrames frames, of which the first m_outTaken are delivered.
    std::vector<LSample> m_out;
    int32_t m_outCapacity = 0;
    int32_t m_outFrames = 0;
    int32_t m_outTaken = 0;
    int m_blockShift = 0;
    int64_t m_position = 0;
};

// Changes a source's rate: one stage, or for a large down-sampling a pre-stage to twice the target
// rate followed by a stage to the target (with halving stages in front when even the pre-stage's
// band would vanish). Failed sources and sources already at the rate pass unchanged.
class LSPConvertRate final : public LSoundProcessor {
public:
    explicit LSPConvertRate(int32_t sampleRate) : m_sampleRate(sampleRate) {}

    LSoundSource OpenSource(LSoundSource source) override;

private:
    int32_t m_sampleRate;
};

} // namespace sonetto
