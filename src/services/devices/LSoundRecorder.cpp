/*
 * The capture thread runs a ring of device buffers through one path: decode, hand back to the
 * device, filter, measure, then write to the sink or keep as pre-roll. The owner's thread sets up
 * a run while no capture thread is running, launches it through StartCapture and ends it before
 * touching the sink again. The two sides share atomics for state, position and change flags, and a
 * lock for the levels. The capture thread makes no owner callbacks itself: it sets flags and posts
 * a notice, and OnNotify turns them into callbacks.
 */
#include "devices/LSoundRecorder.h"

#include <algorithm>

#include "base/LTrace.h"
#include "formats/LPCMSampleCodec.h"
#include "stream/LSampleFormat.h"
#include "stream/LSoundTime.h"

namespace sonetto {

namespace {

// Sound kept after the last loud buffer when the recorder goes back to waiting, and when it stops.
constexpr int32_t kKeptAfterVoice = 450;
constexpr int32_t kKeptAtStop = 50;

// The louder of the first two channels (the only one of a mono buffer).
int LouderLevel(const LSample* samples, int32_t frames, uint8_t channels, LSoundLevels* levels) {
    // Channels past the second are measured for the level display, but do not influence the value
    // that is compared with the thresholds.
    int louder = kLevelSilent;
    for (uint8_t c = 0; c < channels; ++c) {
        const int8_t level = MeasurePeakLevel(samples + c, frames, channels);
        if (levels)
            levels->level[c] = level;
        if (c < 2)
            louder = std::max<int>(louder, level);
    }
    if (levels)
        levels->count = channels;
    return louder;
}

} // namespace

LSoundRecorder::LSoundRecorder() = default;

LSoundRecorder::~LSoundRecorder() {
    // Stop returns at once when the state is already stopped, so the second call covers a thread
    // that may still be ending. With a run active, Stop also calls the notify object, which must
    // therefore still exist here.
    Stop();
    StopThreadTimed(5000);
}

void LSoundRecorder::SetNotify(LSoundRecorderNotify* notify) {
    m_notify = notify ? notify : &m_emptyNotify;
}

int32_t LSoundRecorder::FramesPerBufferFor(int32_t sampleRate) {
    // 44100 gives 4410 frames, or 100 ms; 192000 would give 19200 and is cut to 8192, about 43 ms.
    return std::clamp(sampleRate / 10, 20, 8192);
}

int32_t LSoundRecorder::DCFactorFor(int32_t sampleRate) {
    // The factor grows as the rate falls, so the filter settles in a similar time: 44100 gives 5
    // and 8000 gives 25, both close to 20 ms. The lower bound of 1 keeps a zero rate from dividing
    // by zero.
    return 192000 / std::max(sampleRate, 1) + 1;
}

LSoundLevels LSoundRecorder::GetLevels() const {
    std::lock_guard lock(m_levelLock);
    return m_levels;
}

int32_t LSoundRecorder::SinkMilliseconds() const {
    LSoundTime time;
    time.SetSamples(m_sink->GetPosition(), m_sampleRate);
    return time.GetMilliseconds();
}

int32_t LSoundRecorder::ToFrames(int32_t milliseconds) const {
    return LSoundTime(milliseconds).GetSamples(m_sampleRate);
}

void LSoundRecorder::SendState() {
    if (GetState() == kRecording)
        m_notify->EvRecorderRecording();
    else
        m_notify->EvRecorderWaiting();
}

bool LSoundRecorder::Start(LSoundSink sink, int32_t stopDelayMilliseconds, int startThreshold,
                           int32_t maxMilliseconds, uint32_t flags) {
    if (GetState() != kStopped)
        Stop();
    if (!sink || !sink->IsUsable())
        return false;
    m_sink = sink;
    m_channels = std::max<uint8_t>(m_sink->GetChannels(), 1);
    m_sampleRate = UsableSampleRate(m_sink->GetSampleRate());
    m_maxMilliseconds = maxMilliseconds;
    m_startThreshold = std::clamp(startThreshold, -127, 127);
    m_stopThreshold = std::clamp(startThreshold - 4, -127, 127);
    m_stopDelay = stopDelayMilliseconds;
    // Starting from the sink's present position protects sound already in it: if nothing loud
    // follows, Stop trims back to 50 ms past this point, not to the beginning.
    m_position.store(SinkMilliseconds(), std::memory_order_release);
    m_beganRecording = (flags & kBeginRecording) != 0;
    // The state must be set before the thread starts, because StartCapture reads kStopped
    // afterwards as a failed open. Resetting m_started likewise keeps a signal from an earlier run
    // from ending the wait early.
    m_state.store(m_beganRecording ? kRecording : kWaiting, std::memory_order_release);
    m_started.Reset();
    if (flags & kWaitForGo)
        m_go.Reset();
    else
        m_go.Set();
    if (!StartCapture(1500))
        return false;
    // The state the run began in: the thread may have moved on already, and will say so.
    if (m_beganRecording)
        m_notify->EvRecorderRecording();
    else
        m_notify->EvRecorderWaiting();
    m_notify->EvRecorderPosition(GetPosition());
    return true;
}

bool LSoundRecorder::StartCapture(int milliseconds) {
    LThread::Start(LThreadPriority::kNormal);
    m_started.Wait(milliseconds);
    // The state decides, not the result of the wait: the thread stores kStopped before it signals
    // m_started, so a failed open is visible here.
    if (GetState() != kStopped)
        return true;
    // The thread has given up on the device and is ending; let it end before anything else.
    StopThreadTimed(5000);
    m_sink.Reset();
    return false;
}

void LSoundRecorder::Stop() {
    if (GetState() == kStopped)
        return;
    // The thread may still append captured frames while it ends, so the length is compared only
    // afterwards. With the last loud position at 3000 ms and the sink at 3400, the sink goes back
    // to 3050; a sink shorter than the limit is left alone.
    StopThreadTimed(5000);
    const int32_t end = GetPosition() + kKeptAtStop;
    if (SinkMilliseconds() > end)
        m_sink->Seek(ToFrames(end));
    m_sink.Reset();
    m_position.store(0, std::memory_order_release);
    // The stopped state is stored before the callback, so a handler may call Start without running
    // into Stop again.
    m_state.store(kStopped, std::memory_order_release);
    m_notify->EvRecorderStopped();
}

void LSoundRecorder::Restart() {
    if (GetState() == kStopped)
        return;
    StopThreadTimed(5000);
    m_sink->Seek(0);
    m_position.store(0, std::memory_order_release);
    // A re-take listens for sound even if the run first began in recording, and needs no new Go.
    // Thresholds, stop delay and time limit stay as Start set them.
    m_beganRecording = false;
    m_state.store(kWaiting, std::memory_order_release);
    m_started.Reset();
    m_go.Set();
    if (!StartCapture(700)) {
        m_notify->EvRecorderStopped();
        return;
    }
    m_notify->EvRecorderWaiting();
    m_notify->EvRecorderPosition(GetPosition());
}

void LSoundRecorder::PostNotice() {
    if (!m_noticePending.exchange(true, std::memory_order_acq_rel))
        Notify();
}

void LSoundRecorder::OnNotify() {
    // Cleared before the flags are read: a change made from here on posts another notice. Clearing
    // it last could swallow that change.
    m_noticePending.store(false, std::memory_order_release);
    if (GetState() == kStopped)
        return;
    // The capture thread only raises this flag, because Stop waits for that thread to end and so
    // has to run on the owner's side.
    if (m_maxTimeReached.load(std::memory_order_acquire)) {
        Stop();
        return;
    }
    if (m_levelsChanged.exchange(false, std::memory_order_acq_rel)) {
        m_notify->EvRecorderPosition(GetPosition());
        const LSoundLevels levels = GetLevels();
        m_notify->EvRecorderLevels(levels);
    }
    if (m_stateChanged.exchange(false, std::memory_order_acq_rel))
        SendState();
}

void LSoundRecorder::ThreadFunction() {
    const uint8_t channels = m_channels;
    const int32_t rate = m_sampleRate;
    if (m_waveIn.Open(m_device - 1, rate, channels, &m_callback) != LWaveResult::kOk &&
        m_waveIn.Open(m_device - 1, rate, channels, &m_callback, kWaveMapped) != LWaveResult::kOk) {
        LTRACE("LSoundRecorder::ThreadFunction unable to open device %d", m_device);
        // Stored before the signal, so that the waiting StartCapture finds the failure when it
        // wakes.
        m_state.store(kStopped, std::memory_order_release);
        m_started.Set();
        return;
    }
    m_waveIn.Stop();

    const int32_t f = FramesPerBufferFor(rate);
    const size_t n = static_cast<size_t>(f) * channels;
    // The device works directly in this memory, so neither vector may be resized or destroyed
    // until the buffers are unprepared. At 44100 Hz stereo, each buffer holds 8820 samples, or
    // 17640 bytes.
    std::vector<int16_t> memory(n * kBufferCount);
    std::vector<LWaveBufferHeader> headers(kBufferCount);
    for (int k = 0; k < kBufferCount; ++k) {
        LWaveBufferHeader& h = headers[static_cast<size_t>(k)];
        h.data = reinterpret_cast<uint8_t*>(memory.data() + n * static_cast<size_t>(k));
        h.bufferLength = static_cast<uint32_t>(n * 2);
        m_waveIn.Prepare(h);
        m_waveIn.AddBuffer(h);
    }
    std::vector<LSample> current(n);
    std::vector<LSample> previous(n);
    bool previousValid = false;
    std::vector<int64_t> dc(channels, 0);
    const int32_t factor = DCFactorFor(rate);
    m_started.Set();

    // A stop request also ends this wait, so a run that never got its Go can still be stopped.
    StopSignal().WaitSignalDual(m_go, kWaitInfinite);
    SetPriority(LThreadPriority::kHighest);
    m_waveIn.Start();

    size_t i = 0;
    while (!StopRequested()) {
        LWaveBufferHeader& h = headers[i];
        if (!h.IsDone()) {
            m_callback.WaitUnless(&StopSignal(), 200, [&] { return h.IsDone(); });
            continue;
        }
        DecodePCMSamples(2, h.data, current.data(), n);
        // The samples are already copied out, so the buffer can go back. The done mark must be
        // cleared before that: a stale one would make the next lap read old data, and clearing it
        // later could erase the device's new one.
        h.flags.fetch_and(~static_cast<uint32_t>(kWaveDone), std::memory_order_relaxed);
        m_waveIn.AddBuffer(h);

        // DC removal: each channel minus a slow running estimate of its offset.
        for (uint8_t c = 0; c < channels; ++c) {
            // The running sum lives in 64 bits: at full-scale DC it sits on the edge of 32.
            int64_t acc = dc[c];
            // The estimate is acc / 4096. With a constant input of 1000 and factor 5, the first
            // output is 1000 and acc becomes 5000; the next estimate is 1, the output 999, and so
            // on towards zero. Storing acc afterwards carries the estimate into the next buffer.
            for (size_t s = c; s < n; s += channels) {
                const int64_t y = current[s] - (acc >> 12);
                acc += y * factor;
                current[s] = static_cast<LSample>(y);
            }
            dc[c] = acc;
        }

        LSoundLevels levels;
        const int level = LouderLevel(current.data(), f, channels, &levels);
        {
            std::lock_guard lock(m_levelLock);
            m_levels = levels;
        }

        const State state = GetState();
        if (state == kRecording || m_beganRecording) {
            m_sink->Write(current.data(), f);
            const int32_t t = SinkMilliseconds();
            const int32_t position = GetPosition();
            // With a delay of 5000 and the last loud position at 12000, a quiet buffer ending at
            // 17100 triggers this, and the sink goes back to 12450. A level between the two
            // thresholds still moves the position on, though it would not start a recording.
            if (level < m_stopThreshold && t - position > m_stopDelay) {
                // Voice-activated stop: keep 450 ms after the last loud moment and listen again.
                m_sink->Seek(ToFrames(position + kKeptAfterVoice));
                m_state.store(kWaiting, std::memory_order_release);
                previous = current;
                previousValid = true;
                m_stateChanged.store(true, std::memory_order_release);
            } else if (level >= m_stopThreshold) {
                m_position.store(t, std::memory_order_release);
            }
            if (m_maxMilliseconds > 0 && t > m_maxMilliseconds)
                m_maxTimeReached.store(true, std::memory_order_release);
        } else if (state == kWaiting) {
            if (level < m_startThreshold) {
                previous = current;
                previousValid = true;
            } else {
                // Sound in the first half of the buffer started before it: take the end of the
                // buffer before as well.
                const int32_t half = f >> 1;
                // With 4410 frames, a loud first half adds the last 2205 frames of the previous
                // buffer, about 50 ms. The offset is multiplied by the channel count because
                // samples are interleaved. On the first buffer of a run there is nothing to add.
                if (LouderLevel(current.data(), half, channels, nullptr) >= m_startThreshold &&
                    previousValid)
                    m_sink->Write(previous.data() + static_cast<size_t>(half) * channels, f - half);
                m_sink->Write(current.data(), f);
                m_state.store(kRecording, std::memory_order_release);
                m_stateChanged.store(true, std::memory_order_release);
            }
        }
        // The flags are set before the notice is posted, so the owner finds them when it arrives.
        m_levelsChanged.store(true, std::memory_order_release);
        PostNotice();
        i = (i + 1) % kBufferCount;
    }

    m_waveIn.Reset();
    if (GetState() == kRecording) {
        // What the device captured before the reset; the filter no longer matters for a tail.
        for (int k = 0; k < kBufferCount; ++k) {
            // Starting at i, the oldest buffer not yet read, keeps the tail in order. The last
            // buffer may be only partly filled, so its byte count sets the length; a count above f
            // would overrun the decode buffer. The tail does not move the position, so Stop may
            // trim it.
            LWaveBufferHeader& h = headers[(i + static_cast<size_t>(k)) % kBufferCount];
            const int32_t frames = static_cast<int32_t>(h.bytesRecorded / 2 / channels);
            if (!h.IsDone() || frames < 1 || frames > f)
                continue;
            DecodePCMSamples(2, h.data, current.data(), static_cast<size_t>(frames) * channels);
            m_sink->Write(current.data(), frames);
        }
    }
    for (LWaveBufferHeader& h : headers)
        m_waveIn.Unprepare(h);
    // Cleared while the thread ends, so that the next run does not act on this run's flags.
    m_maxTimeReached.store(false);
    m_levelsChanged.store(false);
    m_stateChanged.store(false);
    m_waveIn.Close();
}

} // namespace sonetto
