#include "devices/alsa/LWaveOut.h"

#include <algorithm>
#include <cerrno>
#include <map>

#include "base/LTrace.h"
#include "devices/alsa/LAlsaMixer.h"

namespace sonetto {

namespace {

// Volumes the layer applies itself, per PCM name, for devices without a stream volume control.
// Streams hold their device's entry, so a change reaches the sound that is playing.
class LSoftVolumes {
public:
    static LSoftVolumes& Instance() {
        static LSoftVolumes volumes;
        return volumes;
    }
    std::shared_ptr<std::atomic<uint32_t>> For(const std::string& name) {
        std::lock_guard lock(m_lock);
        auto& entry = m_volumes[name];
        if (!entry)
            entry = std::make_shared<std::atomic<uint32_t>>(0xFFFFFFFFu);
        return entry;
    }

private:
    std::mutex m_lock;
    std::map<std::string, std::shared_ptr<std::atomic<uint32_t>>> m_volumes;
};

// The element that plays the role of a wave-out stream's own volume.
snd_mixer_elem_t* StreamVolumeElement(const LAlsaMixer& mixer) {
    snd_mixer_elem_t* element = mixer.Find("PCM");
    return element && snd_mixer_selem_has_playback_volume(element) ? element : nullptr;
}

bool Full(uint32_t volume) {
    return volume == 0xFFFFFFFFu;
}

} // namespace

LWaveOut::~LWaveOut() {
    Reset();
    Shutdown();
}

void LWaveOut::OnOpened() {
    m_written.clear();
    m_framesWritten = 0;
    m_blocked = false;
    m_loopPasses = 0;
    m_volume = LSoftVolumes::Instance().For(m_pcm.Name());
}

LWaveResult LWaveOut::Write(LWaveBufferHeader& header) {
    std::lock_guard lock(m_lock);
    bool added = false;
    const LWaveResult result = Enqueue(header, added);
    // Most buffers fit into the ring at once; only the rest wait for the device thread.
    if (added && m_queue.size() == 1)
        Pump();
    if (!m_queue.empty() || !m_written.empty())
        WakeIfSleeping();
    SignalDone();
    return result;
}

LWaveResult LWaveOut::Reset() {
    std::lock_guard lock(m_lock);
    if (!m_pcm.IsOpen())
        return LWaveResult::kNotOpen;
    m_pcm.Drop();
    GiveBackAll();
    m_framesWritten = 0;
    m_blocked = false;
    SignalDone();
    return LWaveResult::kOk;
}

void LWaveOut::GiveBackAll() {
    for (LWaveBufferHeader* header : m_queue)
        GiveBack(*header);
    for (const Written& written : m_written)
        GiveBack(*written.header);
    m_queue.clear();
    m_written.clear();
    m_offset = 0;
    m_loopPasses = 0;
}

const uint8_t* LWaveOut::Scaled(const uint8_t* data, snd_pcm_uframes_t& frames) {
    const uint32_t volume = m_volume ? m_volume->load(std::memory_order_relaxed) : 0xFFFFFFFFu;
    if (Full(volume))
        return data;
    const uint32_t channels = m_pcm.FrameBytes() / 2;
    const size_t maxFrames = 8192;
    frames = std::min<snd_pcm_uframes_t>(frames, maxFrames);
    m_scaled.resize(maxFrames * channels);
    const int32_t left = static_cast<int32_t>(volume & 0xFFFF);
    const int32_t right = static_cast<int32_t>(volume >> 16);
    const auto* in = reinterpret_cast<const int16_t*>(data);
    for (size_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < channels; ++c) {
            const int32_t gain = (c % 2 == 0 || channels == 1) ? left : right;
            const size_t i = f * channels + c;
            m_scaled[i] = static_cast<int16_t>(in[i] * gain / 0xFFFF);
        }
    }
    return reinterpret_cast<const uint8_t*>(m_scaled.data());
}

