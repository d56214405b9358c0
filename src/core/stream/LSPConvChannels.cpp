#include "stream/LSPConvChannels.h"

#include <algorithm>
#include <cstddef>

#include "base/LTrace.h"

namespace sonetto {

LSRCConvChannelsBase::LSRCConvChannelsBase(LSoundSource inner, uint8_t channels)
    : LSoundSourceBase(inner->GetSampleRate(), channels, inner->GetPeakBound()),
      m_inner(std::move(inner)), m_work(static_cast<size_t>(kBlockFrames) * 2) {
    if (!m_inner->IsOk())
        SetState(kSourceInnerFailed);
}

void LSRCConvChannelsBase::Read(LSample* buffer, int32_t frames) {
    // The work buffer holds one block; larger reads go through it a block at a time.
    const ptrdiff_t channels = GetChannels();
    while (frames > 0) {
        const int32_t n = std::min(frames, kBlockFrames);
        m_inner->Read(m_work.data(), n);
        Convert(m_work.data(), buffer, n);
        buffer += n * channels;
        frames -= n;
    }
}

void LSRCStereoToMono::Convert(const LSample* in, LSample* out, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i)
        out[i] = in[2 * i];
}

void LSRCMonoToStereo::Convert(const LSample* in, LSample* out, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = in[i];
}

LSoundSource LSPConvChannels::OpenSource(LSoundSource source) {
    const uint8_t from = source->GetChannels();
    if (!source->IsOk() || from == m_channels)
        return source;
    if (from == 2 && m_channels == 1)
        return LSoundSource(new LSRCStereoToMono(std::move(source)));
    if (from == 1 && m_channels == 2)
        return LSoundSource(new LSRCMonoToStereo(std::move(source)));
    LTRACE("LSPConvChannels::OpenSource Multichannels (or 0) used when BUILD_SUPPORT_MULTICHANS is "
           "not set");
    return source;
}

} // namespace sonetto
