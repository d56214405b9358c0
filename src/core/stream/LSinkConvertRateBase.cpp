#include "stream/LSinkConvertRateBase.h"

#include <algorithm>
#include <cstring>

#include "base/LTrace.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

namespace {

constexpr int32_t kCapacity = LSinkConvertRateBase::kTaps + kBlockFrames;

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
    m_in.assign(static_cast<size_t>(kCapacity) * GetChannels(), 0);
    m_out.assign(static_cast<size_t>(kBlockFrames) * GetChannels(), 0);
    Restart(0, 0);
}

LSinkConvertRateBase::~LSinkConvertRateBase() {
    if (m_target)
        Drain();
}

void LSinkConvertRateBase::Restart(int32_t frame, int64_t firstOutput) {
    // Seven frames of silence stand before input frame `frame`, so a window centred on it starts
    // at the buffer's first frame. The first output lies `offset` / L frames after it
    // (0 <= offset < M).
    std::fill_n(m_in.begin(), static_cast<size_t>(kCentreTap) * GetChannels(), 0);
    m_fill = kCentreTap;
    const int64_t L = m_filter.Phases(), M = m_filter.Step();
    const int64_t offset = firstOutput * M - int64_t{frame} * L;
    m_cursor.index = static_cast<int32_t>(offset / L);
    m_cursor.phase = static_cast<int32_t>(offset % L);
    m_runFirstOutput = firstOutput;
    m_runOutput = 0;
}

int64_t LSinkConvertRateBase::RunLimit() const {
    return FramesAtRate(GetPosition(), m_filter.Step(), m_filter.Phases()) - m_runFirstOutput;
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
            Filter(RunLimit());
    }
}

void LSinkConvertRateBase::Filter(int64_t limit) {
    const size_t channels = GetChannels();
    const LPolyphaseStep& step = m_filter.Stepping();
    LSample frame[256];
    while (m_runOutput < limit && m_cursor.index + kTaps <= m_fill) {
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
        ++m_runOutput;
        step.Advance(m_cursor);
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
    const int64_t limit = RunLimit();
    // The last output frames' windows reach past the input by up to 8 + M / (2 L) frames; each
    // round of silence is at most one window, and filtering makes room for the next.
    while (m_runOutput < limit) {
        const int32_t n = std::min(kCapacity - m_fill, kTaps);
        std::fill_n(m_in.data() + static_cast<size_t>(m_fill) * channels,
                    static_cast<size_t>(n) * channels, 0);
        m_fill += n;
        Filter(limit);
    }
    WriteOutput();
}

void LSinkConvertRateBase::Seek(int32_t frame) {
    if (!m_target) {
        SetPosition(frame);
        return;
    }
    Drain(); // the run so far ends at the position before the seek
    SetPosition(frame);
    const int64_t first = FirstFrameAtRate(frame, m_filter.Step(), m_filter.Phases());
    m_target->Seek(ClampToRange(first, INT32_MIN, INT32_MAX));
    Restart(frame, first);
}

} // namespace sonetto
