/*
 * Reads and writes fixed-size samples in a region of a file, with the conversion chosen from a
 * table of codecs. The source turns its frame position into a byte offset, reads a block into its
 * buffer and converts it, filling whatever the file does not supply with silence. The sink does
 * the reverse and derives its write offset from the current position plus the header size. Both go
 * through a virtual Convert, which the final classes forward to the codec's function.
 */
#include "formats/LRawFileData.h"

#include <algorithm>

#include "base/LTrace.h"
#include "formats/LG711.h"
#include "formats/LPCMSampleCodec.h"

namespace sonetto {

namespace {

void DecodeMuLaw(const uint8_t* in, LSample* out, size_t count) {
    LG711::MuLawExpand(in, out, count);
}
void EncodeMuLaw(const LSample* in, uint8_t* out, size_t count) {
    LG711::MuLawCompress(in, out, count);
}
void DecodeALaw(const uint8_t* in, LSample* out, size_t count) {
    LG711::ALawExpand(in, out, count);
}
void EncodeALaw(const LSample* in, uint8_t* out, size_t count) {
    LG711::ALawCompress(in, out, count);
}
void DecodePcm16LE(const uint8_t* in, LSample* out, size_t count) {
    DecodePCMSamples(2, in, out, count);
}
void EncodePcm16LE(const LSample* in, uint8_t* out, size_t count) {
    EncodePCMSamples(2, in, out, count);
}
void DecodePcm8Unsigned(const uint8_t* in, LSample* out, size_t count) {
    DecodePCMSamples(1, in, out, count);
}
void EncodePcm8Unsigned(const LSample* in, uint8_t* out, size_t count) {
    EncodePCMSamples(1, in, out, count);
}
// Signed bytes are the unsigned form with the top bit flipped.
void DecodePcm8Signed(const uint8_t* in, LSample* out, size_t count) {
    // The signed byte supplies the sign, and 4096 scales it to framework range: 0x80 is -128 and
    // gives -524288, 0x7F gives 520192.
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int8_t>(in[i]) * 4096;
}
void EncodePcm8Signed(const LSample* in, uint8_t* out, size_t count) {
    EncodePCMSamples(1, in, out, count);
    // Encoding as unsigned first reuses its rounding and saturation. Flipping the top bit then
    // moves the midpoint, so silence goes from 0x80 to 0x00 and the loudest value from 0xFF to
    // 0x7F.
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(out[i] ^ 0x80);
}
void DecodePcm16BE(const uint8_t* in, LSample* out, size_t count) {
    // The cast to 16 bits restores the sign before scaling: the bytes 0x80 0x00 become -32768 and
    // then -524288.
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>((in[2 * i] << 8) | in[2 * i + 1]) * 16;
}
void EncodePcm16BE(const LSample* in, uint8_t* out, size_t count) {
    EncodePCMSamples(2, in, out, count);
    for (size_t i = 0; i < count; ++i)
        std::swap(out[2 * i], out[2 * i + 1]);
}

// Writers saturate like the WAV writers, so a sample beyond full scale is written as the loudest
// value the width holds instead of wrapping round to the other sign.
constexpr LRawSampleCodec kCodecs[] = {
    {1, LG711::kPeakBound, DecodeMuLaw, EncodeMuLaw},
    {1, LG711::kPeakBound, DecodeALaw, EncodeALaw},
    {2, FullScale, DecodePcm16LE, EncodePcm16LE},
    {1, FullScale, DecodePcm8Unsigned, EncodePcm8Unsigned},
    {1, FullScale, DecodePcm8Signed, EncodePcm8Signed},
    {2, FullScale, DecodePcm16BE, EncodePcm16BE},
};

} // namespace

const LRawSampleCodec* LRawSampleCodec::Find(uint8_t codec) {
    if (codec < kRawMuLaw || codec >= kRawCodecCount)
        return nullptr;
    // The table has no row for codec 0, so codec 3 is found in row 2. Its rows must stay in the
    // order of LRawCodec.
    return &kCodecs[codec - kRawMuLaw];
}

// ---- source ----

LRawFileDataSoundSourceBase::LRawFileDataSoundSourceBase(LFileHandle file, int64_t dataStart,
                                                         int64_t lengthFrames, int32_t sampleRate,
                                                         uint8_t channels, size_t bytesPerSample,
                                                         int32_t peakBound)
    : LSoundSourceBase(sampleRate, channels, peakBound), m_file(std::move(file)),
      m_dataStart(dataStart), m_bytesPerFrame(static_cast<int64_t>(bytesPerSample) * GetChannels()),
      m_length(lengthFrames) {
    // Later code divides by the frame size, so it must not stay 0.
    if (m_bytesPerFrame == 0) {
        SetState(kSourceBadFormat);
        m_bytesPerFrame = 2;
    }
    if (!m_file.IsOpen())
        SetState(kSourceOpenFailed);
    m_buffer.resize(static_cast<size_t>(kBlockFrames * m_bytesPerFrame));
}

// An open-ended length is worked out anew on each call. The division drops an incomplete last
// frame: 10 data bytes at 4 bytes per frame count as 2 frames.
int64_t LRawFileDataSoundSourceBase::Length() const {
    if (m_length != kToEndOfFile)
        return m_length;
    const int64_t size = m_file.Size();
    return size > m_dataStart ? (size - m_dataStart) / m_bytesPerFrame : 0;
}

int32_t LRawFileDataSoundSourceBase::GetEndSample() {
    return static_cast<int32_t>(std::min<int64_t>(Length(), INT32_MAX));
}

void LRawFileDataSoundSourceBase::Read(LSample* buffer, int32_t frames) {
    // Larger requests than the buffer are served block by block.
    while (frames > kBlockFrames) {
        ReadBlock(buffer, kBlockFrames);
        buffer += static_cast<size_t>(kBlockFrames) * GetChannels();
        frames -= kBlockFrames;
    }
    if (frames > 0)
        ReadBlock(buffer, frames);
}

// Splits the request into leading silence, file data and trailing silence. At position -3 with 10
// frames wanted and a length of 5, lead is 3, frames 0 to 4 are read, and the last 2 frames are
// zeroed. The position advances by the full request whatever the file delivers.
void LRawFileDataSoundSourceBase::ReadBlock(LSample* out, int32_t frames) {
    const size_t channels = GetChannels();
    // Held in 64 bits so that adding the frame count near INT32_MAX cannot overflow; the stored
    // position saturates instead.
    const int64_t first = m_position;
    const int64_t last = first + frames; // one past the last frame asked for
    m_position = static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX));

    // Frames before 0 are silence, and so are those at or beyond the length.
    const int64_t start = std::max<int64_t>(first, 0);
    const int64_t stop = std::min<int64_t>(last, m_file.IsOpen() ? Length() : 0);
    // Limited to the request, because a block may lie wholly before frame 0: from -100 with 10
    // frames, the distance is 100 but only 10 frames may be filled.
    const size_t lead = static_cast<size_t>(std::min<int64_t>(start - first, frames));
    std::fill_n(out, lead * channels, 0);

    size_t got = 0;
    if (stop > start) {
        const size_t wanted = static_cast<size_t>(stop - start);
        const size_t bytes = m_file.ReadAt(m_dataStart + start * m_bytesPerFrame, m_buffer.data(),
                                           wanted * static_cast<size_t>(m_bytesPerFrame));
        // A short read may end inside a frame; only whole frames are converted, and the fill below
        // covers the rest.
        got = bytes / static_cast<size_t>(m_bytesPerFrame);
        Convert(m_buffer.data(), out + lead * channels, got * channels);
    }
    std::fill(out + (lead + got) * channels, out + static_cast<size_t>(frames) * channels, 0);
}

