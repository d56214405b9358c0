#pragma once
// Codecs whose blocks are single frames: G.711 µ-law (7) and A-law (6), IEEE float (3), and
// WAVE_FORMAT_EXTENSIBLE (0xFFFE) carrying PCM or float. Decoding keeps the full precision of
// float and 24-bit data in the framework's 20-bit scale.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/LWaveCodec.h"

namespace sonetto {

class LSampleWaveDecoder final : public LWaveDecoder {
public:
    using Convert = void (*)(const uint8_t* in, LSample* out, size_t count);

    // A decoder for the format, or nothing when the block is not one it reads (a block alignment
    // that is not channels x sample size, an unknown sub-format or sample size).
    static std::unique_ptr<LWaveDecoder> Open(const LWaveFormat& format);

    LSampleWaveDecoder(size_t channels, size_t bytesPerSample, Convert convert, int32_t peakBound)
        : m_channels(channels), m_bytesPerFrame(channels * bytesPerSample), m_convert(convert),
          m_peakBound(peakBound) {}

    size_t InputBytesFor(size_t frames) const override { return frames * m_bytesPerFrame; }
    LCodecResult Decode(const uint8_t* in, size_t inBytes, LSample* out, size_t outFrames,
                        bool end) override;
    void Reset() override {}
    int32_t GetPeakBound() const override { return m_peakBound; }
    size_t FramesPerBlock() const override { return 1; }

private:
    size_t m_channels;
    size_t m_bytesPerFrame;
    Convert m_convert;
    int32_t m_peakBound;
};

// G.711 encoding of 16-bit PCM (the only frame-by-frame formats the program writes).
class LG711WaveEncoder final : public LWaveEncoder {
public:
    static std::unique_ptr<LWaveEncoder> Open(const LWaveFormat& format);

    LG711WaveEncoder(size_t channels, bool aLaw) : m_channels(channels), m_aLaw(aLaw) {}

    size_t OutputBytesFor(size_t frames) const override { return frames * m_channels; }
    LCodecResult Encode(const int16_t* in, size_t frames, uint8_t* out, size_t outBytes,
                        bool end) override;

private:
    size_t m_channels;
    bool m_aLaw;
};

} // namespace sonetto
