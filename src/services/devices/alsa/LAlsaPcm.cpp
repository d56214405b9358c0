/*
 * Negotiates a non-blocking 16-bit PCM stream with ALSA, keeps the frame size and the period and
 * ring times that result, and brings the stream back after errors. Waiting takes three steps:
 * PollDescriptors copies the stream's descriptors into a set, Wait polls them and notes there what
 * it saw, and TakeEvents hands that to ALSA and empties the set. Wait touches no member, which
 * lets it run without the owner's lock.
 */
#include "devices/alsa/LAlsaPcm.h"

#include <poll.h>

#include <cerrno>

#include "base/LTrace.h"

namespace sonetto {

namespace {

constexpr unsigned kRingMicroseconds = 100000;
constexpr unsigned kPeriodMicroseconds = 25000;

// Each accepted setting narrows what the later ones may choose, and the exact rate (direction 0)
// makes a device that cannot run at it fail here. Ring and period are only requests, so their real
// sizes are read back once the configuration is installed.
bool SetParameters(snd_pcm_t* pcm, int32_t sampleRate, uint8_t channels, bool convert,
                   snd_pcm_uframes_t* periodFrames, snd_pcm_uframes_t* ringFrames) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
        snd_pcm_hw_params_set_rate_resample(pcm, hw, convert ? 1 : 0) < 0 ||
        snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, channels) < 0 ||
        snd_pcm_hw_params_set_rate(pcm, hw, static_cast<unsigned>(sampleRate), 0) < 0)
        return false;
    unsigned ring = kRingMicroseconds;
    unsigned period = kPeriodMicroseconds;
    int dir = 0;
    // Devices with fixed rings refuse these; what they offer instead is fine.
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &ring, &dir);
    // The call before may have written its rounding direction into dir; the period request starts
    // from 0 again.
    dir = 0;
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, &dir);
    if (snd_pcm_hw_params(pcm, hw) < 0)
        return false;
    snd_pcm_hw_params_get_period_size(hw, periodFrames, &dir);
    snd_pcm_hw_params_get_buffer_size(hw, ringFrames);

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) < 0)
        return false;
    // Playback starts with the first frame: a source shorter than the ring must still be heard.
    // Capture is started explicitly.
    snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
    // Poll reports the stream ready once a whole period can be moved, not for each single frame.
    snd_pcm_sw_params_set_avail_min(pcm, sw, *periodFrames);
    return snd_pcm_sw_params(pcm, sw) >= 0;
}

// Rounds down but never below 1, so a wait made from it cannot become a busy loop: 1102 frames at
// 44100 Hz give 24, 32 frames at 48000 Hz give 1.
int FramesToMs(snd_pcm_uframes_t frames, int32_t rate) {
    const long long ms = static_cast<long long>(frames) * 1000 / (rate > 0 ? rate : 1);
    return ms < 1 ? 1 : static_cast<int>(ms);
}

} // namespace

bool LAlsaPcm::Open(const std::string& name, LAlsaDirection direction, int32_t sampleRate,
                    uint8_t channels, bool convert, bool* refused) {
    LAlsaInit();
    Close();
    if (refused)
        *refused = false;
    m_openError.clear();
    if (name.empty() || sampleRate <= 0 || channels == 0) {
        m_openError = "no device";
        return false;
    }
    const std::string openName = convert ? LAlsaPlugName(name) : name;
    const snd_pcm_stream_t stream =
        direction == LAlsaDirection::kPlayback ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
    snd_pcm_t* pcm = nullptr;
    int error = snd_pcm_open(&pcm, openName.c_str(), stream, SND_PCM_NONBLOCK);
    if (error < 0) {
        LTRACE("LAlsaPcm::Open %s: %s", openName.c_str(), snd_strerror(error));
        m_openError = snd_strerror(error);
        return false;
    }
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_uframes_t ringFrames = 0;
    if (!SetParameters(pcm, sampleRate, channels, convert, &periodFrames, &ringFrames)) {
        LTRACE("LAlsaPcm::Open %s refuses %d Hz, %d channels, 16 bits", openName.c_str(),
               sampleRate, channels);
        snd_pcm_close(pcm);
        m_openError = "does not take " + std::to_string(sampleRate) + " Hz, " +
                      std::to_string(channels) + (channels == 1 ? " channel" : " channels") +
                      ", 16 bits";
        if (refused)
            *refused = true;
        return false;
    }
    m_pcm = pcm;
    // The plain name is kept, not openName: LWaveOut finds its software volume by it, and
    // SetVolume looks under the plain name too.
    m_name = name;
    m_direction = direction;
    m_frameBytes = 2u * channels;
    m_sampleRate = sampleRate;
    m_periodMs = FramesToMs(periodFrames, sampleRate);
    m_ringMs = FramesToMs(ringFrames, sampleRate);
    return true;
}

void LAlsaPcm::Close() {
    if (m_pcm) {
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }
}

void LAlsaPcm::Drop() {
    if (!m_pcm)
        return;
    snd_pcm_drop(m_pcm);
    snd_pcm_prepare(m_pcm);
}

bool LAlsaPcm::Recover(int error) {
    if (!m_pcm)
        return false;
    if (error == -ESTRPIPE) {
        // -EAGAIN means the device is still suspended; poll without descriptors serves as a 10 ms
        // sleep between tries.
        int resumed;
        while ((resumed = snd_pcm_resume(m_pcm)) == -EAGAIN)
            poll(nullptr, 0, 10);
        if (resumed == 0)
            return true;
        error = -EPIPE; // the device cannot resume: start it afresh
    }
    if (error != -EPIPE)
        return false;
    if (snd_pcm_prepare(m_pcm) < 0)
        return false;
    // Playback needs no start here, as the start threshold of 1 makes the next write do it.
    if (m_direction == LAlsaDirection::kCapture)
        return snd_pcm_start(m_pcm) >= 0;
    return true;
}

LAlsaPcm::PollSet LAlsaPcm::PollDescriptors() const {
    PollSet set;
    if (!m_pcm)
        return set;
    const int count = snd_pcm_poll_descriptors_count(m_pcm);
    // At most six, so that Wait's array of ten also has room for its two extra descriptors. With
    // more, the set stays empty and Wait relies on those two and the time limit.
    if (count > 0 && count <= 6)
        set.count = snd_pcm_poll_descriptors(m_pcm, set.fds, static_cast<unsigned>(count));
    if (set.count < 0)
        set.count = 0;
    return set;
}

void LAlsaPcm::Wait(PollSet& set, int interruptFd, int stopFd, int milliseconds) {
    pollfd fds[10];
    int n = 0;
    for (int i = 0; i < set.count; ++i)
        fds[n++] = set.fds[i];
    for (const int fd : {interruptFd, stopFd}) {
        if (fd >= 0)
            fds[n++] = {fd, POLLIN, 0};
    }
    while (poll(fds, static_cast<nfds_t>(n), milliseconds) < 0 && errno == EINTR) {
    }
    // The stream's descriptors were copied first, so both arrays share their indices.
    for (int i = 0; i < set.count; ++i)
        set.fds[i].revents = fds[i].revents;
}

void LAlsaPcm::TakeEvents(PollSet& set) const {
    if (!m_pcm || set.count == 0)
        return;
    unsigned short revents = 0;
    snd_pcm_poll_descriptors_revents(m_pcm, set.fds, static_cast<unsigned>(set.count), &revents);
    set.count = 0;
}

} // namespace sonetto
