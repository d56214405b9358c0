#include "formats/LSRCACMWave.h"

#include <algorithm>
#include <cstring>

#include "base/LTrace.h"

namespace sonetto {

LSRCACMWave::LSRCACMWave(LFileHandle file, const LWaveFormat& format, int64_t dataStart,
                         uint32_t dataBytes)
    : LSoundSourceBase(static_cast<int32_t>(format.samplesPerSec),
                       static_cast<uint8_t>(format.channels), FullScale),
      m_file(std::move(file)), m_decoder(LWaveCodecTable::OpenDecoder(format)),
      m_dataStart(dataStart) {
    if (!m_file.IsOpen()) {
        SetState(kSourceOpenFailed);
        return;
    }
    if (!m_decoder) {
        LTRACE("LSRCACMWave::LSRCACMWave no codec for format tag 0x%X", format.formatTag);
        // A tag whose codec is here but refuses the block has a damaged header, not a codec
        // that is missing.
        SetState(LWaveCodecTable::DecodesTag(format.formatTag) && format.channels <= 2
                     ? kSourceBadFormat
                     : kSourceCodecFailed);
        return;
    }
    // The output buffer holds a block's frames even when a block is longer than a read.
    m_framesPerBlock = static_cast<int64_t>(m_decoder->FramesPerBlock());
    m_decodedCapacity = std::max<size_t>(kBlockFrames, m_decoder->FramesPerBlock());
    const size_t inputBytes = m_decoder->InputBytesFor(m_decodedCapacity);
    if (inputBytes == 0) {
        SetState(kSourceCodecFailed);
        return;
    }
    SetPeakBound(m_decoder->GetPeakBound());
    m_byteRate = format.avgBytesPerSec ? format.avgBytesPerSec : format.samplesPerSec;
    m_blockAlign = std::max<int64_t>(format.blockAlign, 1);
    m_dataBytes = dataBytes;
    const int64_t held = std::max<int64_t>(m_file.Size() - dataStart, 0);
    if (dataBytes == 0xFFFFFFFFu) {
        m_dataBytes = held;
    } else if (m_dataBytes > held) {
        // The rest was never written: the estimates go by what is there.
        m_dataBytes = held;
        Notices().shorterThanHeader = true;
    }
    m_input.resize(inputBytes);
    m_decoded.resize(m_decodedCapacity * GetChannels());
}

// Codecs with fixed blocks count whole blocks exactly (a part block in proportion); others go by
// the byte rate, which headers often round.
int64_t LSRCACMWave::FramesOfBytes(int64_t bytes) const {
    if (m_framesPerBlock > 0)
        return bytes / m_blockAlign * m_framesPerBlock +
               bytes % m_blockAlign * m_framesPerBlock / m_blockAlign;
    const int64_t rate = GetSampleRate();
    return (bytes / m_byteRate) * rate + ((bytes % m_byteRate) * rate) / m_byteRate;
}

int64_t LSRCACMWave::BytesOfFrame(int64_t frame) const {
    if (m_framesPerBlock > 0)
        return frame / m_framesPerBlock * m_blockAlign;
    const int64_t rate = GetSampleRate();
    return (frame / rate) * m_byteRate + ((frame % rate) * m_byteRate) / rate;
}

int32_t LSRCACMWave::GetEndSample() {
    if (!IsOk())
        return 0;
    int64_t end = m_endPosition;
    if (end < 0) {
        const int64_t undecoded =
            m_dataBytes - (m_bytesRead - static_cast<int64_t>(m_inputPending));
        end = FramesOfBytes(std::max<int64_t>(undecoded, 0)) +
              static_cast<int64_t>(m_decodedFrames) + std::max(m_position, 0);
    }
    return static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
}

void LSRCACMWave::Read(LSample* buffer, int32_t frames) {
    if (frames <= 0)
        return;
    const size_t channels = GetChannels();
    const int64_t after = int64_t{m_position} + frames;
    m_position = static_cast<int32_t>(std::min<int64_t>(after, INT32_MAX));
    if (after <= 0 || !IsOk()) {
        std::fill_n(buffer, static_cast<size_t>(frames) * channels, 0);
        return;
    }
    // Frames that lie before the start are silence.
    const int64_t lead = std::max<int64_t>(frames - after, 0);
    std::fill_n(buffer, static_cast<size_t>(lead) * channels, 0);
    ReadDecoded(buffer + static_cast<size_t>(lead) * channels, frames - lead);
}

void LSRCACMWave::ReadDecoded(LSample* out, int64_t frames) {
    const size_t channels = GetChannels();
    for (;;) {
        const size_t take =
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(m_decodedFrames), frames));
        std::copy_n(m_decoded.data() + m_decodedOffset * channels, take * channels, out);
        out += take * channels;
        frames -= static_cast<int64_t>(take);
        m_decodedOffset += take;
        m_decodedFrames -= take;
        if (frames == 0)
            return;
        if (m_endPosition >= 0 || !Refill(frames)) {
            std::fill_n(out, static_cast<size_t>(frames) * channels, 0);
            return;
        }
    }
}

