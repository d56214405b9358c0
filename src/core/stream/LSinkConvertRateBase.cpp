#include "stream/LSinkConvertRateBase.h"

#include <algorithm>
#include <cstring>

#include "base/LTrace.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

namespace {

constexpr int32_t kCapacity = LSinkConvertRateBase::kTaps + kBlockFrames;
constexpr int32_t kTailFrames = 8;

int32_t RateOf(const LSoundSink& target) {
    return target ? target->GetSampleRate() : kDefaultSampleRate;
}
uint8_t ChannelsOf(const LSoundSink& target) {
    return target ? target->GetChannels() : 1;
}

} // namespace

LSoundSink LSinkConvertRateBase::OpenSink(int32_t incomingRate, LSoundSink target) {
    if (!target)
        return target;
    if (target->GetSampleRate() == incomingRate)
        return target;
    if (incomingRate <= 0 || target->GetSampleRate() <= 0) {
        LTRACE("LSinkConvertRateBase::OpenSink INVALID rate %d to %d", incomingRate,
               target->GetSampleRate());
        return {};
    }
    return LSoundSink(new LSinkConvertRateBase(incomingRate, std::move(target)));
}

LSinkConvertRateBase::LSinkConvertRateBase(int32_t incomingRate, LSoundSink target)
    : LSoundSinkBase(incomingRate, ChannelsOf(target)), m_target(std::move(target)),
      m_filter(UsableSampleRate(incomingRate), UsableSampleRate(RateOf(m_target)), false, kTaps) {
    if (!m_target || !m_target->IsUsable())
        AddState(kSinkUnusable);
    const int32_t phases = m_filter.Phases(), step = m_filter.Step();
    for (int32_t p = 0; p < phases; ++p) {
        m_advance.push_back((p + step) / phases);
        m_next.push_back((p + step) % phases);
    }
    m_in.assign(static_cast<size_t>(kCapacity) * GetChannels(), 0);
    m_out.assign(static_cast<size_t>(kBlockFrames) * GetChannels(), 0);
    Restart();
}

LSinkConvertRateBase::~LSinkConvertRateBase() {
    if (m_target)
        Drain();
}

void LSinkConvertRateBase::Restart() {
    // Seven frames of silence stand before the first input frame, so the centre tap of the first
    // window falls on it.
    std::fill_n(m_in.begin(), static_cast<size_t>(kCentreTap) * GetChannels(), 0);
    m_fill = kCentreTap;
    m_cursor = {};
}

void LSinkConvertRateBase::Write(const LSample* buffer, int32_t frames) {
    if (frames <= 0)
        return;
    const size_t channels = GetChannels();
    SetPosition(GetPosition() + frames);
    if (!m_target)
        return;
    while (frames > 0) {
        const int32_t n = std::min(frames, kCapacity - m_fill);
        LSample* to = m_in.data() + static_cast<size_t>(m_fill) * channels;
        const size_t words = static_cast<size_t>(n) * channels;
        for (size_t i = 0; i < words; ++i)
            to[i] = buffer[i] >> 4; // to 16-bit scale: the taps' 2^16 gain then stays in range
        m_fill += n;
        buffer += words;
        frames -= n;
        if (m_fill == kCapacity)
            Filter();
    }
}

void LSinkConvertRateBase::Filter() {
    const size_t channels = GetChannels();
    LSample frame[256];
    while (m_cursor.index + kTaps <= m_fill) {
        const int32_t* h = m_filter.Row(m_cursor.phase);
        const LSample* x = m_in.data() + static_cast<size_t>(m_cursor.index) * channels;
        for (size_t c = 0; c < channels; ++c) {
            int64_t s1 = 0, s2 = 0;
            for (int k = 0; k < kFirstHalf; ++k)
                s1 += int64_t{h[k]} * x[static_cast<size_t>(k) * channels + c];
            for (int k = kFirstHalf; k < kTaps; ++k)
                s2 += int64_t{h[k]} * x[static_cast<size_t>(k) * channels + c];
            // Back from 16-bit scale times 2^16 to the stream's scale of 16-bit values times 16.
            frame[c] = ClampToRange(((s1 >> 1) + (s2 >> 1)) >> 11, INT32_MIN, INT32_MAX);
        }
        AppendOutput(frame);
        const size_t p = static_cast<size_t>(m_cursor.phase);
        m_cursor.index += m_advance[p];
        m_cursor.phase = m_next[p];
    }
    // Keep the frames from the next window's start on; a window that starts beyond the buffered
    // frames leaves the difference to be skipped from the next input.
    const int32_t drop = std::min(m_cursor.index, m_fill);
    if (drop > 0) {
        std::memmove(m_in.data(), m_in.data() + static_cast<size_t>(drop) * channels,
                     static_cast<size_t>(m_fill - drop) * channels * sizeof(LSample));
        m_fill -= drop;
        m_cursor.index -= drop;
    }
}

void LSinkConvertRateBase::AppendOutput(const LSample* frame) {
    const size_t channels = GetChannels();
    std::copy_n(frame, channels, m_out.data() + static_cast<size_t>(m_outFrames) * channels);
    if (++m_outFrames == kBlockFrames)
        WriteOutput();
}

void LSinkConvertRateBase::WriteOutput() {
    if (m_outFrames > 0) {
        m_target->Write(m_out.data(), m_outFrames);
        AddState(m_target->GetState() & kSinkWriteFailed);
    }
    m_outFrames = 0;
}

void LSinkConvertRateBase::Drain() {
    const size_t channels = GetChannels();
    for (int32_t i = 0; i < kTailFrames; ++i) {
        if (m_fill == kCapacity)
            Filter();
        std::fill_n(m_in.data() + static_cast<size_t>(m_fill) * channels, channels, 0);
        ++m_fill;
    }
    Filter();
    WriteOutput();
}

void LSinkConvertRateBase::Seek(int32_t frame) {
    SetPosition(frame);
    if (!m_target)
        return;
    Drain();
    const int64_t L = m_filter.Phases(), M = m_filter.Step(), p = frame;
    m_target->Seek(ClampToRange((p / M) * L + ((p % M) * L) / M, INT32_MIN, INT32_MAX));
    Restart();
}

} // namespace sonetto
