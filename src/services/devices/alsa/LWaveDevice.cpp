/*
 * Runs the queue and the device thread that playback and capture have in common. Open readies the
 * stream and then starts the thread, whose rounds pump the stream under m_lock, signal returned
 * buffers, and wait with the lock released. Owner calls put buffers in through Enqueue; GiveBack
 * marks them done, and a later SignalDone tells the owner once for the whole batch. Shutdown stops
 * the thread before it closes the stream.
 */
#include "devices/alsa/LWaveDevice.h"

#include "base/LTrace.h"

namespace sonetto {

class LWaveDevice::DeviceThread final : public LThread {
public:
    explicit DeviceThread(LWaveDevice& device) : m_device(device) {}
    // The stop belongs in this destructor: ThreadFunction is this class's override, and this part
    // of the object is gone once the base destructor runs.
    ~DeviceThread() override { StopThreadTimed(5000); }

protected:
    void ThreadFunction() override {
        while (!StopRequested())
            m_device.ThreadRound(StopSignal().Handle());
    }

private:
    LWaveDevice& m_device;
};

LWaveDevice::LWaveDevice(LAlsaDirection direction) : m_direction(direction) {}

// Derived destructors must have called Shutdown already, because the thread calls their Pump and
// NextWait; by now those overrides no longer exist.
LWaveDevice::~LWaveDevice() {
    Shutdown();
}

bool LWaveDevice::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_pcm.IsOpen();
}

LWaveResult LWaveDevice::Open(int device, int32_t sampleRate, uint8_t channels,
                              LWakeSignal* doneSignal, uint32_t flags) {
    if (IsOpen())
        return LWaveResult::kBadDevice;
    const std::string name = LAlsaDeviceName(m_direction, device);
    {
        std::lock_guard lock(m_lock);
        if (name.empty()) {
            m_openError = "device " + std::to_string(device + 1) + " is not in ALSA's device list";
            return LWaveResult::kBadDevice;
        }
        bool refused = false;
        if (!m_pcm.Open(name, m_direction, sampleRate, channels, (flags & kWaveMapped) != 0,
                        &refused)) {
            m_openError = "\"" + name + "\": " + m_pcm.OpenError();
            return refused ? LWaveResult::kBadFormat : LWaveResult::kBadDevice;
        }
        m_openError.clear();
        m_doneSignal = doneSignal;
        m_signalDue = false;
        m_sleeping = false;
        m_failed = false;
        m_offset = 0;
        // Runs after the stream is open, since an override may read m_pcm (LWaveOut takes its
        // name), and before the thread can call Pump.
        OnOpened();
    }
    m_wake.Reset();
    m_thread = std::make_unique<DeviceThread>(*this);
    m_thread->Start(LThreadPriority::kTimeCritical);
    return LWaveResult::kOk;
}

std::string LWaveDevice::OpenError() const {
    std::lock_guard lock(m_lock);
    return m_openError;
}

LWaveResult LWaveDevice::Prepare(LWaveBufferHeader& header) {
    header.flags.fetch_or(kWavePrepared, std::memory_order_acq_rel);
    return LWaveResult::kOk;
}

LWaveResult LWaveDevice::Unprepare(LWaveBufferHeader& header) {
    if (header.IsQueued())
        return LWaveResult::kStillPlaying;
    header.flags.fetch_and(~static_cast<uint32_t>(kWavePrepared), std::memory_order_acq_rel);
    return LWaveResult::kOk;
}

LWaveResult LWaveDevice::Close() {
    {
        std::lock_guard lock(m_lock);
        if (!m_pcm.IsOpen())
            return LWaveResult::kNotOpen;
        if (!m_queue.empty() || HoldsMore())
            return LWaveResult::kStillPlaying;
    }
    // The lock is released first: the thread needs it to finish its round, so waiting for the
    // thread while holding it would block both.
    Shutdown();
    return LWaveResult::kOk;
}

void LWaveDevice::Shutdown() {
    m_thread.reset();
    std::lock_guard lock(m_lock);
    m_pcm.Close();
    // Events seen on the closed stream must not be handed to the next one opened.
    m_polled.count = 0;
    m_doneSignal = nullptr;
}

LWaveResult LWaveDevice::Enqueue(LWaveBufferHeader& header, bool& added) {
    added = false;
    if (!m_pcm.IsOpen())
        return LWaveResult::kNotOpen;
    const uint32_t flags = header.flags.load(std::memory_order_acquire);
    if (!(flags & kWavePrepared))
        return LWaveResult::kUnprepared;
    // Queued already: a second entry would hand the same buffer back twice.
    if (flags & kWaveInQueue)
        return LWaveResult::kOk;
    header.bytesRecorded = 0;
    header.flags.store((flags & ~static_cast<uint32_t>(kWaveDone)) | kWaveInQueue,
                       std::memory_order_release);
    m_queue.push_back(&header);
    // The new header is in the queue by now, so GiveBackAll returns it too; the caller gets kOk,
    // and the buffer shows kWaveDone.
    if (m_failed)
        GiveBackAll();
    else
        added = true;
    return LWaveResult::kOk;
}

// The caller holds m_lock and must not touch the header afterwards, as the owner may free it.
// Other flags survive: 0x12 (prepared, in queue) becomes 0x03 (prepared, done).
void LWaveDevice::GiveBack(LWaveBufferHeader& header) {
    const uint32_t flags = header.flags.load(std::memory_order_relaxed);
    // The release store publishes the end of the device's use of the data (and bytesRecorded).
    header.flags.store((flags & ~static_cast<uint32_t>(kWaveInQueue)) | kWaveDone,
                       std::memory_order_release);
    m_signalDue = true;
}

void LWaveDevice::SignalDone() {
    if (m_signalDue && m_doneSignal) {
        m_signalDue = false;
        m_doneSignal->Set();
    }
}

void LWaveDevice::WakeIfSleeping() {
    // Set only for waits without a time limit; a limited wait ends by itself. Clearing it here
    // makes several calls in a row raise one wake.
    if (m_sleeping) {
        m_sleeping = false;
        m_wake.Set();
    }
}

void LWaveDevice::Fail(const char* why, int error) {
    LTRACE("LWaveDevice %s %s: %s", m_pcm.Name().c_str(), why, snd_strerror(error));
    // A device that has stopped working gives every buffer back, so that its owner is never left
    // waiting for buffers that will not be played or filled.
    m_failed = true;
    GiveBackAll();
}

void LWaveDevice::ThreadRound(int stopFd) {
    bool pollDevice = false;
    int wait = kWaitInfinite;
    LAlsaPcm::PollSet& set = m_polled;
    {
        std::lock_guard lock(m_lock);
        m_pcm.TakeEvents(set);
        if (m_pcm.IsOpen() && !m_failed)
            Pump();
        SignalDone();
        wait = m_failed ? kWaitInfinite : NextWait(pollDevice);
        if (pollDevice)
            set = m_pcm.PollDescriptors();
        m_sleeping = wait == kWaitInfinite;
        // Wakes are set under the lock, so one set before this point announced state that this
        // round has just served; nothing is lost by clearing it.
        m_wake.Reset();
    }
    // m_polled is used without the lock here: while the thread runs, nothing else touches it.
    LAlsaPcm::Wait(set, m_wake.Handle(), stopFd, wait);
}

} // namespace sonetto