// Reads more of the file and decodes it; false when the end of the data has been reached (the end
// position is then known).
bool LSRCACMWave::Refill(int64_t stillWanted) {
    const size_t room = m_input.size() - m_inputPending;
    const int64_t left = std::max<int64_t>(m_dataBytes - m_bytesRead, 0);
    const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(room), left));
    const size_t got =
        m_file.ReadAt(m_dataStart + m_bytesRead, m_input.data() + m_inputPending, want);
    m_bytesRead += static_cast<int64_t>(got);
    m_inputPending += got;

    LCodecResult result = m_decoder->Decode(m_input.data(), m_inputPending, m_decoded.data(),
                                            m_decodedCapacity, false);
    size_t used = std::min(result.bytesUsed, m_inputPending);
    const bool full = m_inputPending == m_input.size();
    if (result.error || (result.made == 0 && used == 0 && full)) {
        // Step over damaged data (or data the codec will not take) a quarter of the pending bytes
        // at a time, so decoding resumes at the next block it can read.
        used += (m_inputPending - used + 3) / 4;
    } else if (result.made == 0 && !full) {
        // The file is exhausted: let the codec finish a trailing partial block.
        result = m_decoder->Decode(m_input.data(), m_inputPending, m_decoded.data(),
                                   m_decodedCapacity, true);
        // A codec that finishes without saying what it took has taken everything.
        used = result.made > 0 && result.bytesUsed > 0 ? std::min(result.bytesUsed, m_inputPending)
                                                       : m_inputPending;
        if (result.made == 0) {
            m_inputPending = 0;
            m_endPosition = std::max<int64_t>(int64_t{m_position} - stillWanted, 0);
            return false;
        }
    }
    std::memmove(m_input.data(), m_input.data() + used, m_inputPending - used);
    m_inputPending -= used;
    m_decodedOffset = 0;
    m_decodedFrames = result.made;
    return true;
}

void LSRCACMWave::Seek(int32_t frame) {
    if (!IsOk()) {
        m_position = frame;
        return;
    }
    m_decoder->Reset();
    m_inputPending = 0;
    m_decodedFrames = 0;
    m_decodedOffset = 0;
    m_endPosition = -1;
    m_bytesRead = 0;
    if (frame > 0) {
        int64_t offset = BytesOfFrame(frame);
        if (offset < m_dataBytes) {
            // Start a little early, on a block boundary, so a codec that carries state from block
            // to block has settled by the wanted frame.
            const int64_t preroll = std::max<int64_t>(
                {2 * m_blockAlign, 256, static_cast<int64_t>(m_decoder->SeekPrerollBytes())});
            offset = std::max<int64_t>(offset - preroll, 0);
            offset -= offset % m_blockAlign;
            m_bytesRead = offset;
            m_position = static_cast<int32_t>(FramesOfBytes(offset));
            m_decoder->StartAt(offset, m_position);
            if (m_scratch.empty())
                m_scratch.resize(static_cast<size_t>(kBlockFrames) * GetChannels());
            // Once the data has ended (a header may claim far more than the file holds), the
            // rest up to the frame is silence: there is nothing left to decode on the way.
            while (m_position < frame && m_endPosition < 0)
                Read(m_scratch.data(), std::min(frame - m_position, kBlockFrames));
        } else {
            m_bytesRead = m_dataBytes;
            m_endPosition = FramesOfBytes(m_dataBytes);
        }
    }
    m_position = frame;
}

} // namespace sonetto
