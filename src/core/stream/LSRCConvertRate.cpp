#include "stream/LSRCConvertRate.h"

#include <algorithm>

#include "base/LTrace.h"
#include "base/LVectorClones.h"

namespace sonetto {

namespace {

constexpr int32_t kBlock = kBlockFrames;                                  // 8192 frames per refill
constexpr int32_t kStartIndex = kBlock + LSRCConvertRate::kCentreTap + 1; // 8224

int32_t PeakBoundFor(const LSoundSource& inner) {
    const int32_t bound = inner->GetPeakBound();
    return bound <= 0x100000 ? bound * 2 : bound;
}

int32_t Saturate(int64_t v) {
    return ClampToRange(v, INT32_MIN, INT32_MAX);
}

LSoundSourceBase* OriginOf(const LSoundSource& inner) {
    if (const auto* stage = dynamic_cast<const LSRCConvertRate*>(inner.Get()))
        return stage->Origin();
    return inner.Get();
}

} // namespace

LSRCConvertRate::LSRCConvertRate(LSoundSource inner, int32_t sampleRate, bool preStage)
    : LSoundSourceBase(sampleRate, inner->GetChannels(), PeakBoundFor(inner)),
      m_inner(std::move(inner)), m_origin(OriginOf(m_inner)),
      m_filter(m_inner->GetSampleRate(), GetSampleRate(), preStage, kHistoryFrames),
      m_kernel(m_filter) {
    if (!m_inner->IsOk())
        SetState(kSourceInnerFailed);
    const size_t channels = GetChannels();
    const size_t frames = static_cast<size_t>(kBlock + kHistoryFrames);
    m_buffer.assign(frames * channels, 0);
    m_planes.assign(PlaneStride() * channels, 0);
    // The first read refills at once and starts at index 32, so the window's first 31 frames are
    // the zeros at 8224 ... 8254 and output frame 0 sits on the inner source's current frame.
    m_cursor.index = kStartIndex;
    m_cursor.phase = 0;
    // A whole number of the kernel's spans (8 L frames), at least a block.
    const int32_t span = std::max(m_kernel.SpanFrames(), 1);
    m_outCapacity = (kBlock + span - 1) / span * span;
    m_out.assign(static_cast<size_t>(m_outCapacity) * channels, 0);
    m_position = Saturate(
        FramesAtRate(m_inner->GetPositionSample(), m_inner->GetSampleRate(), GetSampleRate()));
}

int32_t LSRCConvertRate::GetEndSample() {
    return Saturate(
        FramesAtRate(m_origin->GetEndSample(), m_origin->GetSampleRate(), GetSampleRate()));
}

int32_t LSRCConvertRate::GetPositionSample() {
    return Saturate(m_position);
}

void LSRCConvertRate::Seek(int32_t frame) {
    const int64_t L = m_filter.Phases(), M = m_filter.Step();
    // frame = a * L + b with 0 <= b < L, so a negative frame maps as a positive one does.
    const int64_t p = frame;
    const int64_t a = (p >= 0 ? p : p - (L - 1)) / L;
    const int64_t b = p - a * L;
    const int64_t innerFrame = a * M + (b * M) / L;
    m_inner->Seek(Saturate(innerFrame - kCentreTap));
    m_cursor.phase = static_cast<int32_t>((b * M) % L);
    m_cursor.index = kBlock;
    // The 63 frames around the wanted one go where the next refill takes its history from.
    m_inner->Read(m_buffer.data() + static_cast<size_t>(kBlock) * GetChannels(), kHistoryFrames);
    m_blockShift = 0;
    m_position = p;
    m_outFrames = m_outTaken = 0;
}

void LSRCConvertRate::Refill() {
    const size_t channels = GetChannels();
    LSample* buffer = m_buffer.data();
    // The previous block's last 63 frames, back at their unscaled size, become the history.
    const LSample* tail = buffer + static_cast<size_t>(kBlock) * channels;
    const size_t historyWords = static_cast<size_t>(kHistoryFrames) * channels;
    for (size_t i = 0; i < historyWords; ++i)
        buffer[i] = Saturate(int64_t{tail[i]} * (int64_t{1} << m_blockShift));
    m_inner->Read(buffer + historyWords, kBlock);
    ScaleBlock();
    m_cursor.index -= kBlock;
}

namespace {

// The block loops, built for the vector units the processor has (see LVectorClones.h).
SONETTO_VECTOR_CLONES void FindPeak(const LSample* x, size_t count, uint32_t* peak,
                                    LSample* highest) {
    uint32_t p = 0;
    LSample h = INT32_MIN;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(x[i]);
        p = std::max(p, x[i] < 0 ? 0u - v : v);
        h = std::max(h, x[i]);
    }
    *peak = p;
    *highest = h;
}

// (x + 2^(shift-1)) >> shift, formed without the sum so it cannot overflow: the bit just below
// the cut decides the rounding.
inline LSample ScaledDown(LSample x, int shift) {
    return (x >> shift) + ((x >> (shift - 1)) & 1);
}

SONETTO_VECTOR_CLONES void ScaleDown(LSample* x, size_t count, int shift) {
    for (size_t i = 0; i < count; ++i)
        x[i] = ScaledDown(x[i], shift);
}

SONETTO_VECTOR_CLONES void Narrow(const LSample* in, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(in[i]);
}

SONETTO_VECTOR_CLONES void NarrowStereo(const LSample* in, int16_t* left, int16_t* right,
                                        size_t frames) {
    for (size_t f = 0; f < frames; ++f) {
        left[f] = static_cast<int16_t>(in[2 * f]);
        right[f] = static_cast<int16_t>(in[2 * f + 1]);
    }
}

} // namespace

