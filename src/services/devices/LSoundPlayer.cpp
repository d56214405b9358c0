#include "devices/LSoundPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/LTrace.h"
#include "formats/LPCMSampleCodec.h"
#include "stream/LSRCNull.h"
#include "stream/LSRCPeakLimit.h"
#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

// Passes of the cue loop: as good as endless; the loop ends with a reset.
constexpr uint32_t kCueLoops = 0x7FFFFFFF;

// Position notices come no closer together than this: a device without a clock hands buffers back
// as fast as they are written, and the owner needs no more than a hundred updates a second. The
// last one is never held back for longer.
constexpr auto kNoticeSpacing = std::chrono::milliseconds(10);
// The least time between two rounds of the done handler.
constexpr auto kRecycleSpacing = std::chrono::milliseconds(2);

} // namespace

// Learns of played buffers and recycles them.
class LSoundPlayer::DoneHandlerThread final : public LThread {
public:
    explicit DoneHandlerThread(LSoundPlayer& player) : m_player(player) {}
    ~DoneHandlerThread() override { StopThreadTimed(5000); }

    bool Stopping() const { return StopRequested(); }
    const LSignalObject& Stop() const { return StopSignal(); }

protected:
    void ThreadFunction() override { m_player.DoneHandling(*this); }

private:
    LSoundPlayer& m_player;
};

LSoundPlayer::LSoundPlayer() = default;

LSoundPlayer::~LSoundPlayer() {
    Stop();
    StopThreadTimed(5000);
}

void LSoundPlayer::SetNotify(LSoundPlayerNotify* notify, uint32_t cookie) {
    m_notify = notify ? notify : &m_emptyNotify;
    m_cookie = cookie;
}

int32_t LSoundPlayer::FramesPerBufferFor(int32_t sampleRate) {
    return std::clamp(sampleRate / 10, 20, 8192);
}

LSoundLevels LSoundPlayer::GetLevels() const {
    std::lock_guard lock(m_levelLock);
    return m_levels;
}

int32_t LSoundPlayer::Milliseconds(int32_t frame) const {
    LSoundTime time;
    time.SetSamples(frame, m_source->GetSampleRate());
    return time.GetMilliseconds();
}

bool LSoundPlayer::Start(LSoundSource source) {
    Stop();
    m_startError.clear();
    if (!source->IsOk()) {
        m_startError = "the sound cannot be read";
        return false;
    }
    // Sources that may go beyond 16-bit full scale (documents, decoders) are limited first, so
    // that their loud passages are turned down rather than clipped.
    LSPPeakLimit limit(FullScale);
    m_source = limit.OpenSource(source);
    m_channels = std::max<uint8_t>(m_source->GetChannels(), 1);
    const int32_t rate = m_source->GetSampleRate();

    if (m_waveOut.Open(m_device - 1, rate, m_channels, &m_callback) != LWaveResult::kOk &&
        m_waveOut.Open(m_device - 1, rate, m_channels, &m_callback, kWaveMapped) !=
            LWaveResult::kOk) {
        m_startError = m_waveOut.OpenError();
        LTRACE("LSoundPlayer::Start unable to open device %d: %s", m_device, m_startError.c_str());
        m_source.Reset();
        return false;
    }

    m_framesPerBuffer = FramesPerBufferFor(rate);
    const size_t bufferSamples = static_cast<size_t>(m_framesPerBuffer) * m_channels;
    m_readBuffer.assign(bufferSamples, 0);
    m_memory = std::make_unique_for_overwrite<int16_t[]>(bufferSamples * kBufferCount);
    for (int k = 0; k < kBufferCount; ++k) {
        WaveHeader& h = m_headers[k];
        h.capacity = static_cast<uint32_t>(bufferSamples * 2);
        h.header.data =
            reinterpret_cast<uint8_t*>(m_memory.get() + bufferSamples * static_cast<size_t>(k));
        h.header.bufferLength = h.capacity;
        h.header.loops = 0;
        h.header.flags.store(0, std::memory_order_relaxed);
        h.levels = LSoundLevels{};
        h.free.store(true, std::memory_order_relaxed);
        m_waveOut.Prepare(h.header);
    }

    m_state = kOpen;
    m_endDetected.store(false);
    m_positionChanged.store(false);
    const int32_t start = m_source->GetPositionSample();
    m_position.store(start, std::memory_order_release);
    StartFeeding();
    // The position it starts from: the first buffers may have been heard already.
    m_notify->EvPlayerStarted(m_cookie);
    m_notify->EvPlayerPosition(m_cookie, Milliseconds(start));
    return true;
}

void LSoundPlayer::StartFeeding() {
    LThread::Start(LThreadPriority::kNormal);
}

void LSoundPlayer::StopFeeding() {
    // The feeding thread resets the device as it ends, handing every buffer back.
    StopThreadTimed(5000);
}

