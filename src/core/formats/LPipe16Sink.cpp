/*
 * Converts framework samples to 16-bit little-endian bytes in one reused buffer and hands them to
 * an LPipeWriter block by block. The pipe is closed once, by Close or through the destructor. A
 * failed write or close is kept in the sink's state, and Write stops sending once it is set.
 */
#include "formats/LPipe16Sink.h"

#include <algorithm>

#include "base/LTrace.h"

namespace sonetto {

LPipe16Sink::LPipe16Sink(std::unique_ptr<LPipeWriter> pipe, int32_t sampleRate, uint8_t channels)
    : LSoundSinkBase(sampleRate, channels), m_pipe(std::move(pipe)) {
    if (!m_pipe) {
        LTRACE("LPipe16Sink::LPipe16Sink no pipe");
        AddState(kSinkUnusable);
        return;
    }
    m_buffer.resize(size_t{kBlockFrames} * GetChannels() * 2);
}

int16_t LPipe16Sink::To16(LSample x) {
    // Adding 8 rounds to the nearest step of 16: 7 gives 0, 8 gives 1. The clamp matters at the
    // top, where 524287 rounds to 32768 and is limited to 32767.
    return static_cast<int16_t>(ClampToRange((int64_t{x} + 8) >> 4, INT16_MIN, INT16_MAX));
}

void LPipe16Sink::Write(const LSample* buffer, int32_t frames) {
    if (!IsUsable() || m_closed || frames <= 0)
        return;
    // Counted before the failure check, so the count and position tell what was offered, not what
    // the pipe took.
    m_frames += frames;
    SetPosition(GetPosition() + frames);
    if (GetState() & kSinkWriteFailed)
        return;
    const size_t channels = GetChannels();
    while (frames > 0) {
        const int32_t block = std::min(frames, kBlockFrames);
        const size_t samples = static_cast<size_t>(block) * channels;
        uint8_t* out = m_buffer.data();
        for (size_t i = 0; i < samples; ++i) {
            const auto v = static_cast<uint16_t>(To16(buffer[i]));
            out[2 * i] = static_cast<uint8_t>(v & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        if (!m_pipe->Write(out, samples * 2)) {
            LTRACE("LPipe16Sink::Write the encoder does not take its input");
            AddState(kSinkWriteFailed);
            return;
        }
        buffer += samples;
        frames -= block;
    }
}

void LPipe16Sink::Close() {
    if (m_closed || !m_pipe)
        return;
    m_closed = true;
    if (!m_pipe->Close()) {
        LTRACE("LPipe16Sink::Close the encoder failed");
        AddState(kSinkWriteFailed);
    }
}

} // namespace sonetto
