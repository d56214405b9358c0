#pragma once
// ".gsm" files: GSM 06.10 frames of 33 bytes (160 samples of 8 kHz mono each) with no header. A
// trailing partial frame is ignored.

#include <cstdint>
#include <string>
#include <vector>

#include "base/LFileHandle.h"
#include "formats/LGSMFrame.h"
#include "stream/LSoundSinkBase.h"
#include "stream/LSoundSourceBase.h"

namespace sonetto {

class LGSMFileSource final : public LSoundSourceBase {
public:
    static constexpr int32_t kPeakBound = 0xFFFE0;

    // State 4 when the file cannot be opened.
    explicit LGSMFileSource(const std::string& path);

    // Samples before 0 and beyond the last whole frame are silence.
    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_position; }
    int32_t GetEndSample() override { return static_cast<int32_t>(m_frames * 160); }
    // Restarts the decoder at the frame that holds the sample (the codec's memory of earlier
    // frames is not rebuilt) and continues inside it.
    void Seek(int32_t frame) override;

private:
    bool DecodeFrame(int64_t frame, LSample* out);

    LFileHandle m_file;
    LGSMFrame m_decoder;
    int64_t m_frames = 0;
    int32_t m_position = 0;
    int64_t m_nextFrame = 0; // the frame the decoder takes next
    LSample m_decoded[LGSMFrame::kFrameSamples];
    size_t m_decodedIndex = LGSMFrame::kFrameSamples; // the next unread sample; 160 = empty
    std::vector<uint8_t> m_bytes;
};

class LGSMFileSink final : public LSoundSinkBase {
public:
    // Unusable (state bit 0) when the file cannot be created.
    explicit LGSMFileSink(const std::string& path);
    // A partial last frame is completed with silence.
    ~LGSMFileSink() override { Close(); }

    void Write(const LSample* buffer, int32_t frames) override;
    void Close() override;

private:
    void WriteFrame(const LSample* samples);

    LFileHandle m_file;
    LGSMFrame m_encoder;
    int64_t m_bytes = 0;
    LSample m_pending[LGSMFrame::kFrameSamples];
    size_t m_pendingCount = 0;
};

} // namespace sonetto
