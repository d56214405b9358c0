#pragma once
// An ALSA PCM stream of 16-bit little-endian interleaved frames, opened non-blocking, with a wait
// that another descriptor can cut short. The wave-out and wave-in devices are built on it; it is
// not thread-safe by itself (they call it under their own lock, and only poll outside it).

#include <alsa/asoundlib.h>

#include <cstdint>
#include <string>

#include "devices/alsa/LAlsaDevices.h"

namespace sonetto {

class LAlsaPcm {
public:
    LAlsaPcm() = default;
    ~LAlsaPcm() { Close(); }
    LAlsaPcm(const LAlsaPcm&) = delete;
    LAlsaPcm& operator=(const LAlsaPcm&) = delete;

    // Opens the device for that rate and channel count, with a ring of about 100 ms in periods of
    // about 25 ms. Without `convert` the device must take the format as it is (no resampling);
    // with it, ALSA's plug layer converts whatever the device lacks. A playback stream starts with
    // the first frame written. Without success, `refused` tells a device that opened but refused
    // the format from one that did not open at all.
    bool Open(const std::string& name, LAlsaDirection direction, int32_t sampleRate,
              uint8_t channels, bool convert, bool* refused = nullptr);
    void Close();
    // Why the last Open failed, in ALSA's words (snd_strerror) or as the format refused; empty
    // after one that succeeded.
    const std::string& OpenError() const { return m_openError; }

    bool IsOpen() const { return m_pcm != nullptr; }
    snd_pcm_t* Handle() const { return m_pcm; }
    const std::string& Name() const { return m_name; }
    uint32_t FrameBytes() const { return m_frameBytes; }
    int32_t SampleRate() const { return m_sampleRate; }
    // Milliseconds of one period, at least 1.
    int PeriodMilliseconds() const { return m_periodMs; }
    int RingMilliseconds() const { return m_ringMs; }

    // Stops the stream at once, dropping what its ring holds, and readies it for a new start.
    void Drop();
    // Brings the stream back after an xrun (-EPIPE) or a suspend (-ESTRPIPE) and restarts a
    // capture stream that was running. False when the error is of another kind or recovery fails.
    bool Recover(int error);

    // Waits until the stream is ready for reading or writing, `interruptFd` or `stopFd` is
    // readable, or the time runs out. Call Wait without holding the owner's lock; fetch the
    // descriptors before it (PollDescriptors) and hand what it saw back to ALSA after it
    // (TakeEvents) under the lock: plug-in devices clear their descriptors only then, and would
    // wake every wait at once otherwise.
    struct PollSet {
        pollfd fds[8];
        int count = 0;
    };
    PollSet PollDescriptors() const;
    static void Wait(PollSet& set, int interruptFd, int stopFd, int milliseconds);
    void TakeEvents(PollSet& set) const;

private:
    snd_pcm_t* m_pcm = nullptr;
    std::string m_name;
    std::string m_openError;
    LAlsaDirection m_direction = LAlsaDirection::kPlayback;
    uint32_t m_frameBytes = 2;
    int32_t m_sampleRate = 0;
    int m_periodMs = 25;
    int m_ringMs = 100;
};

} // namespace sonetto
