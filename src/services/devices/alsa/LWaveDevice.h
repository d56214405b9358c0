#pragma once
// What the wave-out and wave-in devices share: the ALSA stream, the queue of the owner's buffers
// under one lock, the hand-back of finished buffers, and the device thread that serves the stream
// whenever the owner's own calls could not (the ring was full or empty, a loop waits for its next
// pass, played buffers wait to be seen).
//
// Everything below the public part runs under m_lock. The owner's calls take it briefly; the
// device thread holds it only while it serves the stream, never while it waits.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "app/LThread.h"
#include "app/LWakeSignal.h"
#include "devices/alsa/LAlsaPcm.h"
#include "devices/alsa/LWaveBufferHeader.h"
#include "process/LSignalObject.h"

namespace sonetto {

enum class LWaveResult {
    kOk = 0,
    kBadDevice,    // no such device, or it cannot be opened
    kBadFormat,    // the device refuses the rate or channel count
    kNotOpen,      // the call needs an open device
    kUnprepared,   // the header was not prepared
    kStillPlaying, // the device still holds the buffer (Unprepare) or some buffer (Close)
};

// Open flag: let ALSA's plug layer convert the format for the device (the mapped open).
inline constexpr uint32_t kWaveMapped = 0x01;

class LWaveDevice {
public:
    LWaveDevice(const LWaveDevice&) = delete;
    LWaveDevice& operator=(const LWaveDevice&) = delete;

    // Opens device number `device` (-1 = "default", n = the n-th device of the hints) for 16-bit
    // frames at the rate and channel count; `doneSignal` (may be null) is set whenever buffers come
    // back. Without kWaveMapped the device must take the format as it is.
    LWaveResult Open(int device, int32_t sampleRate, uint8_t channels, LWakeSignal* doneSignal,
                     uint32_t flags = 0);
    LWaveResult Prepare(LWaveBufferHeader& header);
    // kStillPlaying while the device holds the buffer.
    LWaveResult Unprepare(LWaveBufferHeader& header);
    // kStillPlaying while the device holds any buffer.
    LWaveResult Close();
    bool IsOpen() const;
    // Why the last Open failed: the ALSA device name in quotes and ALSA's reason ("\"default\": No
    // such file or directory"); empty after one that succeeded.
    std::string OpenError() const;

protected:
    explicit LWaveDevice(LAlsaDirection direction);
    // Derived destructors hand every buffer back and call Shutdown first.
    virtual ~LWaveDevice();

    // Stops the device thread and closes the stream, whatever is queued.
    void Shutdown();

    // Serves the stream as far as it goes without waiting.
    virtual void Pump() = 0;
    // How long the device thread may wait before the next Pump (kWaitInfinite when only the owner
    // can give it more to do), and whether the stream's own readiness should wake it.
    virtual int NextWait(bool& pollDevice) = 0;
    // Clears the derived state for a freshly opened stream.
    virtual void OnOpened() {}
    // True while buffers other than m_queue's are held.
    virtual bool HoldsMore() const { return false; }

    // Checks the header and appends it to the queue. kOk with `added` false when it is queued
    // already; a failed device hands it back at once.
    LWaveResult Enqueue(LWaveBufferHeader& header, bool& added);
    // Marks the buffer done and the done signal due.
    void GiveBack(LWaveBufferHeader& header);
    // Sets the done signal if buffers came back since the last time.
    void SignalDone();
    // Wakes the device thread when it waits with no time limit and has work now.
    void WakeIfSleeping();
    // Logs the failure and leaves the device failed: it hands every buffer back from then on.
    void Fail(const char* why, int error);
    virtual void GiveBackAll() = 0;

    mutable std::mutex m_lock;
    LAlsaPcm m_pcm;
    std::deque<LWaveBufferHeader*> m_queue; // the front one in progress up to m_offset bytes
    uint32_t m_offset = 0;
    bool m_failed = false;

private:
    std::string m_openError;
    class DeviceThread;
    void ThreadRound(int stopFd);

    LAlsaDirection m_direction;
    LWakeSignal* m_doneSignal = nullptr;
    bool m_signalDue = false;
    bool m_sleeping = false;
    LSignalObject m_wake;
    LAlsaPcm::PollSet m_polled; // the device thread's own: what its last wait saw
    std::unique_ptr<DeviceThread> m_thread;
};

} // namespace sonetto
