#include "stream/LSRCPeakLimit.h"

#include <algorithm>

#include "base/LVectorClones.h"

namespace sonetto {

LSRCPeakLimit::LSRCPeakLimit(LSoundSource inner, int32_t limit)
    : LSoundSourceBase(inner->GetSampleRate(), inner->GetChannels(),
                       std::clamp(limit, 0, kMaxLimit)),
      m_inner(std::move(inner)), m_limit(std::clamp(limit, 0, kMaxLimit)),
      m_blockFrames(std::clamp(GetSampleRate() / 35, 20, kBlockFrames)),
      m_blockWords(static_cast<size_t>(m_blockFrames) * GetChannels()), m_blocks(3 * m_blockWords) {
    if (!m_inner->IsOk())
        SetState(kSourceInnerFailed);
    Restart();
}

// Built for the vector units the processor has.
SONETTO_VECTOR_CLONES int64_t PeakOf(const LSample* samples, size_t count) {
    LSample high = 0, low = 0;
    for (size_t i = 0; i < count; ++i) {
        high = std::max(high, samples[i]);
        low = std::min(low, samples[i]);
    }
    return std::max<int64_t>(high, -int64_t{low});
}

int32_t LSRCPeakLimit::BlockGain(const LSample* block) const {
    const int64_t peak = PeakOf(block, m_blockWords);
    if (peak <= m_limit)
        return kGainUnity;
    // limit / peak in 8.24, formed in two 9-bit steps so the dividend stays within 32 bits.
    return static_cast<int32_t>((int64_t{m_limit} * 512 / ((peak + 64) >> 6)) * 512);
}

void LSRCPeakLimit::Restart() {
    m_current = 0;
    for (int i = 0; i < 3; ++i)
        m_inner->Read(Block(i), m_blockFrames);
    m_blockGain[1] = BlockGain(Block(0));
    m_blockGain[2] = BlockGain(Block(1));
    m_blockGain[3] = BlockGain(Block(2));
    m_blockGain[0] = m_blockGain[1];
    m_gain = m_blockGain[1];
    SetRamp();
}

void LSRCPeakLimit::Advance() {
    // The used block's buffer takes the new block, which becomes the one after next.
    LSample* fresh = Block(0);
    m_current = (m_current + 1) % 3;
    m_inner->Read(fresh, m_blockFrames);
    m_blockGain[0] = m_blockGain[1];
    m_blockGain[1] = m_blockGain[2];
    m_blockGain[2] = m_blockGain[3];
    m_blockGain[3] = BlockGain(fresh);
    SetRamp();
}

void LSRCPeakLimit::SetRamp() {
    // Head for the lower of this block's and the next block's gain, but no higher than the
    // average of the four, and get there by the end of this block.
    const int32_t* g = m_blockGain;
    int32_t d = std::min(g[1], g[2]) - m_gain;
    d = std::min(d, ((g[0] + g[1] + g[2] + g[3]) >> 2) - m_gain);
    m_step = d / m_blockFrames;
    m_gain += d % m_blockFrames;
    m_offset = 0;
}

void LSRCPeakLimit::Read(LSample* buffer, int32_t frames) {
    const size_t channels = GetChannels();
    while (frames > 0) {
        if (m_offset == m_blockFrames)
            Advance();
        const int32_t n = std::min(frames, m_blockFrames - m_offset);
        const LSample* in = Block(0) + static_cast<size_t>(m_offset) * channels;
        const size_t words = static_cast<size_t>(n) * channels;
        if (m_gain >= kGainUnity && m_step == 0) {
            std::copy_n(in, words, buffer);
        } else {
            for (int32_t f = 0; f < n; ++f) {
                for (size_t c = 0; c < channels; ++c, ++in, ++buffer)
                    *buffer = GainMultiply(*in, m_gain);
                m_gain += m_step;
            }
            buffer -= words;
        }
        buffer += words;
        m_offset += n;
        frames -= n;
    }
}

int32_t LSRCPeakLimit::GetPositionSample() {
    // The inner source is three blocks ahead of the start of the current one.
    const int64_t position =
        int64_t{m_inner->GetPositionSample()} - (3 * int64_t{m_blockFrames} - m_offset);
    return ClampToRange(position, INT32_MIN, INT32_MAX);
}

void LSRCPeakLimit::Seek(int32_t frame) {
    m_inner->Seek(frame);
    Restart();
}

LSoundSource LSPPeakLimit::OpenSource(LSoundSource source) {
    if (source->GetPeakBound() <= m_limit)
        return source;
    return LSoundSource(new LSRCPeakLimit(std::move(source), m_limit));
}

} // namespace sonetto
