#pragma once
// The peak limiter: a wrapping source that keeps a stream below a peak by lowering the gain
// smoothly through the block before a loud block, and its processor. It looks up to two blocks
// (about 57 ms) ahead; it lowers the level towards the limit but does not promise every sample
// stays under it, so writers still clamp.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream/LSoundProcessor.h"
#include "stream/LSoundSource.h"

namespace sonetto {

// The larger of the maximum and the negated minimum of `count` samples (at least 0), in 64 bits
// so that the negated minimum of the most negative sample fits.
int64_t PeakOf(const LSample* samples, size_t count);

class LSRCPeakLimit final : public LSoundSourceBase {
public:
    // The largest limit the 8.24 gain arithmetic takes; larger ones are lowered to it.
    static constexpr int32_t kMaxLimit = 0x3FFFFF;

    // Announces the limit as its peak bound, and the inner source's rate and channels. Reads the
    // first three blocks at once.
    LSRCPeakLimit(LSoundSource inner, int32_t limit);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override;
    int32_t GetEndSample() override { return m_inner->GetEndSample(); }
    // Seeks the inner source and starts afresh from there.
    void Seek(int32_t frame) override;

    // Frames per block: a 35th of a second, within 20 ... 8192.
    int32_t BlockFrames() const { return m_blockFrames; }
    // The 8.24 gain that brings a block's peak to the limit, or 1.0 when it is within it.
    int32_t BlockGain(const LSample* block) const;

private:
    void Restart();
    void Advance();
    void SetRamp();
    LSample* Block(int which) {
        return m_blocks.data() + static_cast<size_t>((m_current + which) % 3) * m_blockWords;
    }

    LSoundSource m_inner;
    int32_t m_limit;
    int32_t m_blockFrames;
    size_t m_blockWords;
    std::vector<LSample> m_blocks; // three blocks: current, next, after next (from m_current on)
    int m_current = 0;
    int32_t m_offset = 0;        // frames of the current block already delivered
    int32_t m_blockGain[4] = {}; // previous, current, next, after next
    int32_t m_gain = 0;          // 8.24
    int32_t m_step = 0;          // added to the gain after each frame
};

// Wraps a source in the limiter when its peak bound exceeds the limit; otherwise passes it on.
class LSPPeakLimit final : public LSoundProcessor {
public:
    explicit LSPPeakLimit(int32_t limit) : m_limit(limit) {}

    LSoundSource OpenSource(LSoundSource source) override;

private:
    int32_t m_limit;
};

} // namespace sonetto
