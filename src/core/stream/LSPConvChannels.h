#pragma once
// Channel conversion on the reading side (mono and stereo only): the processor and its two
// converters. Both keep the inner source's rate, peak bound and timing.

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
    std::vector<LSample> m_work; // 8192 stereo frames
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
