#pragma once
// Plays a sound source on a wave-out device: a feeding thread pulls frames from the source,
// converts them to 16-bit PCM into a ring of 64 device buffers of 100 ms each and queues them; a
// done-handler thread learns of played buffers, recycles them and records the play position and the
// levels of what was just heard. Position and level notices reach the owner on its own thread
// through LSoundPlayerNotify (at most one notice per played buffer; several may merge into one, and
// the one that arrives reports the latest buffer).
//
// A cued player loops a 100 ms cue buffer at the current position (four copies of the first 25 ms)
// until it plays, seeks or stops: the scrub sound heard while the transport is parked.
//
// States: closed; open and playing; open and cued. Every public call is for the owner's thread (the
// user-interface thread), which must also have made the player. Start, Stop, Cue, Play and Seek
// stop the feeding thread before they touch the device or the source, so the source is read by one
// thread at a time, and the buffer memory is freed only after the device has given every buffer
// back.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/LThread.h"
#include "app/LThreadQueuedNotify.h"
#include "app/LWakeSignal.h"
#include "devices/LSoundLevels.h"
#include "devices/LSoundPlayerNotify.h"
#include "devices/alsa/LWaveOut.h"
#include "process/LSignalObject.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LSoundPlayer : private LThread, private LThreadQueuedNotify {
public:
    static constexpr int kBufferCount = 64;
    // State bits.
    static constexpr uint16_t kClosed = 0;
    static constexpr uint16_t kOpen = 0x01;
    static constexpr uint16_t kCued = 0x04;

    LSoundPlayer();
    ~LSoundPlayer() override;

    // Closes any run before (as Stop), then opens the device for the source and plays it from its
    // current position; a source whose peak bound lies beyond 16-bit full scale plays through the
    // peak limiter. False, with the player closed, when the source is not usable or the device
    // cannot be opened.
    bool Start(LSoundSource source);
    // Why the last Start failed (the device and ALSA's reason); empty after one that succeeded.
    const std::string& GetStartError() const { return m_startError; }
    // Closes the device and releases the source. Nothing happens when closed.
    void Stop();
    // Loops a cue buffer at the current position. Nothing happens when closed or already cued.
    void Cue();
    // Leaves the cued state and plays on from the source's position; nothing happens when closed.
    void Play();
    // Moves an open player to a frame of its source, staying cued or playing.
    void Seek(int32_t frame);
    // Seeks an open player towards its source's end: cued, to the end itself; playing, to the last
    // second, so that it is heard. Nothing happens when closed.
    void SeekToEnd();

    uint16_t GetState() const { return m_state; }
    bool IsOpen() const { return (m_state & kOpen) != 0; }
    bool IsCued() const { return (m_state & kCued) != 0; }
    // The source position after the last buffer heard, in frames.
    int32_t GetPosition() const { return m_position.load(std::memory_order_acquire); }
    // The source being played (the empty source while closed).
    const LSoundSource& GetSource() const { return m_source; }
    LSoundLevels GetLevels() const;
    // Frames per device buffer of the current run: a tenth of the rate, within 20 ... 8192.
    int32_t GetFramesPerBuffer() const { return m_framesPerBuffer; }

    // The device setting: 0 = the default device, n = playback device n - 1. Read at each Start.
    void SetDevice(int32_t setting) { m_device = setting; }
    int32_t GetDevice() const { return m_device; }
    // Where the notices go (null: nowhere), with the cookie passed back in each.
    void SetNotify(LSoundPlayerNotify* notify, uint32_t cookie = 0);

    // Frames per device buffer for a rate.
    static int32_t FramesPerBufferFor(int32_t sampleRate);

private:
    class DoneHandlerThread;
    struct WaveHeader {
        uint32_t capacity = 0; // bytes
        LWaveBufferHeader header;
        LSoundLevels levels;
        // True while the feeder may fill the buffer. Set by the done handler (release) once it has
        // taken the buffer's position and levels; read by the feeder (acquire) before refilling.
        std::atomic<bool> free{true};
    };

    void ThreadFunction() override; // the feeding thread
    void OnNotify() override;       // EvNotify, on the owner's thread
    void DoneHandling(DoneHandlerThread& thread);

    void StartFeeding();
    void StopFeeding();
    void WriteCueBuffer();
    void FillHeader(WaveHeader& header, int32_t frames);
    // Waits on the buffer-free signal until `header` is free or the thread is asked to stop; true
    // when it is free.
    bool WaitForFree(WaveHeader& header, bool once);
    void Queue(WaveHeader& header);
    void PostNotice();
    void ReleaseBuffers();
    int32_t Milliseconds(int32_t frame) const;

    LSoundPlayerNotify m_emptyNotify;
    LSoundPlayerNotify* m_notify = &m_emptyNotify;
    uint32_t m_cookie = 0;
    int32_t m_device = 0;
    std::string m_startError;

    LWakeSignal m_callback;   // set by the device as buffers come back
    LWakeSignal m_bufferFree; // set by the done handler when it has recycled a buffer

    uint16_t m_state = kClosed;
    std::atomic<int32_t> m_position{0};
    std::atomic<bool> m_endDetected{false};
    std::atomic<bool> m_positionChanged{false};
    std::atomic<bool> m_noticePending{false}; // a notice is on its way to the owner
    mutable std::mutex m_levelLock;
    LSoundLevels m_levels;

    LSoundSource m_source;
    LWaveOut m_waveOut;
    uint8_t m_channels = 1;
    int32_t m_framesPerBuffer = 0;
    std::vector<LSample> m_readBuffer;
    std::unique_ptr<int16_t[]> m_memory;
    WaveHeader m_headers[kBufferCount];

    // Feeding-thread state shared with the done handler.
    std::atomic<int> m_completions{0};
    std::atomic<bool> m_feederRaised{false};
};

// What playing does once a rewind or fast forward ends: nothing (it was stopped), cue again, or
// play on from where the scan stopped.
enum class LScanResume { kNothing, kCue, kPlay };
inline LScanResume ScanResumeOf(const LSoundPlayer& player) {
    if (!player.IsOpen())
        return LScanResume::kNothing;
    return player.IsCued() ? LScanResume::kCue : LScanResume::kPlay;
}

} // namespace sonetto
