#pragma once
// Builds the peak summary of a cut (".grf") while the cut is written. Block k covers frames
// 256 k ... 256 k + 255; its record holds, per channel in channel order, the positive peak (the
// largest sample, not below 0) and the negative peak (the magnitude of the smallest sample, not
// below 0), each shifted right by 11 and limited to 255: one unit is 2048 in the internal scale,
// so full scale maps to 255. The last block may be partial and still has a full record.

#include <cstdint>
#include <vector>

#include "stream/LSampleFormat.h"

namespace sonetto {

class LCutPeakBuilder {
public:
    static constexpr int32_t kBlockFrames = 256;

    explicit LCutPeakBuilder(uint8_t channels);

    // Bytes of one record.
    size_t RecordBytes() const { return size_t{m_channels} * 2; }
    // Byte offset of the record of the block that holds `frame`.
    int64_t RecordOffset(int64_t frame) const {
        return (frame / kBlockFrames) * static_cast<int64_t>(RecordBytes());
    }

    // Gathers frames; appends the record of every block they complete to `records`.
    void Add(const LSample* frames, int32_t count, std::vector<uint8_t>& records);
    // Appends the record of a partly gathered block, if there is one, and starts a new block.
    void FinishBlock(std::vector<uint8_t>& records);
    // Starts the block that holds `frame` afresh, as gathered up to `frame` with nothing seen.
    void Restart(int64_t frame);
    // Frames gathered in the current block (0 ... 255).
    int32_t Gathered() const { return m_gathered; }

    // One peak byte from a running maximum (or a negated minimum).
    static uint8_t PeakByte(int64_t value) {
        if (value <= 0)
            return 0;
        const int64_t shifted = value >> 11;
        return static_cast<uint8_t>(shifted > 255 ? 255 : shifted);
    }

private:
    void EmitRecord(std::vector<uint8_t>& records);

    uint8_t m_channels;
    int32_t m_gathered = 0;
    std::vector<LSample> m_max; // per channel, starting at 0
    std::vector<LSample> m_min;
};

} // namespace sonetto
