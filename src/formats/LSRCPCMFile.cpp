/*
 * Serves PCM file data as frames, with silence wherever the file has none. The constructor fixes
 * the length in whole frames, Read splits requests to fit the byte buffer, and ReadBlock reads and
 * decodes at the current position. File offsets are derived from that position, so seeking only
 * sets it.
 */
#include "formats/LSRCPCMFile.h"

#include <algorithm>

#include "formats/LPCMSampleCodec.h"

namespace sonetto {

// The frame size uses GetChannels(), not the parameter, because the base has already turned 0
// channels into 1.
LSRCPCMFileBase::LSRCPCMFileBase(LFileHandle file, int64_t dataStart, uint32_t dataBytes,
                                 int32_t sampleRate, uint8_t channels, int bytesPerSample)
    : LSoundSourceBase(sampleRate, channels, FullScale), m_file(std::move(file)),
      m_dataStart(dataStart), m_bytesPerSample(bytesPerSample),
      m_bytesPerFrame(static_cast<uint32_t>(bytesPerSample) * GetChannels()),
      m_buffer(static_cast<size_t>(kBlockFrames) * m_bytesPerFrame) {
    uint64_t bytes = dataBytes;
    if (dataBytes == 0xFFFFFFFFu) {
        const int64_t size = m_file.Size();
        bytes = size > dataStart ? static_cast<uint64_t>(size - dataStart) : 0;
    }
    // A trailing partial frame is dropped: 1003 bytes at 4 per frame give 250 frames.
    m_length = static_cast<uint32_t>(std::min<uint64_t>(bytes / m_bytesPerFrame, 0xFFFFFFFFu));
}

int32_t LSRCPCMFileBase::GetEndSample() {
    return static_cast<int32_t>(std::min<uint32_t>(m_length, INT32_MAX));
}

void LSRCPCMFileBase::Read(LSample* buffer, int32_t frames) {
    // Larger requests than the buffer are served block by block.
    while (frames > kBlockFrames) {
        ReadBlock(buffer, kBlockFrames);
        buffer += static_cast<size_t>(kBlockFrames) * GetChannels();
        frames -= kBlockFrames;
    }
    if (frames > 0)
        ReadBlock(buffer, frames);
}

// The output is lead silence, decoded frames, then trailing silence. From position -100, 300
// frames of a 150-frame file give 100 silent, 150 decoded and 50 silent.
void LSRCPCMFileBase::ReadBlock(LSample* out, int32_t frames) {
    const size_t channels = GetChannels();
    const int64_t first = m_position;
    const int64_t last = first + frames; // one past the last frame asked for
    m_position = static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX));

    // Frames before 0 are silence, and so are those at or beyond the length.
    const int64_t start = std::max<int64_t>(first, 0);
    const int64_t stop = std::min<int64_t>(last, m_length);
    // Capped at the request, since a block may end before frame 0.
    size_t lead = static_cast<size_t>(std::min<int64_t>(start - first, frames));
    std::fill_n(out, lead * channels, 0);

    size_t got = 0;
    if (stop > start) {
        const size_t wanted = static_cast<size_t>(stop - start);
        const size_t bytes = m_file.ReadAt(m_dataStart + start * m_bytesPerFrame, m_buffer.data(),
                                           wanted * m_bytesPerFrame);
        // After a short read only whole frames count; the final fill silences the rest.
        got = bytes / m_bytesPerFrame;
        DecodePCMSamples(m_bytesPerSample, m_buffer.data(), out + lead * channels, got * channels);
    }
    std::fill(out + (lead + got) * channels, out + static_cast<size_t>(frames) * channels, 0);
}

} // namespace sonetto
