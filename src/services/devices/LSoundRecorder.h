#pragma once
// Records from a wave-in device into a sound sink: converts the device's 16-bit PCM to samples,
// takes the DC offset out, measures a peak level per channel and can start and stop by itself on
// the signal: voice-activated recording with a start threshold, a stop threshold 4 dB lower, a
// silence delay, and a pre-roll of up to 50 ms from before the sound began.
//
// States: stopped; waiting (armed, listening for sound at or above the start threshold); recording.
// While a run is active its capture thread alone touches the sink; Stop and Restart stop the thread
// before they do. Position, level and state notices reach the owner on its own thread through
// LSoundRecorderNotify. Every public call is for the owner's thread, which must also have made the
// recorder.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/LThread.h"
#include "app/LThreadQueuedNotify.h"
#include "app/LWakeSignal.h"
#include "devices/LSoundLevels.h"
#include "devices/LSoundRecorderNotify.h"
#include "devices/alsa/LWaveIn.h"
#include "process/LSignalObject.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LSoundRecorder : private LThread, private LThreadQueuedNotify {
public:
    static constexpr int kBufferCount = 30;
    enum State : uint8_t { kStopped = 0, kWaiting = 1, kRecording = 2 };
    // Start flags.
    static constexpr uint32_t kWaitForGo = 0x01;      // the device starts only after Go()
    static constexpr uint32_t kBeginRecording = 0x02; // begin in kRecording instead of kWaiting
    // Silence after which recording returns to waiting, for the "Vor" setting on and off.
    static constexpr int32_t kVoiceStopDelay = 5000;
    static constexpr int32_t kNoStopDelay = 216000000;

    LSoundRecorder();
    ~LSoundRecorder() override;

    // Starts a run into `sink` (stopping any run before). The start threshold is in dB (-127: the
    // first buffer starts); `maxMilliseconds` > 0 stops the run once the sink holds more than that.
    // False, with nothing running, when the sink is empty or unusable or the device cannot be
    // opened.
    bool Start(LSoundSink sink, int32_t stopDelayMilliseconds, int startThreshold,
               int32_t maxMilliseconds, uint32_t flags);
    // The re-take: discards what the sink holds and listens again. Nothing happens when stopped.
    void Restart();
    // Ends the run, trimming the sink to 50 ms past the last loud buffer, and releases the sink.
    void Stop();
    // Lets a run started with kWaitForGo begin capturing.
    void Go() { m_go.Set(); }

    State GetState() const { return m_state.load(std::memory_order_acquire); }
    // The sink's length in milliseconds as of the last buffer at or above the stop threshold.
    int32_t GetPosition() const { return m_position.load(std::memory_order_acquire); }
    LSoundLevels GetLevels() const;

    // The device setting: 0 = the default input, n = input device n - 1.
    void SetDevice(int8_t setting) { m_device = setting; }
    int8_t GetDevice() const { return m_device; }
    // Where the notices go (null: nowhere).
    void SetNotify(LSoundRecorderNotify* notify);

    // Frames per device buffer for a rate: a tenth of it, within 20 ... 8192.
    static int32_t FramesPerBufferFor(int32_t sampleRate);
    // The DC filter's factor for a rate: 192000 / rate + 1.
    static int32_t DCFactorFor(int32_t sampleRate);

private:
    void ThreadFunction() override; // the capture thread
    void OnNotify() override;       // EvNotify, on the owner's thread
    // Starts the capture thread and waits up to that long for it to report; false, with the
    // thread ended and the sink released, when the device could not be opened.
    bool StartCapture(int milliseconds);
    void PostNotice();
    int32_t SinkMilliseconds() const;
    int32_t ToFrames(int32_t milliseconds) const;
    void SendState();

    LSoundRecorderNotify m_emptyNotify;
    LSoundRecorderNotify* m_notify = &m_emptyNotify;
    int8_t m_device = 0;

    std::atomic<State> m_state{kStopped};
    LSoundSink m_sink;
    std::atomic<int32_t> m_position{0};
    LSignalObject m_started;
    LSignalObject m_go;
    LWakeSignal m_callback; // set by the device as buffers come back
    LWaveIn m_waveIn;
    mutable std::mutex m_levelLock;
    LSoundLevels m_levels;

    uint8_t m_channels = 1;
    int32_t m_sampleRate = 44100;
    int32_t m_maxMilliseconds = 0;
    int m_startThreshold = 0;
    int m_stopThreshold = 0;
    int32_t m_stopDelay = 0;
    bool m_beganRecording = false;

    // Set by the capture thread for the owner's thread.
    std::atomic<bool> m_maxTimeReached{false};
    std::atomic<bool> m_levelsChanged{false};
    std::atomic<bool> m_stateChanged{false};
    std::atomic<bool> m_noticePending{false};
};

} // namespace sonetto