void LSRCConvertRate::ScaleBlock() {
    const size_t channels = GetChannels();
    const size_t frames = static_cast<size_t>(kBlock + kHistoryFrames);
    const size_t words = frames * channels;
    LSample* buffer = m_buffer.data();

    uint32_t peak = 0;
    LSample highest = 0;
    FindPeak(buffer, words, &peak, &highest);
    int shift = 0;
    while ((peak >> shift) >= 32768)
        ++shift;
    if (shift > 0) {
        ScaleDown(buffer, words, shift);
        highest = ScaledDown(highest, shift);
    }
    m_blockShift = shift;

    // Every scaled sample lies within -32768 ... 32768; only +32768 (a peak just under a power of
    // two, rounded up) does not fit 16 bits, and such a block takes the reference path.
    m_planesValid = highest <= 32767;
    if (!m_planesValid)
        return;
    const size_t stride = PlaneStride();
    if (channels == 1) {
        Narrow(buffer, m_planes.data(), frames);
    } else if (channels == 2) {
        NarrowStereo(buffer, m_planes.data(), m_planes.data() + stride, frames);
    } else {
        for (size_t c = 0; c < channels; ++c)
            for (size_t f = 0; f < frames; ++f)
                m_planes[c * stride + f] = static_cast<int16_t>(buffer[f * channels + c]);
    }
}

void LSRCConvertRate::Produce() {
    const int channels = GetChannels();
    m_outFrames = m_outTaken = 0;
    // Runs end at the block's end (for the refill) or at the buffer's end; in between the kernel
    // takes whole spans.
    while (m_outFrames < m_outCapacity) {
        while (m_cursor.index >= kBlock)
            Refill();
        LPolyphaseBlock block;
        block.samples = m_buffer.data();
        block.planes = m_planesValid ? m_planes.data() : nullptr;
        block.planeStride = PlaneStride();
        block.channels = channels;
        block.outShift = 15 - m_blockShift;
        block.limit = kBlock;
        m_outFrames += m_kernel.Run(block, m_cursor,
                                    m_out.data() + static_cast<ptrdiff_t>(m_outFrames) * channels,
                                    m_outCapacity - m_outFrames);
    }
}

void LSRCConvertRate::Read(LSample* buffer, int32_t frames) {
    if (frames <= 0)
        return;
    const size_t channels = GetChannels();
    m_position += frames;
    while (frames > 0) {
        if (m_outTaken == m_outFrames)
            Produce();
        const int32_t n = std::min(frames, m_outFrames - m_outTaken);
        std::copy_n(m_out.data() + static_cast<size_t>(m_outTaken) * channels,
                    static_cast<size_t>(n) * channels, buffer);
        buffer += static_cast<size_t>(n) * channels;
        m_outTaken += n;
        frames -= n;
    }
}

LSoundSource LSPConvertRate::OpenSource(LSoundSource source) {
    const int64_t target = m_sampleRate;
    if (!source->IsOk() || source->GetSampleRate() == target)
        return source;
    if (target <= 0) {
        LTRACE("LSPConvertRate::OpenSource invalid target rate %d", m_sampleRate);
        return LSoundSource(new LSRCConvertRate(source, m_sampleRate, false));
    }
    int64_t rate = source->GetSampleRate();
    auto stage = [&](int64_t to, bool preStage) {
        source = LSoundSource(new LSRCConvertRate(source, static_cast<int32_t>(to), preStage));
        rate = to;
    };
    // A very large up-sampling (more than 128 times) goes in steps of 64, which keeps each stage's
    // table of taps small. Every stage steps by its exact ratio, so the chain's is exact too.
    while (target > rate * 128)
        stage(rate * 64, false);
    // Below a quarter of the rate, a pre-stage to twice the target leaves the final halving its
    // band. Past a ratio of 16 the pre-stage's pass band would shrink to nothing (it goes negative
    // past 21), so halving stages go first.
    while (target * 4 < rate && rate > target * 16)
        stage(rate / 2, false);
    if (target * 4 < rate)
        stage(target * 2, true);
    stage(target, false);
    return source;
}

} // namespace sonetto