void LSoundPlayer::ReleaseBuffers() {
    m_waveOut.Reset();
    // The memory goes only once the device has handed back every buffer. A reset hands them back
    // at once; should a buffer still be held, wait for it (and say so) rather than free memory the
    // device may still read.
    int waited = 0;
    for (WaveHeader& h : m_headers) {
        while (m_waveOut.Unprepare(h.header) == LWaveResult::kStillPlaying) {
            if (waited == 1000)
                LTRACE("LSoundPlayer::Stop the device holds buffers after 1000 ms");
            m_waveOut.Reset();
            m_callback.WaitUnless(nullptr, 50, [] { return false; });
            waited += 50;
        }
    }
    m_waveOut.Close();
    m_memory.reset();
    m_readBuffer.clear();
    m_readBuffer.shrink_to_fit();
}

void LSoundPlayer::Stop() {
    if (m_state == kClosed)
        return;
    StopFeeding();
    ReleaseBuffers();
    m_source.Reset();
    m_state = kClosed;
    m_endDetected.store(false);
    m_positionChanged.store(false);
    m_position.store(0, std::memory_order_release);
    m_notify->EvPlayerStopped(m_cookie);
}

void LSoundPlayer::Cue() {
    if (!IsOpen() || IsCued())
        return;
    StopFeeding();
    m_source->Seek(GetPosition());
    m_position.store(m_source->GetPositionSample(), std::memory_order_release);
    WriteCueBuffer();
    m_state = kOpen | kCued;
    m_endDetected.store(false);
    m_positionChanged.store(false);
    m_notify->EvPlayerCued(m_cookie);
    m_notify->EvPlayerPosition(m_cookie, Milliseconds(GetPosition()));
}

void LSoundPlayer::Play() {
    if (!IsOpen())
        return;
    if (IsCued()) {
        m_waveOut.Reset();
        m_state = kOpen;
        StartFeeding();
    }
    m_notify->EvPlayerStarted(m_cookie);
}

void LSoundPlayer::Seek(int32_t frame) {
    if (!IsOpen())
        return;
    StopFeeding();
    m_waveOut.Reset();
    m_source->Seek(frame);
    const int32_t position = m_source->GetPositionSample();
    m_position.store(position, std::memory_order_release);
    m_endDetected.store(false);
    m_positionChanged.store(false);
    if (IsCued())
        WriteCueBuffer();
    else
        StartFeeding();
    m_notify->EvPlayerPosition(m_cookie, Milliseconds(position));
}

void LSoundPlayer::SeekToEnd() {
    if (!IsOpen())
        return;
    const int32_t end = m_source->GetEndSample();
    Seek(IsCued() ? end : std::max(end - m_source->GetSampleRate(), 0));
}

void LSoundPlayer::FillHeader(WaveHeader& h, int32_t frames) {
    const size_t samples = static_cast<size_t>(frames) * m_channels;
    m_source->Read(m_readBuffer.data(), frames);
    // 16-bit PCM with rounding, saturating: the peak limiter in front of the device lowers loud
    // passages but does not promise every sample stays within full scale, and keeping the low 16
    // bits would turn an overshoot into a crack of the other sign.
    EncodePCMSamples(2, m_readBuffer.data(), h.header.data, samples);
    MeasureMeanSquareLevels(m_readBuffer.data(), frames, m_channels, h.levels);
}

void LSoundPlayer::Queue(WaveHeader& h) {
    h.free.store(false, std::memory_order_relaxed);
    m_waveOut.Write(h.header);
}

void LSoundPlayer::WriteCueBuffer() {
    WaveHeader& h = m_headers[0];
    const int32_t f = m_framesPerBuffer;
    const int32_t q = (f + 3) >> 2;
    const size_t frameBytes = 2u * m_channels;
    FillHeader(h, q);
    // Four copies of the first 25 ms fill the 100 ms buffer.
    uint8_t* data = h.header.data;
    const size_t quarter = static_cast<size_t>(q) * frameBytes;
    std::memcpy(data + quarter, data, quarter);
    std::memcpy(data + 2 * quarter, data, quarter);
    std::memcpy(data + 3 * quarter, data, static_cast<size_t>(f - 3 * q) * frameBytes);
    h.header.bufferLength = static_cast<uint32_t>(static_cast<size_t>(f) * frameBytes);
    h.header.user = m_source->GetPositionSample();
    h.header.loops = kCueLoops;
    const uint32_t flags = h.header.flags.load(std::memory_order_relaxed);
    h.header.flags.store((flags & ~static_cast<uint32_t>(kWaveDone)) | kWaveBeginLoop |
                             kWaveEndLoop,
                         std::memory_order_relaxed);
    Queue(h);
    m_notify->EvPlayerLevels(h.levels, m_cookie);
}

bool LSoundPlayer::WaitForFree(WaveHeader& h, bool once) {
    for (;;) {
        if (h.free.load(std::memory_order_acquire))
            return true;
        m_bufferFree.WaitUnless(&StopSignal(), 1000,
                                [&] { return h.free.load(std::memory_order_acquire); });
        if (StopRequested())
            return false;
        if (once)
            return h.free.load(std::memory_order_acquire);
    }
}