void LWaveOut::Pump() {
    m_blocked = false;
    const uint32_t frameBytes = m_pcm.FrameBytes();
    // A device that fails again right after each recovery is given up on rather than retried for
    // ever.
    int failures = 0;
    while (!m_queue.empty() && !m_failed) {
        LWaveBufferHeader& header = *m_queue.front();
        const uint32_t flags = header.flags.load(std::memory_order_relaxed);
        const bool looping = (flags & kWaveBeginLoop) && (flags & kWaveEndLoop);
        const uint32_t length = header.bufferLength - header.bufferLength % frameBytes;
        if (looping && m_offset == 0) {
            const auto now = Clock::now();
            if (m_loopPasses == 0) {
                m_loopStart = now;
            } else {
                // A device without a clock would take the passes as fast as they come; keep them
                // at the pace of the sound, a ring's length ahead.
                const auto pass = std::chrono::milliseconds(
                    static_cast<int64_t>(length / frameBytes) * 1000 / m_pcm.SampleRate());
                const auto due = m_loopStart + pass * m_loopPasses -
                                 std::chrono::milliseconds(m_pcm.RingMilliseconds());
                if (now < due)
                    break;
            }
        }
        if (m_offset < length) {
            snd_pcm_uframes_t frames = (length - m_offset) / frameBytes;
            const uint8_t* data = Scaled(header.data + m_offset, frames);
            const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm.Handle(), data, frames);
            if (n == -EAGAIN) {
                m_blocked = true;
                break;
            }
            if (n < 0) {
                // An underrun means everything written so far has been played.
                if (n == -EPIPE || n == -ESTRPIPE) {
                    for (const Written& written : m_written)
                        GiveBack(*written.header);
                    m_written.clear();
                    m_framesWritten = 0;
                }
                if (++failures > 8 || !m_pcm.Recover(static_cast<int>(n)))
                    Fail("write failed", static_cast<int>(n));
                continue;
            }
            if (n == 0) {
                m_blocked = true;
                break;
            }
            failures = 0;
            m_offset += static_cast<uint32_t>(n) * frameBytes;
            m_framesWritten += n;
            if (m_offset < length)
                continue;
        }
        m_offset = 0;
        if (looping && ++m_loopPasses < std::max<uint32_t>(header.loops, 1))
            continue;
        m_loopPasses = 0;
        m_queue.pop_front();
        m_written.push_back({&header, m_framesWritten});
    }
    Complete();
}

int LWaveOut::NextWait(bool& pollDevice) {
    pollDevice = false;
    if (!m_queue.empty()) {
        if (m_blocked) {
            pollDevice = true;
            return m_pcm.PeriodMilliseconds();
        }
        // A looping buffer waits for its next pass.
        return std::max(1, m_pcm.PeriodMilliseconds() / 2);
    }
    if (!m_written.empty())
        return m_pcm.PeriodMilliseconds();
    return kWaitInfinite;
}

void LWaveOut::Complete() {
    if (m_written.empty())
        return;
    snd_pcm_t* pcm = m_pcm.Handle();
    int64_t played = m_framesWritten;
    const snd_pcm_state_t state = snd_pcm_state(pcm);
    if (state == SND_PCM_STATE_XRUN) {
        // The ring ran dry: all of it has been played. Ready the device for what comes next.
        m_pcm.Recover(-EPIPE);
        m_framesWritten = 0;
        for (Written& written : m_written)
            written.endFrame = 0;
        played = 0;
    } else if (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_DRAINING) {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) == 0 && delay > 0)
            played -= delay;
    } else if (state == SND_PCM_STATE_PREPARED) {
        // Frames wait in a ring that has not started; start it so they are heard.
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) == 0 && delay > 0) {
            snd_pcm_start(pcm);
            played -= delay;
        }
    }
    while (!m_written.empty() && m_written.front().endFrame <= played) {
        GiveBack(*m_written.front().header);
        m_written.pop_front();
    }
}

bool LWaveOut::SetVolume(int device, uint32_t volume) {
    const std::string name = LAlsaDeviceName(LAlsaDirection::kPlayback, device);
    if (name.empty())
        return false;
    LAlsaMixer mixer;
    if (mixer.Open(name)) {
        if (snd_mixer_elem_t* element = StreamVolumeElement(mixer)) {
            LAlsaMixer::SetPlaybackVolume(element, volume);
            return true;
        }
    }
    LSoftVolumes::Instance().For(name)->store(volume, std::memory_order_relaxed);
    return true;
}

uint32_t LWaveOut::GetVolume(int device) {
    const std::string name = LAlsaDeviceName(LAlsaDirection::kPlayback, device);
    if (name.empty())
        return 0;
    LAlsaMixer mixer;
    if (mixer.Open(name)) {
        if (snd_mixer_elem_t* element = StreamVolumeElement(mixer))
            return LAlsaMixer::GetPlaybackVolume(element);
    }
    return LSoftVolumes::Instance().For(name)->load(std::memory_order_relaxed);
}

} // namespace sonetto
