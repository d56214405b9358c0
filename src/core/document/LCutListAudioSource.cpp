/*
 * Turns a document's segment list into one continuous run of samples. Read works through the
 * current segment and, when its frames are used up, has EnterSegment set up the next one; Seek
 * finds the segment that holds a frame and enters it part way. The three share m_left, m_next and
 * m_file: m_left counts what the current segment still owes, and an open m_file means that it has
 * samples to read. A new reader has m_left and m_next at 0, so Read works without a Seek before
 * it.
 */
#include "document/LCutListAudioSource.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/LVectorClones.h"

namespace sonetto {

namespace {

SONETTO_VECTOR_CLONES
void ApplyGain(LSample* samples, size_t count, int32_t gain) {
    for (size_t i = 0; i < count; ++i)
        samples[i] = GainMultiply(samples[i], gain);
}

void FromLittleEndian(LSample* samples, size_t count) {
    if constexpr (std::endian::native == std::endian::big)
        for (size_t i = 0; i < count; ++i)
            samples[i] = static_cast<LSample>(__builtin_bswap32(static_cast<uint32_t>(samples[i])));
    else
        (void)samples, (void)count;
}

} // namespace

LCutListAudioSource::LCutListAudioSource(const LCutListAudio& document)
    : LSoundSourceBase(document.GetSampleRate(), document.GetChannels(), kWidePeakBound),
      m_segments(document.GetSegments().begin(), document.GetSegments().end()),
      m_length(document.GetEndSample()) {}

int32_t LCutListAudioSource::GetPositionSample() {
    // The 64-bit position keeps counting when reading goes on past the end, so it is limited here
    // rather than cut to 32 bits.
    return ClampToRange(m_position, INT32_MIN, INT32_MAX);
}

void LCutListAudioSource::Read(LSample* buffer, int32_t frames) {
    if (frames <= 0)
        return;
    const size_t channels = GetChannels();
    LSample* out = buffer;
    int64_t remaining = frames;
    if (m_position < 0) {
        // From position -100, a read of 256 frames gives 100 zeros and then the first 156 frames
        // of the document.
        const int64_t zeros = std::min<int64_t>(remaining, -m_position);
        std::fill_n(out, size_t(zeros) * channels, 0);
        out += size_t(zeros) * channels;
        m_position += zeros;
        remaining -= zeros;
    }
    // The position runs ahead of the data: it counts every frame asked for.
    m_position += remaining;
    while (remaining > 0) {
        // Zero when the segment is used up or has no length; the code below the if then moves to
        // the next segment.
        const int64_t take = std::min(m_left, remaining);
        if (take > 0) {
            const size_t words = size_t(take) * channels;
            if (m_file.IsOpen()) {
                const size_t bytes = words * sizeof(LSample);
                const size_t got = m_file.ReadAt(m_fileOffset, out, bytes);
                // Advances by the bytes asked for, not those got, so the offset stays in step with
                // m_left after a short read.
                m_fileOffset += static_cast<int64_t>(bytes);
                if (got < bytes) // a short cut file: the rest is silence
                    std::memset(reinterpret_cast<char*>(out) + got, 0, bytes - got);
                // Must come before the gain, which multiplies samples in host byte order.
                FromLittleEndian(out, words);
                if (m_gain != kGainUnity)
                    ApplyGain(out, words, m_gain);
            } else {
                std::fill_n(out, words, 0);
            }
            out += words;
            m_left -= take;
            remaining -= take;
            continue;
        }
        m_file.Close();
        if (m_next >= m_segments.size()) {
            // m_next stays at the end and m_left at 0, so later reads come here too until a Seek.
            std::fill_n(out, size_t(remaining) * channels, 0);
            break;
        }
        EnterSegment(m_next++, 0);
    }
}

void LCutListAudioSource::Seek(int32_t frame) {
    m_file.Close();
    m_position = frame;
    m_left = 0;
    m_next = 0;
    if (frame <= 0)
        return;
    int64_t p = frame;
    // With lengths 100 and 50, frame 120 leaves p = 20 in the second segment. A frame on a
    // boundary belongs to the later segment, and segments of length 0 are stepped over.
    while (m_next < m_segments.size() && p >= m_segments[m_next].length)
        p -= m_segments[m_next++].length;
    if (m_next < m_segments.size())
        EnterSegment(m_next++, p);
}

void LCutListAudioSource::EnterSegment(size_t index, int64_t skip) {
    const LCutSegment& segment = m_segments[index];
    // Set before the early returns below, so a segment without a readable file still lasts its
    // full length.
    m_left = segment.length - skip;
    m_gain = segment.gain;
    m_file.Close();
    if (segment.IsSilent())
        return;
    const std::string path = LAudioCutTank::Global().GetAudFilePath(segment.GetCut());
    if (path.empty() || !m_file.Open(path, LFileHandle::Mode::Read))
        return; // reads as zeros
    // The segment's offset is in frames and is widened before the product, which may pass 32 bits.
    // With stereo 4-byte samples, offset 1000 and skip 20 give byte 8160.
    m_fileOffset =
        (int64_t{segment.offset} + skip) * GetChannels() * static_cast<int64_t>(sizeof(LSample));
}

} // namespace sonetto
