/*
 * Converts between mono and stereo on the way to another sink, one frame out for each frame in.
 * OpenSink decides whether a converter is needed, the constructor sizes the block buffer, and
 * Write fills and forwards it block by block. A buffer left empty marks a converter that cannot
 * run.
 */
#include "stream/LSinkConvertChannels.h"

#include <algorithm>
#include <cstddef>

#include "base/LTrace.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

LSoundSink LSinkConvertChannels::OpenSink(LSoundSink target, uint8_t fromChannels) {
    if (!target)
        return target;
    const uint8_t toChannels = target->GetChannels();
    // Tested before the range checks, so equal counts pass through even above 2.
    if (toChannels == fromChannels)
        return target;
    if (fromChannels != 1 && fromChannels != 2) {
        LTRACE("LSinkConvertChannels::OpenSink INVALID uFromChannels=%u", fromChannels);
        return {};
    }
    if (toChannels != 1 && toChannels != 2) {
        LTRACE("LSinkConvertChannels::OpenSink INVALID uToChannels=%u", toChannels);
        return {};
    }
    return LSoundSink(new LSinkConvertChannels(std::move(target), fromChannels));
}

LSinkConvertChannels::LSinkConvertChannels(LSoundSink target, uint8_t fromChannels)
    : LSoundSinkBase(target ? target->GetSampleRate() : kDefaultSampleRate, fromChannels),
      m_target(std::move(target)) {
    const uint8_t to = m_target ? m_target->GetChannels() : 0;
    const bool supported = (fromChannels == 2 && to == 1) || (fromChannels == 1 && to == 2);
    // An empty target gives `to` = 0, hence unsupported, and the short circuit keeps it from being
    // dereferenced.
    if (!supported || !m_target->IsUsable())
        AddState(kSinkUnusable);
    else
        m_out.resize(static_cast<size_t>(kBlockFrames) * to);
}

void LSinkConvertChannels::Write(const LSample* buffer, int32_t frames) {
    if (frames <= 0)
        return;
    SetPosition(GetPosition() + frames);
    // The position has already moved on; this also guards the target access below.
    if (m_out.empty())
        return;
    const uint8_t from = GetChannels(), to = m_target->GetChannels();
    while (frames > 0) {
        // 20000 frames go out as 8192, 8192 and 3616.
        const int32_t n = std::min(frames, kBlockFrames);
        LSample* out = m_out.data();
        if (from == 2 && to == 1) {
            // The 64-bit sum cannot overflow; the shift rounds down, so -3 and 0 give -2.
            for (int32_t i = 0; i < n; ++i)
                out[i] = static_cast<LSample>((int64_t{buffer[2 * i]} + buffer[2 * i + 1]) >> 1);
        } else {
            for (int32_t i = 0; i < n; ++i)
                out[2 * i] = out[2 * i + 1] = buffer[i];
        }
        m_target->Write(out, n);
        AddState(m_target->GetState() & kSinkWriteFailed);
        buffer += static_cast<ptrdiff_t>(n) * from;
        frames -= n;
    }
}

// Both sides share one rate, so the frame number passes unchanged.
void LSinkConvertChannels::Seek(int32_t frame) {
    SetPosition(frame);
    if (m_target)
        m_target->Seek(frame);
}

} // namespace sonetto
