#pragma once
// The sink that feeds an outside encoder: 16-bit little-endian PCM written to the encoder's
// standard input. The pipe itself (starting the program, writing, ending it) is LPipeWriter, which
// the platform layer implements (LPipeOut); this side only turns frames into bytes and tells a
// failed pipe from a good one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "stream/LSoundSinkBase.h"

namespace sonetto {

class LPipeWriter {
public:
    virtual ~LPipeWriter() = default;
    // Writes all the bytes; false when the reader has gone or the write failed.
    virtual bool Write(const void* bytes, size_t count) = 0;
    // Ends the input and waits for the reader to finish; true only when it ended by itself with
    // success. A second call returns what the first did.
    virtual bool Close() = 0;
};

class LPipe16Sink final : public LSoundSinkBase {
public:
    // Unusable (state bit 0) without a pipe, or with 0 channels (taken as 1).
    LPipe16Sink(std::unique_ptr<LPipeWriter> pipe, int32_t sampleRate, uint8_t channels);
    ~LPipe16Sink() override { Close(); }

    // Each sample as (x + 8) >> 4, limited to 16 bits, in one write per block of 8192 frames.
    // After a failed write (the encoder has gone) nothing more is sent and the state says so.
    void Write(const LSample* buffer, int32_t frames) override;
    // Ends the encoder's input and waits for it; an encoder that fails marks a failed write.
    void Close() override;

    int64_t GetFrameCount() const { return m_frames; }

    // One sample in the 16-bit form sent.
    static int16_t To16(LSample x);

private:
    std::unique_ptr<LPipeWriter> m_pipe;
    std::vector<uint8_t> m_buffer;
    int64_t m_frames = 0;
    bool m_closed = false;
};

} // namespace sonetto
