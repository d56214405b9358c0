/*
 * Captures into the queued buffers, front one first. Pump does the reading, from AddBuffer, Stop
 * and the device thread alike, and takes what the ring holds until it is empty or the buffers run
 * out. m_offset counts the bytes already in the front buffer, so a partly filled one is continued
 * by the next Pump.
 */
#include "devices/alsa/LWaveIn.h"

#include <cerrno>
#include <cstring>

namespace sonetto {

LWaveIn::~LWaveIn() {
    // Buffers go back while this class's overrides still exist; Reset also clears m_started, so a
    // late thread round reads nothing more.
    Reset();
    Shutdown();
}

void LWaveIn::OnOpened() {
    m_started = false;
}

LWaveResult LWaveIn::AddBuffer(LWaveBufferHeader& header) {
    std::lock_guard lock(m_lock);
    bool added = false;
    const LWaveResult result = Enqueue(header, added);
    if (added && m_started) {
        // A queue of one was empty before, so the thread may be asleep with no time limit while
        // frames wait in the ring.
        if (m_queue.size() == 1)
            Pump();
        WakeIfSleeping();
    }
    SignalDone();
    return result;
}

LWaveResult LWaveIn::Start() {
    std::lock_guard lock(m_lock);
    if (!m_pcm.IsOpen())
        return LWaveResult::kNotOpen;
    if (m_started)
        return LWaveResult::kOk;
    snd_pcm_t* pcm = m_pcm.Handle();
    if (snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED)
        snd_pcm_prepare(pcm);
    const int error = snd_pcm_start(pcm);
    // A failed start still returns kOk; the owner sees it in its buffers, which come back done
    // with no bytes.
    if (error < 0) {
        Fail("start failed", error);
        SignalDone();
        return LWaveResult::kOk;
    }
    m_started = true;
    WakeIfSleeping();
    return LWaveResult::kOk;
}

LWaveResult LWaveIn::Stop() {
    std::lock_guard lock(m_lock);
    if (!m_pcm.IsOpen())
        return LWaveResult::kNotOpen;
    if (m_started) {
        // Take what has been captured already before the stream stops.
        Pump();
        Halt();
    }
    // A nonzero offset implies a front buffer, because GiveBackFront clears it with each buffer it
    // removes.
    if (m_offset > 0)
        GiveBackFront();
    SignalDone();
    return LWaveResult::kOk;
}

LWaveResult LWaveIn::Reset() {
    std::lock_guard lock(m_lock);
    if (!m_pcm.IsOpen())
        return LWaveResult::kNotOpen;
    Halt();
    GiveBackAll();
    SignalDone();
    return LWaveResult::kOk;
}

void LWaveIn::Halt() {
    if (!m_started)
        return;
    m_pcm.Drop();
    m_started = false;
}

void LWaveIn::GiveBackFront() {
    LWaveBufferHeader& header = *m_queue.front();
    header.bytesRecorded = m_offset;
    // Removed before GiveBack, after which the owner may free the header.
    m_queue.pop_front();
    m_offset = 0;
    GiveBack(header);
}

void LWaveIn::GiveBackAll() {
    if (!m_queue.empty())
        GiveBackFront();
    for (LWaveBufferHeader* header : m_queue) {
        header->bytesRecorded = 0;
        GiveBack(*header);
    }
    m_queue.clear();
}

void LWaveIn::Pump() {
    if (!m_started)
        return;
    const uint32_t frameBytes = m_pcm.FrameBytes();
    int failures = 0; // as for playback: a device failing right after each recovery is given up
    while (!m_queue.empty() && !m_failed) {
        LWaveBufferHeader& header = *m_queue.front();
        // Only whole frames are read: with 4-byte frames, 1003 bytes give 1000. A buffer shorter
        // than one frame is handed back at once with 0 bytes.
        const uint32_t length = header.bufferLength - header.bufferLength % frameBytes;
        if (m_offset == 0)
            std::memset(header.data, 0, header.bufferLength);
        if (m_offset < length) {
            const snd_pcm_uframes_t frames = (length - m_offset) / frameBytes;
            const snd_pcm_sframes_t n =
                snd_pcm_readi(m_pcm.Handle(), header.data + m_offset, frames);
            if (n == -EAGAIN || n == 0)
                break;
            if (n < 0) {
                // An overrun loses what the ring held; capturing goes on into the same buffer.
                if (++failures > 8 || !m_pcm.Recover(static_cast<int>(n)))
                    Fail("read failed", static_cast<int>(n));
                continue;
            }
            // Only failures in a row count; the ninth gives the device up.
            failures = 0;
            m_offset += static_cast<uint32_t>(n) * frameBytes;
            if (m_offset < length)
                continue;
        }
        GiveBackFront();
    }
}

int LWaveIn::NextWait(bool& pollDevice) {
    // Without a buffer to fill, a readable stream would end every wait at once, so it is left
    // unpolled until AddBuffer wakes the thread.
    pollDevice = m_started && !m_queue.empty();
    return pollDevice ? 200 : kWaitInfinite;
}

} // namespace sonetto