// ---- sink ----

LRawFileDataSoundSinkBase::LRawFileDataSoundSinkBase(const std::string& path, int32_t sampleRate,
                                                     uint8_t channels, size_t bytesPerSample,
                                                     HeaderWriter header)
    : LSoundSinkBase(sampleRate, channels),
      m_bytesPerFrame(static_cast<int64_t>(bytesPerSample) * GetChannels()),
      m_header(std::move(header)), m_buffer(static_cast<size_t>(kBlockFrames * m_bytesPerFrame)) {
    if (!m_file.Open(path, LFileHandle::Mode::CreateAlways)) {
        LTRACE("LRawFileDataSoundSinkBase::LRawFileDataSoundSinkBase cannot create %s",
               path.c_str());
        AddState(kSinkUnusable);
        return;
    }
    // Runs while the derived class is not yet constructed, so a header writer must not call Write,
    // which would reach the pure virtual Convert. The size returned here fixes where the data
    // starts.
    if (m_header)
        m_headerBytes = static_cast<int64_t>(m_header(*this, false));
}

void LRawFileDataSoundSinkBase::Close() {
    if (!m_file.IsOpen())
        return;
    // The returned size is ignored this time, so the final header must be as long as the first or
    // it would overlap the data or leave a gap.
    if (m_header)
        m_header(*this, true);
    m_file.Close();
}

bool LRawFileDataSoundSinkBase::WriteHeaderBytes(const std::vector<uint8_t>& bytes) {
    if (m_file.WriteAt(0, bytes.data(), bytes.size()))
        return true;
    AddState(kSinkWriteFailed);
    return false;
}

void LRawFileDataSoundSinkBase::Write(const LSample* buffer, int32_t frames) {
    if (!IsUsable() || !m_file.IsOpen() || frames <= 0)
        return;
    const size_t channels = GetChannels();
    while (frames > 0) {
        const int32_t block = std::min(frames, kBlockFrames);
        Convert(buffer, m_buffer.data(), static_cast<size_t>(block) * channels);
        // The offset follows from the position, so the position is advanced only after the write.
        // It advances after a failure too, which keeps later blocks at their own offsets.
        if (!m_file.WriteAt(m_headerBytes + DataBytes(), m_buffer.data(),
                            static_cast<size_t>(block * m_bytesPerFrame)))
            AddState(kSinkWriteFailed);
        SetPosition(GetPosition() + block);
        buffer += static_cast<size_t>(block) * channels;
        frames -= block;
    }
}

void LRawFileDataSoundSinkBase::Seek(int32_t frame) {
    frame = std::max(frame, 0);
    if (!IsUsable() || !m_file.IsOpen() || frame > GetPosition())
        return;
    // The position must be set first, since DataBytes is computed from it: at 4 bytes per frame,
    // seeking to frame 100 cuts the file 400 bytes after the header.
    SetPosition(frame);
    if (!m_file.Truncate(m_headerBytes + DataBytes()))
        AddState(kSinkWriteFailed);
}

} // namespace sonetto
