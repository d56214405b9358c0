/*
 * Collects encoded PCM frames in memory and writes them in large pieces behind a fixed-size WAV
 * header. Write encodes samples into m_pending, Flush moves those bytes to the file, and Close
 * flushes before it rewrites the header with real sizes. Between calls the sink's position equals
 * m_fileFrames plus the frames pending, and Flush and Seek both keep that sum true. Failures are
 * recorded as state bits, not returned.
 */
#include "formats/LSNKPCMFile.h"

#include <algorithm>

#include "base/LTrace.h"
#include "formats/LPCMSampleCodec.h"
#include "formats/LWavFileHeader.h"
#include "formats/LWaveFormat.h"

namespace sonetto {

namespace {
constexpr size_t kPendingBytes = 256 * 1024;
}

// The buffer holds at least one block of kBlockFrames frames, however wide a frame is. Its size
// depends on m_bytesPerFrame, so that member has to stay declared before m_pending.
LSNKPCMFileBase::LSNKPCMFileBase(const std::string& path, int32_t sampleRate, int32_t startFrame,
                                 int bytesPerSample, uint8_t channels)
    : LSoundSinkBase(sampleRate, channels), m_bytesPerSample(bytesPerSample),
      m_bytesPerFrame(static_cast<uint32_t>(bytesPerSample) * GetChannels()),
      m_pending(std::max(kPendingBytes, size_t{kBlockFrames} * m_bytesPerFrame)) {
    if (!m_file.Open(path, LFileHandle::Mode::ReadWrite)) {
        LTRACE("LSNKPCMFileBase::LSNKPCMFileBase cannot open %s", path.c_str());
        AddState(kSinkUnusable);
        return;
    }
    // Written before the size is measured below, so a new file already has its header when the
    // frames it holds are counted.
    WriteHeader(LWavFileHeader::kUnknownSize, LWavFileHeader::kUnknownSize);
    int64_t frames = std::max(startFrame, 0);
    if (frames > 0) {
        const int64_t size = m_file.Size();
        // Only whole frames count. A 16-bit stereo file of 1046 bytes holds (1046 - 46) / 4 = 250
        // frames, so a startFrame of 300 resumes at 250.
        const int64_t held = size > kHeaderBytes ? (size - kHeaderBytes) / m_bytesPerFrame : 0;
        frames = std::min(frames, held);
    }
    m_fileFrames = static_cast<int32_t>(frames);
    SetPosition(m_fileFrames);
    // Drops whatever followed the resume point, including a part frame or an old pad byte; with
    // startFrame 0 all earlier data goes.
    if (!m_file.Truncate(FrameOffset(frames)))
        AddState(kSinkUnusable);
}

void LSNKPCMFileBase::Close() {
    if (!m_file.IsOpen())
        return;
    Flush();
    // GetPosition also counts pending frames, so it matches the file's contents only after the
    // flush above. The product is 64-bit because long recordings can pass 4 GB.
    const uint64_t dataBytes = uint64_t(GetPosition()) * m_bytesPerFrame;
    // An odd data chunk gets its pad byte, so chunks appended later stay on even offsets.
    if (dataBytes % 2) {
        const uint8_t pad = 0;
        if (!m_file.WriteAt(FrameOffset(GetPosition()), &pad, 1))
            AddState(kSinkWriteFailed);
    }
    // The RIFF size leaves out its own 8-byte chunk header but counts the pad byte, which the data
    // size does not. For 101 mono 8-bit frames the data size is 101 and the RIFF size 38 + 101 + 1
    // = 140. Sizes too big for the field are written as unknown instead of wrapping.
    const uint64_t riffBytes = kHeaderBytes - 8 + dataBytes + dataBytes % 2;
    WriteHeader(static_cast<uint32_t>(std::min<uint64_t>(dataBytes, LWavFileHeader::kUnknownSize)),
                static_cast<uint32_t>(std::min<uint64_t>(riffBytes, LWavFileHeader::kUnknownSize)));
    m_file.Close();
}

void LSNKPCMFileBase::WriteHeader(uint32_t dataBytes, uint32_t riffBytes) {
    const LWaveFormat format =
        LWaveFormat::Pcm(static_cast<uint32_t>(GetSampleRate()), GetChannels(),
                         static_cast<uint16_t>(8 * m_bytesPerSample));
    const std::vector<uint8_t> header = LWavFileHeader::Build(format, dataBytes, riffBytes);
    if (!m_file.WriteAt(0, header.data(), header.size()))
        AddState(kSinkWriteFailed);
}

void LSNKPCMFileBase::Flush() {
    if (m_pendingBytes == 0)
        return;
    if (!m_file.WriteAt(FrameOffset(m_fileFrames), m_pending.data(), m_pendingBytes)) {
        LTRACE("LSNKPCMFileBase::Flush write failed");
        AddState(kSinkWriteFailed);
    }
    // The count moves on even when the write failed, so later frames still land at their own
    // offsets and the position stays in step.
    m_fileFrames += static_cast<int32_t>(m_pendingBytes / m_bytesPerFrame);
    m_pendingBytes = 0;
}

void LSNKPCMFileBase::Write(const LSample* buffer, int32_t frames) {
    if (!IsUsable() || !m_file.IsOpen() || frames <= 0)
        return;
    const size_t channels = GetChannels();
    while (frames > 0) {
        size_t room = (m_pending.size() - m_pendingBytes) / m_bytesPerFrame;
        // Less than one frame of space is left, perhaps a few bytes: 262144 bytes hold 43690
        // frames of 6 bytes with 4 left over. Flushing empties the buffer, so the loop can go on.
        if (room == 0) {
            Flush();
            room = m_pending.size() / m_bytesPerFrame;
        }
        const int32_t block = static_cast<int32_t>(std::min<size_t>(room, size_t(frames)));
        EncodePCMSamples(m_bytesPerSample, buffer, m_pending.data() + m_pendingBytes,
                         static_cast<size_t>(block) * channels);
        m_pendingBytes += static_cast<size_t>(block) * m_bytesPerFrame;
        SetPosition(GetPosition() + block);
        buffer += static_cast<size_t>(block) * channels;
        frames -= block;
    }
}

void LSNKPCMFileBase::Seek(int32_t frame) {
    frame = std::max(frame, 0);
    if (!IsUsable() || !m_file.IsOpen() || frame > GetPosition())
        return;
    // Frames before the cut may still be in memory only. With 1000 frames in the file and 500
    // pending, a seek to 1200 first brings the file to 1500 frames, then cuts it to 1200.
    Flush();
    SetPosition(frame);
    m_fileFrames = frame;
    if (!m_file.Truncate(FrameOffset(frame)))
        AddState(kSinkWriteFailed);
}

} // namespace sonetto
