/*
 * Converts between samples and 4-bit codes and streams those codes from and to a file. Decode and
 * Encode move the step index and predictor in the same way, so an encoder's state follows the
 * decoder's after each code. The source maps a range of samples onto bytes and decodes them in
 * order; the sink encodes and packs codes in pairs. A call may begin or end in the middle of a
 * byte, so both carry half a byte to the next call through m_pending.
 */
#include "formats/LVOXFile.h"

#include <algorithm>

#include "base/LTrace.h"

namespace sonetto {

namespace {

constexpr int32_t kStep[49] = {16,  17,  19,  21,  23,  25,   28,   31,   34,   37,  41,  45,  50,
                               55,  60,  66,  73,  80,  88,   97,   107,  118,  130, 143, 157, 173,
                               190, 209, 230, 253, 279, 307,  337,  371,  408,  449, 494, 544, 598,
                               658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
// Entry k of the first half is 16 * (2k + 1), near the middle of the range that code k covers; bit
// 3 of the code picks the negative half.
constexpr int32_t kMultiplier[16] = {16,  48,  80,  112,  144,  176,  208,  240,
                                     -16, -48, -80, -112, -144, -176, -208, -240};
constexpr int32_t kIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

} // namespace

LSample LVOXCoder::Decode(int code) {
    m_index = std::clamp(m_index, 0, 48);
    // The leak keeps the predictor within 64 steps of the largest size, far inside 32 bits.
    m_predictor = m_predictor + kStep[m_index] * kMultiplier[code & 15] - (m_predictor >> 6);
    m_index = std::clamp(m_index + kIndexAdjust[code & 15], 0, 48);
    return m_predictor;
}

int LVOXCoder::Encode(LSample x) {
    m_index = std::clamp(m_index, 0, 48);
    // The leak comes off before the difference is measured, so the code corrects the same leaked
    // value that Decode adds its step to.
    m_predictor -= m_predictor >> 6;
    // The 64-bit difference cannot overflow. Division truncates toward zero, so a sample less than
    // one step below the predictor gets a positive code.
    int64_t d = (int64_t{x} - m_predictor) / kStep[m_index];
    int code = 0;
    if (d < 0) {
        d = -d;
        code = 8;
    }
    // Each code spans 33 steps, and code 7 takes everything from 231 up. In a new coder a sample
    // of 1600 gives d = 1600 / 16 = 100: below 132, at least 66 (34 left), at least 33, so the
    // code is 3 and the predictor becomes 16 * 112 = 1792.
    if (d >= 132) {
        code |= 4;
        d -= 132;
    }
    if (d >= 66) {
        code |= 2;
        d -= 66;
    }
    if (d >= 33)
        code |= 1;
    m_predictor += kStep[m_index] * kMultiplier[code];
    m_index = std::clamp(m_index + kIndexAdjust[code], 0, 48);
    return code;
}

// ---- source ----

LSRCVOX::LSRCVOX(const std::string& path, int32_t sampleRate)
    : LSoundSourceBase(sampleRate, 1, kWidePeakBound), m_buffer(kBlockFrames / 2 + 1) {
    if (!m_file.Open(path, LFileHandle::Mode::Read)) {
        LTRACE("LSRCVOX::LSRCVOX cannot open %s", path.c_str());
        SetState(kSourceOpenFailed);
    }
}

int32_t LSRCVOX::GetEndSample() {
    const int64_t size = m_file.Size();
    return static_cast<int32_t>(std::clamp<int64_t>(size * 2, 0, INT32_MAX));
}

void LSRCVOX::Read(LSample* buffer, int32_t frames) {
    if (frames <= 0)
        return;
    const int64_t first = m_position;
    const int64_t last = first + frames;
    // The position moves on by the full request even where silence is returned, and stops at
    // INT32_MAX.
    m_position = static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX));
    std::fill_n(buffer, frames, 0);
    const int64_t start = std::max<int64_t>(first, 0);
    const int64_t stop = std::min<int64_t>(last, GetEndSample());
    if (stop <= start) {
        m_pending = false;
        return;
    }
    // The bytes that hold samples start..stop-1; a held nibble stands for the first byte's.
    const int64_t firstByte = start / 2;
    const int64_t lastByte = (stop - 1) / 2;
    // The buffer covers kBlockFrames samples even from an odd start; a longer request takes
    // several passes.
    for (int64_t at = firstByte; at <= lastByte;) {
        const size_t want = static_cast<size_t>(
            std::min<int64_t>(lastByte + 1 - at, static_cast<int64_t>(m_buffer.size())));
        const size_t got = m_file.ReadAt(at, m_buffer.data(), want);
        if (start % 2 && m_pending && at == firstByte && got > 0)
            m_buffer[0] = m_pendingByte;
        // The range checks skip nibbles outside the request. Samples 3..6 touch bytes 1..3: byte 1
        // gives only its low nibble, byte 2 both, byte 3 only its high one, and byte 3 is then
        // held for sample 7.
        for (size_t i = 0; i < got; ++i) {
            const int64_t byte = at + static_cast<int64_t>(i);
            const int64_t high = 2 * byte, low = high + 1;
            if (high >= start && high < stop)
                buffer[high - first] = m_coder.Decode(m_buffer[i] >> 4);
            if (low >= start && low < stop)
                buffer[low - first] = m_coder.Decode(m_buffer[i] & 15);
            m_pendingByte = m_buffer[i];
        }
        if (got < want) {
            m_pending = false;
            return; // the file ended early: the rest stays silent
        }
        at += static_cast<int64_t>(got);
    }
    // Ending after a high nibble leaves the byte's low nibble for the next read.
    m_pending = stop % 2 == 1 && stop == last;
}

void LSRCVOX::Seek(int32_t frame) {
    m_position = frame;
    m_pending = false;
    if (frame > 0 && frame % 2 && frame < GetEndSample())
        m_pending = m_file.ReadAt(frame / 2, &m_pendingByte, 1) == 1;
}

// ---- sink ----

LSNKVOX::LSNKVOX(const std::string& path, int32_t sampleRate)
    : LSoundSinkBase(sampleRate, 1), m_buffer(kBlockFrames / 2 + 1) {
    if (!m_file.Open(path, LFileHandle::Mode::CreateAlways)) {
        LTRACE("LSNKVOX::LSNKVOX cannot create %s", path.c_str());
        AddState(kSinkUnusable);
    }
}

void LSNKVOX::Write(const LSample* buffer, int32_t frames) {
    if (!IsUsable() || !m_file.IsOpen() || frames <= 0)
        return;
    SetPosition(GetPosition() + frames);
    size_t bytes = 0;
    auto flush = [&] {
        // The offset moves on even when the write fails, so later bytes keep their own places in
        // the file.
        if (bytes && !m_file.WriteAt(m_bytes, m_buffer.data(), bytes))
            AddState(kSinkWriteFailed);
        m_bytes += static_cast<int64_t>(bytes);
        bytes = 0;
    };
    for (int32_t i = 0; i < frames; ++i) {
        const int code = m_coder.Encode(buffer[i]);
        // Three samples in one call make one byte and leave the third code in m_pendingHigh; the
        // next call's first code completes it.
        if (m_pending) {
            m_buffer[bytes++] = static_cast<uint8_t>(m_pendingHigh | code);
            m_pending = false;
            if (bytes == m_buffer.size())
                flush();
        } else {
            m_pendingHigh = static_cast<uint8_t>(code << 4);
            m_pending = true;
        }
    }
    flush();
}

} // namespace sonetto
