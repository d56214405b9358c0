#pragma once
// Channel conversion on the reading side: the processor with its mono and stereo converters, and
// the mix-down of a file of more channels to stereo. All keep the inner source's rate, peak bound
// and timing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream/LSoundProcessor.h"
#include "stream/LSoundSource.h"

namespace sonetto {

// The base of the two: reads the inner source into a work buffer and forwards the timing.
class LSRCConvChannelsBase : public LSoundSourceBase {
public:
    LSRCConvChannelsBase(LSoundSource inner, uint8_t channels);

    void Read(LSample* buffer, int32_t frames) override;
    int32_t GetPositionSample() override { return m_inner->GetPositionSample(); }
    int32_t GetEndSample() override { return m_inner->GetEndSample(); }
    void Seek(int32_t frame) override { m_inner->Seek(frame); }

protected:
    // Converts `frames` inner frames (at most kBlockFrames) from `in` into `out`.
    virtual void Convert(const LSample* in, LSample* out, int32_t frames) = 0;

private:
    LSoundSource m_inner;
    std::vector<LSample> m_work; // 8192 frames of the inner source
};

// Stereo to mono: the left channel; the right one is dropped.
class LSRCStereoToMono final : public LSRCConvChannelsBase {
public:
    explicit LSRCStereoToMono(LSoundSource inner) : LSRCConvChannelsBase(std::move(inner), 1) {}

protected:
    void Convert(const LSample* in, LSample* out, int32_t frames) override;
};

// Mono to stereo: each sample on both channels.
class LSRCMonoToStereo final : public LSRCConvChannelsBase {
public:
    explicit LSRCMonoToStereo(LSoundSource inner) : LSRCConvChannelsBase(std::move(inner), 2) {}

protected:
    void Convert(const LSample* in, LSample* out, int32_t frames) override;
};

// Three to 255 channels mixed down to stereo, each output channel the mean of its inputs: left
// takes channels 1, 3, 5, ... and right 2, 4, 6, ... (counting from 1). A 5.1 layout by its
// channel mask (front left, right, centre, LFE, then the back or side pair) gets the usual
// downmix instead: each front channel with the centre and its surround at -3 dB, the LFE left
// out, scaled so a full-scale input stays within full scale. The notices record the channels
// mixed.
class LSRCMixToStereo final : public LSRCConvChannelsBase {
public:
    // The channel mask of the file's WAVE_FORMAT_EXTENSIBLE block, 0 when it has none.
    LSRCMixToStereo(LSoundSource inner, uint32_t channelMask);

    static constexpr uint32_t kMask51Back = 0x3F;  // FL FR FC LFE BL BR
    static constexpr uint32_t kMask51Side = 0x60F; // FL FR FC LFE SL SR

protected:
    void Convert(const LSample* in, LSample* out, int32_t frames) override;

private:
    size_t m_inChannels;
    // Per output channel and input channel, the weight in 1/2^24.
    std::vector<int64_t> m_weights[2];
};

class LSPConvChannels final : public LSoundProcessor {
public:
    explicit LSPConvChannels(uint8_t channels) : m_channels(channels) {}

    // 2 -> 1 and 1 -> 2 get a converter. A failed source, equal counts, a count of 0 and any
    // other pair return the source unchanged.
    LSoundSource OpenSource(LSoundSource source) override;

private:
    uint8_t m_channels;
};

} // namespace sonetto
