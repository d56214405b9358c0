/*
 * Writes a WAV file whose data comes from a codec's encoder. Write converts samples to 16 bits and
 * collects them in an input buffer, Encode passes them to the codec and keeps what it did not
 * take, and Append adds the output to the file. The header goes out first with placeholder sizes
 * and is rewritten by Close, once the encoder has been flushed and the data size is known.
 */
#include "formats/LSNKACMFile.h"

#include <algorithm>
#include <cstring>

#include "base/LTrace.h"
#include "formats/LWavFileHeader.h"

namespace sonetto {

namespace {
uint8_t SinkChannels(const LWaveFormat& format) {
    // The sink counts channels in 8 bits, where 256 would otherwise wrap to 0.
    return static_cast<uint8_t>(std::clamp<int>(format.channels, 1, 255));
}
} // namespace

LSNKACMFile::LSNKACMFile(const std::string& path, const LWaveFormat& format)
    : LSoundSinkBase(static_cast<int32_t>(format.samplesPerSec), SinkChannels(format)),
      m_format(format), m_encoder(LWaveCodecTable::OpenEncoder(format)) {
    // The encoder and its output size are checked before the file is created, so an unsupported
    // format does not replace an existing file.
    if (!m_encoder) {
        LTRACE("LSNKACMFile::LSNKACMFile no codec for format tag 0x%X", format.formatTag);
        AddState(kSinkUnusable);
        return;
    }
    const size_t outputBytes = m_encoder->OutputBytesFor(kBlockFrames);
    if (outputBytes == 0) {
        AddState(kSinkUnusable);
        return;
    }
    if (!m_file.Open(path, LFileHandle::Mode::CreateAlways)) {
        LTRACE("LSNKACMFile::LSNKACMFile cannot create %s", path.c_str());
        AddState(kSinkUnusable);
        return;
    }
    m_input.resize(static_cast<size_t>(kBlockFrames) * GetChannels());
    m_output.resize(outputBytes);
    // Built only for its length, which is the offset of the data. Later headers must come out
    // equally long, whatever sizes they carry.
    m_headerBytes = static_cast<int64_t>(LWavFileHeader::Build(m_format, 0, 0).size());
    WriteHeader(LWavFileHeader::kUnknownSize, LWavFileHeader::kUnknownSize);
}

void LSNKACMFile::Close() {
    if (!m_file.IsOpen())
        return;
    // The flush may still append bytes, so it comes before the padding and the sizes.
    Encode(true);
    if (m_dataBytes % 2) {
        const uint8_t pad = 0;
        if (!m_file.WriteAt(m_headerBytes + m_dataBytes, &pad, 1))
            AddState(kSinkWriteFailed);
    }
    // The RIFF size leaves out its own 8-byte header but includes the pad byte, which the data
    // size does not. A 60-byte header with 101 data bytes gives 60 - 8 + 101 + 1 = 154.
    const int64_t riff = m_headerBytes - 8 + m_dataBytes + m_dataBytes % 2;
    WriteHeader(static_cast<uint32_t>(std::min<int64_t>(m_dataBytes, 0xFFFFFFFF)),
                static_cast<uint32_t>(std::min<int64_t>(riff, 0xFFFFFFFF)));
    m_file.Close();
}

void LSNKACMFile::WriteHeader(uint32_t dataBytes, uint32_t riffBytes) {
    const std::vector<uint8_t> header = LWavFileHeader::Build(m_format, dataBytes, riffBytes);
    if (!m_file.WriteAt(0, header.data(), header.size()))
        AddState(kSinkWriteFailed);
}

void LSNKACMFile::Append(const uint8_t* bytes, size_t count) {
    if (count == 0)
        return;
    if (!m_file.WriteAt(m_headerBytes + m_dataBytes, bytes, count))
        AddState(kSinkWriteFailed);
    // Grows even after a failed write, so later output keeps its place in the file.
    m_dataBytes += static_cast<int64_t>(count);
}

// Encodes the pending frames; returns the frames the codec took.
size_t LSNKACMFile::Encode(bool end) {
    const LCodecResult result =
        m_encoder->Encode(m_input.data(), m_inputFrames, m_output.data(), m_output.size(), end);
    // The codec's count is taken as frames here, and limited to what was pending so that the
    // subtraction below cannot wrap.
    const size_t used = std::min(result.bytesUsed, m_inputFrames);
    Append(m_output.data(), std::min(result.made, m_output.size()));
    const size_t channels = GetChannels();
    // Frames not taken move to the front, ahead of the next input: if 8000 of 8192 are used, 192
    // remain. The ranges may overlap, hence memmove.
    std::memmove(m_input.data(), m_input.data() + used * channels,
                 (m_inputFrames - used) * channels * sizeof(int16_t));
    m_inputFrames -= used;
    return used;
}

void LSNKACMFile::Write(const LSample* buffer, int32_t frames) {
    if (!IsUsable() || !m_file.IsOpen() || frames <= 0)
        return;
    SetPosition(GetPosition() + frames);
    const size_t channels = GetChannels();
    size_t left = static_cast<size_t>(frames);
    while (left > 0) {
        // Takes no more than the free room behind the frames left over from the last pass.
        const size_t take = std::min(left, static_cast<size_t>(kBlockFrames) - m_inputFrames);
        int16_t* to = m_input.data() + m_inputFrames * channels;
        for (size_t i = 0; i < take * channels; ++i)
            to[i] =
                static_cast<int16_t>(ClampToRange((int64_t{buffer[i]} + 8) >> 4, -32768, 32767));
        buffer += take * channels;
        left -= take;
        m_inputFrames += take;
        // A codec that takes nothing from a full buffer would never make room: drop the rest.
        if (Encode(false) == 0 && m_inputFrames == static_cast<size_t>(kBlockFrames)) {
            LTRACE("LSNKACMFile::Write the codec consumed nothing; %zu frames dropped", left);
            AddState(kSinkWriteFailed);
            return;
        }
    }
}

} // namespace sonetto
