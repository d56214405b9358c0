#include "stream/LSRCScanPlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

constexpr int kCacheBlocks = 8;

int32_t BlockSamplesFor(int32_t sampleRate, uint8_t channels) {
    return std::clamp(sampleRate / 90, 20, 2730) * channels;
}

} // namespace

LSRCScanPlay::LSRCScanPlay(LSoundSource input, double initialFactor, double finalFactor,
                           int32_t rampMilliseconds)
    : LSoundSourceBase(input->GetSampleRate(), input->GetChannels(), input->GetPeakBound()),
      m_input(std::move(input)), m_c(std::max<uint8_t>(GetChannels(), 1)),
      m_block(BlockSamplesFor(GetSampleRate(), m_c)),
      m_step(static_cast<int32_t>(m_block * initialFactor)),
      m_finalStep(static_cast<int32_t>(m_block * finalFactor)),
      m_rampRemaining(static_cast<int64_t>(
                          LSoundTime(std::max(rampMilliseconds, 0)).GetSamples(GetSampleRate())) *
                      m_c) {
    if (!m_input->IsOk())
        SetState(kSourceInnerFailed);
    // The old stream's share: whole for the first half, then a raised cosine down to nearly 0.
    const int32_t half = m_block / 2;
    const int32_t fall = m_block - half;
    m_window.assign(static_cast<size_t>(m_block), kGainUnity);
    for (int32_t j = 0; j < fall; ++j) {
        const double share = 0.5 * std::cos(std::numbers::pi * j / fall) + 0.5;
        m_window[static_cast<size_t>(half + j)] = static_cast<int32_t>(share * kGainUnity + 0.5);
    }
    Seek(m_input->GetPositionSample());
}

LSoundSource LSPScanPlay::OpenSource(LSoundSource source) {
    return LSoundSource(new LSRCScanPlay(std::move(source), m_initial, m_final, m_ramp));
}

int32_t LSRCScanPlay::GetPositionSample() {
    return static_cast<int32_t>(m_new / m_c);
}

int32_t LSRCScanPlay::GetEndSample() {
    return m_step >= 0 ? m_input->GetEndSample() : 2 * GetPositionSample();
}

void LSRCScanPlay::Seek(int32_t frame) {
    const int64_t at = static_cast<int64_t>(frame) * m_c;
    m_cacheFill = 0;
    m_windowIndex = 0;
    if (m_step >= 0) {
        m_old = m_new = m_target = at;
        Cover(at, at + int64_t{kCacheBlocks} * m_block);
    } else {
        // Backwards the blocks run from the frame towards 0: keep what lies before it.
        m_old = m_new = m_target = at - m_block;
        Cover(at - int64_t{kCacheBlocks - 1} * m_block, at + m_block);
    }
}

void LSRCScanPlay::Fill(LSample* to, int64_t from, int64_t count) {
    if (from < 0) {
        // Before the start of the input there is silence.
        const int64_t silent = std::min(count, -from);
        std::fill(to, to + silent, 0);
        to += silent;
        from += silent;
        count -= silent;
    }
    if (count <= 0)
        return;
    const auto frame = static_cast<int32_t>(from / m_c);
    if (m_input->GetPositionSample() != frame)
        m_input->Seek(frame);
    while (count > 0) {
        const int64_t frames = std::min<int64_t>(count / m_c, kBlockFrames);
        m_input->Read(to, static_cast<int32_t>(frames));
        to += frames * m_c;
        count -= frames * m_c;
    }
}

