#include "formats/LMP3WaveCodec.h"

#include <algorithm>

#include "formats/LMP3FrameDecoder.h"
#include "formats/MP3Header.h"

namespace sonetto {

namespace {

// Frames decoded and dropped before a seek target, enough for the reservoir (at most 511 bytes
// back) and the IMDCT overlap to be rebuilt.
constexpr size_t kWarmUpFrames = 4;

class LMP3WaveDecoder final : public LWaveDecoder {
public:
    explicit LMP3WaveDecoder(const LWaveFormat& format)
        : m_sampleRate(static_cast<int32_t>(format.samplesPerSec)),
          m_channels(static_cast<uint8_t>(format.channels)),
          m_samplesPerFrame(format.samplesPerSec >= 32000 ? 1152 : 576),
          m_byteRate(format.avgBytesPerSec) {}

    // Whole frames of the largest size, one more to confirm the last one's successor.
    size_t InputBytesFor(size_t frames) const override {
        const size_t count = frames / m_samplesPerFrame;
        return count == 0 ? 0 : (count + 1) * MP3Header::kMaxFrameBytes;
    }
    void Reset() override {
        m_decoder.Reset();
        m_restart = false;
    }
    // The first frame found after the restart point is frame round(byte / average frame size) of
    // a constant-rate stream; the output is shifted by silence (or trimmed) so that its first
    // sample lands where the reader counts it.
    void StartAt(int64_t dataOffset, int64_t frame) override {
        m_restart = m_byteRate > 0;
        m_restartOffset = dataOffset;
        m_restartFrame = frame;
    }
    int32_t GetPeakBound() const override { return kWidePeakBound; }
    size_t SeekPrerollBytes() const override { return kWarmUpFrames * MP3Header::kMaxFrameBytes; }

    LCodecResult Decode(const uint8_t* in, size_t inBytes, LSample* out, size_t outFrames,
                        bool end) override {
        LCodecResult result;
        size_t pos = 0;
        for (;;) {
            MP3Header header;
            // Bytes that do not start a frame of this stream are stepped over.
            while (pos + 4 <= inBytes && !IsOurFrame(in + pos, header))
                ++pos;
            if (pos + 4 > inBytes)
                break;
            const auto frameBytes = static_cast<size_t>(header.FrameBytes());
            if (pos + frameBytes > inBytes) {
                // A frame cut short by the end of the data ends the stream.
                if (end)
                    pos = inBytes;
                break;
            }
            // A sync pattern inside audio data is taken for a frame only when the next frame
            // follows where it ends.
            MP3Header next;
            if (pos + frameBytes + 4 <= inBytes) {
                if (!IsOurFrame(in + pos + frameBytes, next)) {
                    ++pos;
                    continue;
                }
            } else if (!end) {
                break;
            }
            const auto frames = static_cast<size_t>(header.SamplesPerFrame());
            int64_t shift = 0;
            if (m_restart)
                shift = RestartShift(static_cast<int64_t>(pos));
            if (result.made + frames + static_cast<size_t>(std::max<int64_t>(shift, 0)) > outFrames)
                break;
            m_restart = false;
            if (shift > 0) {
                std::fill_n(out + result.made * m_channels, static_cast<size_t>(shift) * m_channels,
                            0);
                result.made += static_cast<size_t>(shift);
            }
            LSample* to = out + result.made * m_channels;
            // A frame whose reservoir data was lost (right after a seek) still takes its time.
            if (!m_decoder.DecodeFrame(in + pos, static_cast<int32_t>(frameBytes), to))
                std::fill_n(to, frames * m_channels, 0);
            size_t kept = frames;
            if (shift < 0) {
                // The frame begins before the reader's count: drop its first samples.
                const size_t drop = std::min(static_cast<size_t>(-shift), frames);
                std::copy(to + drop * m_channels, to + frames * m_channels, to);
                kept -= drop;
            }
            result.made += kept;
            pos += frameBytes;
        }
        result.bytesUsed = pos;
        return result;
    }

private:
    // Frames of silence (negative: frames to drop) between the reader's count at the restart point
    // and the frame that starts `pos` bytes after it.
    int64_t RestartShift(int64_t pos) const {
        const auto spf = static_cast<int64_t>(m_samplesPerFrame);
        const int64_t byteOffset = m_restartOffset + pos;
        // frame index = byteOffset * rate / (byteRate * spf), rounded to the nearest frame.
        const int64_t denominator = int64_t{m_byteRate} * spf;
        const int64_t index = (2 * byteOffset * m_sampleRate + denominator) / (2 * denominator);
        const int64_t shift = index * spf - m_restartFrame;
        // Far off means the header's byte rate is not the stream's: nothing to line up with.
        return shift > 8 * spf || shift < -spf ? 0 : shift;
    }

    bool IsOurFrame(const uint8_t* bytes, MP3Header& header) const {
        return header.Decode(bytes) && header.SampleRate() == m_sampleRate &&
               header.Channels() == m_channels;
    }

    int32_t m_sampleRate;
    uint8_t m_channels;
    size_t m_samplesPerFrame;
    uint32_t m_byteRate;
    bool m_restart = false;
    int64_t m_restartOffset = 0;
    int64_t m_restartFrame = 0;
    LMP3FrameDecoder m_decoder;
};

} // namespace

std::unique_ptr<LWaveDecoder> LMP3WaveCodec::OpenDecoder(const LWaveFormat& format) {
    if (format.channels < 1 || format.channels > 2)
        return nullptr;
    switch (format.samplesPerSec) {
    case 8000:
    case 11025:
    case 12000:
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000:
        return std::make_unique<LMP3WaveDecoder>(format);
    default:
        return nullptr;
    }
}

} // namespace sonetto