void LSoundPlayer::ThreadFunction() {
    for (WaveHeader& h : m_headers) {
        const uint32_t flags = h.header.flags.load(std::memory_order_acquire);
        h.header.flags.store(flags &
                                 ~static_cast<uint32_t>(kWaveDone | kWaveBeginLoop | kWaveEndLoop),
                             std::memory_order_relaxed);
        h.header.loops = 0;
        h.free.store(true, std::memory_order_relaxed);
    }
    auto doneHandler = std::make_unique<DoneHandlerThread>(*this);
    doneHandler->Start(LThreadPriority::kNormal);
    m_completions.store(0);
    m_feederRaised.store(false);
    bool doneHandlerRaised = false;
    int i = 0;

    while (!StopRequested()) {
        WaveHeader& h = m_headers[i];
        if (!h.free.load(std::memory_order_acquire)) {
            // The ring is full: the device has 6.4 s queued.
            m_completions.store(0);
            if (!doneHandlerRaised) {
                doneHandler->SetPriority(LThreadPriority::kTimeCritical);
                doneHandlerRaised = true;
            }
            if (m_feederRaised.exchange(false))
                SetPriority(LThreadPriority::kBelowNormal);
            WaitForFree(h, true);
            continue;
        }
        const int32_t p = m_source->GetPositionSample();
        const int32_t remaining = m_source->GetEndSample() - p;
        if (remaining <= 0) {
            // The end: wait until the last buffer queued has been heard.
            if (WaitForFree(m_headers[(i + kBufferCount - 1) % kBufferCount], false)) {
                m_endDetected.store(true, std::memory_order_release);
                m_noticePending.store(true);
                Notify();
            }
            break;
        }
        const int32_t n = std::min(m_framesPerBuffer, remaining);
        FillHeader(h, n);
        h.header.bufferLength = static_cast<uint32_t>(n) * m_channels * 2;
        h.header.user = p + n;
        h.header.loops = 0;
        Queue(h);
        i = (i + 1) % kBufferCount;
    }
    doneHandler->StopThreadTimed(5000);
    m_waveOut.Reset();
    doneHandler.reset();
}

void LSoundPlayer::DoneHandling(DoneHandlerThread& thread) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastNotice;
    bool held = false; // a position change waits for its notice
    // One notice stands for every buffer heard until the owner has taken it.
    auto notify = [&](Clock::time_point now) {
        if (m_noticePending.load())
            return;
        if (now - lastNotice < kNoticeSpacing) {
            held = true;
            return;
        }
        held = false;
        lastNotice = now;
        m_noticePending.store(true);
        Notify();
    };
    int j = 0;
    Clock::time_point round = Clock::now();
    while (!thread.Stopping()) {
        WaveHeader& h = m_headers[j];
        if (!h.header.IsDone()) {
            // Everything handed back is recycled. A device without a clock hands buffers back as
            // fast as they come: let a few gather rather than waking for each one (a sound card's
            // buffers come every 100 ms, so this never holds one back for long).
            const auto gather = std::chrono::ceil<std::chrono::milliseconds>(
                round + kRecycleSpacing - Clock::now());
            if (gather.count() > 0)
                thread.Stop().Wait(static_cast<int>(gather.count()));
            int wait = 1000;
            if (held) {
                notify(Clock::now());
                wait = held ? static_cast<int>(kNoticeSpacing.count()) : 1000;
            }
            if (!thread.Stopping())
                m_callback.WaitUnless(&thread.Stop(), wait, [&] { return h.header.IsDone(); });
            round = Clock::now();
            continue;
        }
        m_position.store(static_cast<int32_t>(h.header.user), std::memory_order_release);
        {
            std::lock_guard lock(m_levelLock);
            m_levels = h.levels;
        }
        const uint32_t flags = h.header.flags.load(std::memory_order_relaxed);
        h.header.flags.store(flags &
                                 ~static_cast<uint32_t>(kWaveDone | kWaveBeginLoop | kWaveEndLoop),
                             std::memory_order_relaxed);
        h.free.store(true, std::memory_order_release);
        m_bufferFree.Set();
        // The queue drains faster than it fills: let the feeder catch up.
        if (m_completions.fetch_add(1) > 32 && !m_feederRaised.exchange(true))
            SetPriority(LThreadPriority::kTimeCritical);
        m_positionChanged.store(true);
        notify(Clock::now());
        j = (j + 1) % kBufferCount;
    }
}

void LSoundPlayer::OnNotify() {
    m_noticePending.store(false);
    if (m_endDetected.load(std::memory_order_acquire)) {
        m_notify->EvPlayerPosition(m_cookie, Milliseconds(m_source->GetEndSample()));
        // A handler may have stopped or restarted the player meanwhile.
        if (m_endDetected.load(std::memory_order_acquire))
            Stop();
        return;
    }
    if (m_positionChanged.exchange(false, std::memory_order_acq_rel)) {
        m_notify->EvPlayerPosition(m_cookie, Milliseconds(GetPosition()));
        const LSoundLevels levels = GetLevels();
        m_notify->EvPlayerLevels(levels, m_cookie);
    }
}

} // namespace sonetto
