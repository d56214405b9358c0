/*
 * Changes a source's channel count as it is read. The base class pulls blocks of inner frames into
 * a work buffer and hands each to the subclass's Convert, which writes the output frames straight
 * to the caller. The processor picks the mono or stereo converter from the two counts; it never
 * builds the mix-down, whose weights are fixed at construction.
 */
#include "stream/LSPConvChannels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/LTrace.h"

namespace sonetto {

// The base class reads the rate and peak bound from `inner` before the handle is moved; after that
// only m_inner may be used.
LSRCConvChannelsBase::LSRCConvChannelsBase(LSoundSource inner, uint8_t channels)
    : LSoundSourceBase(inner->GetSampleRate(), channels, inner->GetPeakBound()),
      m_inner(std::move(inner)),
      m_work(static_cast<size_t>(kBlockFrames) * std::max<size_t>(m_inner->GetChannels(), 2)) {
    if (!m_inner->IsOk())
        SetState(kSourceInnerFailed);
    Notices() = m_inner->GetNotices();
}

void LSRCConvChannelsBase::Read(LSample* buffer, int32_t frames) {
    // The work buffer holds one block; larger reads go through it a block at a time.
    const ptrdiff_t channels = GetChannels();
    while (frames > 0) {
        // A read of 20000 frames runs as 8192, 8192 and 3616.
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

// The handle is copied to the base, not moved, because it is still read here.
LSRCMixToStereo::LSRCMixToStereo(LSoundSource inner, uint32_t channelMask)
    : LSRCConvChannelsBase(inner, 2), m_inChannels(inner->GetChannels()) {
    Notices().mixedFromChannels = inner->GetChannels();
    constexpr int64_t kOne = int64_t{1} << 24;
    for (auto& weights : m_weights)
        weights.assign(m_inChannels, 0);
    if (m_inChannels == 6 && (channelMask == kMask51Back || channelMask == kMask51Side)) {
        // L' = (L + C/sqrt2 + Ls/sqrt2) / (1 + sqrt2), and R' alike.
        const double norm = 1.0 / (1.0 + 2.0 / std::sqrt(2.0));
        // Front is 6949350 and other 4913933, so front + 2 * other is exactly 2^24 and full scale
        // cannot be exceeded.
        const auto front = static_cast<int64_t>(std::lround(double(kOne) * norm));
        const auto other = static_cast<int64_t>(std::lround(double(kOne) * norm / std::sqrt(2.0)));
        m_weights[0][0] = m_weights[1][1] = front;
        m_weights[0][2] = m_weights[1][2] = other;
        m_weights[0][4] = m_weights[1][5] = other;
        return;
    }
    for (size_t side = 0; side < 2; ++side) {
        // Five channels give the left side 3 inputs and the right 2. The division truncates, so
        // the weights never sum above 2^24.
        const size_t count = (m_inChannels - side + 1) / 2;
        for (size_t c = side; c < m_inChannels; c += 2)
            m_weights[side][c] = kOne / static_cast<int64_t>(count);
    }
}

void LSRCMixToStereo::Convert(const LSample* in, LSample* out, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        const LSample* frame = in + static_cast<size_t>(i) * m_inChannels;
        for (size_t side = 0; side < 2; ++side) {
            int64_t sum = 0;
            for (size_t c = 0; c < m_inChannels; ++c)
                sum += frame[c] * m_weights[side][c];
            // The 64-bit sum holds the products, and the shift rounds towards minus infinity.
            out[2 * i + static_cast<int32_t>(side)] = static_cast<LSample>(sum >> 24);
        }
    }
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
