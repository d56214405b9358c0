/*
 * Streams headerless GSM frames between a file and 160-sample blocks, since the codec can only
 * work on whole frames. The source decodes frames in file order and keeps the unread tail of the
 * last one, so reads of any length join up. Its sample position, next frame and buffer index must
 * move together, which Read and Seek see to. The sink mirrors this: it gathers samples until a
 * frame is full, and Close pads and writes what is left.
 */
#include "formats/LGSMFile.h"

#include <algorithm>

#include "base/LTrace.h"

namespace sonetto {

namespace {
constexpr size_t kSamples = LGSMFrame::kFrameSamples;
constexpr size_t kBytes = LGSMFrame::kFrameBytes;
} // namespace

LGSMFileSource::LGSMFileSource(const std::string& path)
    : LSoundSourceBase(8000, 1, kPeakBound), m_bytes((kBlockFrames / kSamples + 1) * kBytes) {
    // After a failed open the frame count stays 0, so the end sample is 0 and reads give silence.
    if (!m_file.Open(path, LFileHandle::Mode::Read)) {
        LTRACE("LGSMFileSource::LGSMFileSource cannot open %s", path.c_str());
        SetState(kSourceOpenFailed);
        return;
    }
    // Lengths beyond a 32-bit sample count are cut there.
    m_frames = std::min<int64_t>(std::max<int64_t>(m_file.Size(), 0) / static_cast<int64_t>(kBytes),
                                 INT32_MAX / static_cast<int64_t>(kSamples));
}

bool LGSMFileSource::DecodeFrame(int64_t frame, LSample* out) {
    uint8_t bytes[kBytes];
    // A short read leaves the decoder's state and the output as they were.
    if (m_file.ReadAt(frame * static_cast<int64_t>(kBytes), bytes, kBytes) < kBytes)
        return false;
    m_decoder.DecodeNormal(bytes, out);
    return true;
}

void LGSMFileSource::Read(LSample* buffer, int32_t frames) {
    if (frames <= 0)
        return;
    const int64_t first = m_position;
    const int64_t last = first + frames;
    // The position advances by the full request even when part of it is silence, and stops at the
    // 32-bit limit.
    m_position = static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX));
    // Clearing first lets every early exit below leave silence in the part not decoded.
    std::fill_n(buffer, frames, 0);
    int64_t p = std::max<int64_t>(first, 0);
    const int64_t stop = std::min<int64_t>(last, GetEndSample());
    while (p < stop) {
        LSample* out = buffer + (p - first);
        // Samples left from an earlier frame go out first. After Seek(200), a read of 300 takes
        // 120 from the buffer, decodes one whole frame directly, then buffers another and takes 20
        // of it.
        if (m_decodedIndex < kSamples) {
            const size_t take = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(kSamples - m_decodedIndex), stop - p));
            std::copy_n(m_decoded + m_decodedIndex, take, out);
            m_decodedIndex += take;
            p += static_cast<int64_t>(take);
            continue;
        }
        // Whole frames straight into the output, read from the file in one call.
        const int64_t whole = std::min<int64_t>((stop - p) / static_cast<int64_t>(kSamples),
                                                static_cast<int64_t>(m_bytes.size() / kBytes));
        if (whole > 0) {
            const size_t want = static_cast<size_t>(whole) * kBytes;
            const size_t got =
                m_file.ReadAt(m_nextFrame * static_cast<int64_t>(kBytes), m_bytes.data(), want);
            // Only complete frames are decoded and counted when the file yields less than asked.
            const size_t decoded = got / kBytes;
            for (size_t f = 0; f < decoded; ++f)
                m_decoder.DecodeNormal(m_bytes.data() + f * kBytes, out + f * kSamples);
            m_nextFrame += static_cast<int64_t>(decoded);
            p += static_cast<int64_t>(decoded * kSamples);
            if (got < want)
                return; // the file was cut short: the rest stays silent
            continue;
        }
        // The last part: one frame into the buffer, the rest of it kept for the next read.
        if (!DecodeFrame(m_nextFrame, m_decoded))
            return;
        ++m_nextFrame;
        m_decodedIndex = 0;
    }
}

void LGSMFileSource::Seek(int32_t frame) {
    // The decoder's filters and history belong to the old place in the file, so they are cleared
    // before any frame is decoded at the new one.
    m_decoder.Reset();
    m_decodedIndex = kSamples;
    m_position = frame;
    // A negative position is kept as it is: Read fills the samples before 0 with silence and then
    // starts at frame 0.
    if (!IsOk() || frame <= 0) {
        m_nextFrame = 0;
        return;
    }
    const int64_t index = frame / static_cast<int64_t>(kSamples);
    if (index >= m_frames) {
        m_nextFrame = m_frames;
        return;
    }
    m_nextFrame = index;
    // The target frame is decoded at once so that reading can start inside it: sample 200 lies in
    // frame 1 at index 40.
    if (DecodeFrame(index, m_decoded)) {
        ++m_nextFrame;
        m_decodedIndex = static_cast<size_t>(frame) % kSamples;
    }
}

LGSMFileSink::LGSMFileSink(const std::string& path) : LSoundSinkBase(8000, 1) {
    if (!m_file.Open(path, LFileHandle::Mode::CreateAlways)) {
        LTRACE("LGSMFileSink::LGSMFileSink cannot create %s", path.c_str());
        AddState(kSinkUnusable);
    }
}

void LGSMFileSink::Close() {
    // This check makes a second call harmless, which matters because the destructor also calls
    // Close.
    if (!m_file.IsOpen())
        return;
    if (m_pendingCount > 0) {
        // After 200 samples, the second frame holds 40 of them and 120 zeros, and the file is 66
        // bytes long.
        std::fill(m_pending + m_pendingCount, m_pending + kSamples, 0);
        WriteFrame(m_pending);
        m_pendingCount = 0;
    }
    m_file.Close();
}

void LGSMFileSink::WriteFrame(const LSample* samples) {
    uint8_t bytes[kBytes];
    m_encoder.EncodeNormal(samples, bytes);
    if (!m_file.WriteAt(m_bytes, bytes, kBytes))
        AddState(kSinkWriteFailed);
    // The offset advances even after a failed write, so later frames keep their places in the
    // file.
    m_bytes += static_cast<int64_t>(kBytes);
}

void LGSMFileSink::Write(const LSample* buffer, int32_t frames) {
    if (!IsUsable() || !m_file.IsOpen() || frames <= 0)
        return;
    SetPosition(GetPosition() + frames);
    size_t left = static_cast<size_t>(frames);
    if (m_pendingCount > 0) {
        const size_t take = std::min(left, kSamples - m_pendingCount);
        std::copy_n(buffer, take, m_pending + m_pendingCount);
        m_pendingCount += take;
        buffer += take;
        left -= take;
        // Returning here keeps the partial frame; the copy at the end writes from the start of the
        // buffer and would overwrite it.
        if (m_pendingCount < kSamples)
            return;
        WriteFrame(m_pending);
        m_pendingCount = 0;
    }
    // Whole frames are encoded straight from the caller's buffer, leaving fewer than 160 samples
    // to hold back.
    for (; left >= kSamples; left -= kSamples, buffer += kSamples)
        WriteFrame(buffer);
    std::copy_n(buffer, left, m_pending);
    m_pendingCount = left;
}

} // namespace sonetto