void LSRCScanPlay::Cover(int64_t lo, int64_t hi) {
    if (m_cacheFill > 0 && lo >= m_cacheStart && hi <= m_cacheStart + m_cacheFill)
        return;
    const int64_t capacity = std::max<int64_t>(int64_t{kCacheBlocks} * m_block, hi - lo);
    // Forwards the cache starts at what is needed first; backwards it ends at what is needed last,
    // so that it holds as much as possible of what the next blocks will ask for.
    const int64_t start = (m_cacheFill == 0 || lo >= m_cacheStart) ? lo : hi - capacity;
    m_spare.resize(static_cast<size_t>(capacity));
    const int64_t oldEnd = m_cacheStart + m_cacheFill;
    const int64_t keepFrom = std::max(start, m_cacheStart);
    const int64_t keepTo = std::min(start + capacity, oldEnd);
    if (m_cacheFill > 0 && keepFrom < keepTo) {
        // What the cache holds already is moved, not read again; only the rest comes from the
        // input.
        std::copy(m_cache.begin() + (keepFrom - m_cacheStart),
                  m_cache.begin() + (keepTo - m_cacheStart), m_spare.begin() + (keepFrom - start));
        Fill(m_spare.data(), start, keepFrom - start);
        Fill(m_spare.data() + (keepTo - start), keepTo, start + capacity - keepTo);
    } else {
        Fill(m_spare.data(), start, capacity);
    }
    m_cache.swap(m_spare);
    m_cacheStart = start;
    m_cacheFill = capacity;
}

void LSRCScanPlay::NextBlock() {
    // The old stream carries on from where the new one has got to; the new one starts at the next
    // target, kept on a frame boundary.
    m_old = m_new;
    m_target = (m_target + m_step) / m_c * m_c;
    m_new = m_target;
    if (m_rampRemaining > 0) {
        m_step += static_cast<int32_t>(static_cast<int64_t>(m_finalStep - m_step) * m_block /
                                       m_rampRemaining);
        m_rampRemaining -= m_block;
        if (m_rampRemaining < 1)
            m_step = m_finalStep;
    }
    m_windowIndex = 0;
    Cover(std::min(m_old, m_new), std::max(m_old + m_block, m_new + 2 * int64_t{m_block}));
}

void LSRCScanPlay::Read(LSample* buffer, int32_t frames) {
    int64_t total = static_cast<int64_t>(frames) * m_c;
    while (total > 0) {
        if (m_windowIndex == m_block)
            NextBlock();
        const int64_t run = std::min<int64_t>(m_block - m_windowIndex, total);
        const LSample* a = &m_cache[static_cast<size_t>(m_old - m_cacheStart)];
        const LSample* b = &m_cache[static_cast<size_t>(m_new - m_cacheStart)];
        const int32_t* w = &m_window[static_cast<size_t>(m_windowIndex)];
        for (int64_t i = 0; i < run; ++i) {
            // a w + b (1 - w), written as b + (a - b) w: where both streams read the same input
            // (the first block after a seek, normal speed) the input comes out unchanged.
            const int64_t difference = int64_t{a[i]} - b[i];
            const int64_t mixed =
                (difference >= INT32_MIN && difference <= INT32_MAX)
                    ? b[i] + int64_t{GainMultiply(static_cast<LSample>(difference), w[i])}
                    : int64_t{GainMultiply(a[i], w[i])} + GainMultiply(b[i], kGainUnity - w[i]);
            buffer[i] = static_cast<LSample>(std::clamp<int64_t>(mixed, INT32_MIN, INT32_MAX));
        }
        buffer += run;
        total -= run;
        m_old += run;
        m_new += run;
        m_windowIndex += static_cast<int32_t>(run);
    }
}

LSPScanPlay LWindingScan(bool backwards, bool fromCued) {
    constexpr int32_t kRamp = 8000;
    if (backwards)
        return fromCued ? LSPScanPlay(-0.1, -3.0, kRamp) : LSPScanPlay(-0.5, -7.0, kRamp);
    return fromCued ? LSPScanPlay(0.1, 3.0, kRamp) : LSPScanPlay(1.5, 7.0, kRamp);
}

int32_t LWindingBackStep(int32_t rate, bool fromCued) {
    return fromCued ? rate / 10 : rate / 5;
}

} // namespace sonetto
