#pragma once
// The document reader: a source over a document's segments. It takes its own copy of the segment
// list when it is made, so later edits to the document (even rebuilding it through a writer while
// this reader is being pumped) do not disturb it; its length is fixed then as well.
//
// It announces the document's rate and channels and the peak bound 0x200000 (segment gains may
// raise samples beyond full scale). Positions may be negative: the frames before 0 read as zeros,
// and so does everything past the end, a silent segment and a cut whose file cannot be read. It
// opens at most one cut file at a time and reads straight into the caller's buffer; a gain is
// applied in place, and not at all when it is exactly 1.0.

#include <cstdint>
#include <vector>

#include "base/LFileHandle.h"
#include "document/LCutListAudio.h"
#include "stream/LSoundSourceBase.h"

namespace sonetto {

class LCutListAudioSource final : public LSoundSourceBase {
public:
    explicit LCutListAudioSource(const LCutListAudio& document);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override;
    int32_t GetEndSample() override { return m_length; }
    void Seek(int32_t frame) override;

private:
    // Makes segment `index` the current one, `skip` frames into it.
    void EnterSegment(size_t index, int64_t skip);

    std::vector<LCutSegment> m_segments;
    int32_t m_length = 0;
    int64_t m_position = 0;
    size_t m_next = 0;  // the segment entered next
    int64_t m_left = 0; // frames left in the current segment
    LFileHandle m_file; // the current segment's ".aud", when it has one
    int64_t m_fileOffset = 0;
    int32_t m_gain = kGainUnity;
};

} // namespace sonetto
