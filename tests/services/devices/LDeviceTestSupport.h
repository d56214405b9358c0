#pragma once
// What the player and recorder tests share: test signals, a source that delivers no faster than
// real time (as a disk or a decoder under load might), and notify objects that log every notice.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "devices/LSoundPlayer.h"
#include "devices/LSoundRecorder.h"
#include "support/LTestAlsa.h"
#include "support/LVectorSource.h"

namespace sonetto::test {

// 16-bit samples of a stereo or mono signal that differs from frame to frame and channel to
// channel, so that any lost, doubled or shifted frame shows.
inline std::vector<int16_t> Pattern(int32_t frames, uint8_t channels, int seed = 0) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    uint32_t x = 12345u + static_cast<uint32_t>(seed);
    for (int16_t& s : samples) {
        x = x * 1103515245u + 12345u;
        s = static_cast<int16_t>(x >> 16);
    }
    return samples;
}

inline std::vector<LSample> ToSamples(const std::vector<int16_t>& pcm) {
    std::vector<LSample> samples(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        samples[i] = pcm[i] * 16;
    return samples;
}

// A sine of the amplitude (16-bit units) and frequency.
inline std::vector<int16_t> Tone(int32_t frames, int32_t rate, double amplitude, double hertz) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate)));
    return samples;
}

// The test sound systems: with the mixers, or with the devices that keep time (at ten times their
// rate). The clock devices are list device 2, so device setting 3.
inline LTestAlsaPlugins Mixers() {
    return {SONETTO_TEST_CONTROL_PLUGIN, {}, 10};
}
inline LTestAlsaPlugins Clocks() {
    return {{}, SONETTO_TEST_CLOCK_PLUGIN, 10};
}
inline constexpr int kClockDevice = 3;
inline constexpr int kClockFile = 2;

// A sink that keeps what a recording ends up holding: a seek back cuts what lies after the frame,
// as the document writer and the file writers make it when they finish.
class LTakeSink : public LSoundSinkBase {
public:
    LTakeSink(int32_t sampleRate, uint8_t channels) : LSoundSinkBase(sampleRate, channels) {}

    void Write(const LSample* buffer, int32_t frames) override {
        samples.insert(samples.end(), buffer,
                       buffer + static_cast<ptrdiff_t>(frames) * GetChannels());
        SetPosition(GetPosition() + frames);
    }
    void Seek(int32_t frame) override {
        if (frame < 0 || frame > GetPosition())
            return;
        samples.resize(static_cast<size_t>(frame) * GetChannels());
        SetPosition(frame);
    }

    std::vector<LSample> samples;
};

struct PlayerEvent {
    enum Kind { kStarted, kStopped, kCued, kPosition, kLevels } kind;
    int32_t value = 0;  // milliseconds for kPosition, the first level for kLevels
    int32_t frames = 0; // the player's position in frames at the notice
    uint8_t channels = 0;
};

class LPlayerLog : public LSoundPlayerNotify {
public:
    explicit LPlayerLog(LSoundPlayer& player) : m_player(player) { player.SetNotify(this, 7); }

    void EvPlayerStarted(uint32_t cookie) override { Add(PlayerEvent::kStarted, cookie); }
    void EvPlayerStopped(uint32_t cookie) override { Add(PlayerEvent::kStopped, cookie); }
    void EvPlayerCued(uint32_t cookie) override { Add(PlayerEvent::kCued, cookie); }
    void EvPlayerPosition(uint32_t cookie, int32_t milliseconds) override {
        Add(PlayerEvent::kPosition, cookie, milliseconds);
    }
    void EvPlayerLevels(const LSoundLevels& levels, uint32_t cookie) override {
        Add(PlayerEvent::kLevels, cookie, levels.level[0], levels.count);
    }

    int Count(PlayerEvent::Kind kind) const {
        int n = 0;
        for (const PlayerEvent& e : events)
            n += e.kind == kind;
        return n;
    }
    bool Stopped() const { return Count(PlayerEvent::kStopped) > 0; }
    // The last position notice's milliseconds, -1 without one.
    int32_t LastPosition() const {
        for (auto e = events.rbegin(); e != events.rend(); ++e) {
            if (e->kind == PlayerEvent::kPosition)
                return e->value;
        }
        return -1;
    }

    std::vector<PlayerEvent> events;
    bool wrongCookie = false;

private:
    void Add(PlayerEvent::Kind kind, uint32_t cookie, int32_t value = 0, uint8_t channels = 0) {
        wrongCookie |= cookie != 7;
        events.push_back({kind, value, m_player.GetPosition(), channels});
    }
    LSoundPlayer& m_player;
};

class LRecorderLog : public LSoundRecorderNotify {
public:
    enum Kind { kRecording, kWaiting, kStopped, kPosition, kLevels };
    explicit LRecorderLog(LSoundRecorder& recorder) { recorder.SetNotify(this); }

    void EvRecorderRecording() override { kinds.push_back(kRecording); }
    void EvRecorderWaiting() override { kinds.push_back(kWaiting); }
    void EvRecorderStopped() override { kinds.push_back(kStopped); }
    void EvRecorderPosition(int32_t milliseconds) override {
        kinds.push_back(kPosition);
        positions.push_back(milliseconds);
    }
    void EvRecorderLevels(const LSoundLevels& levels) override {
        kinds.push_back(kLevels);
        lastLevels = levels;
    }

    // The state notices only, in order.
    std::vector<Kind> States() const {
        std::vector<Kind> states;
        for (Kind k : kinds) {
            if (k == kRecording || k == kWaiting || k == kStopped)
                states.push_back(k);
        }
        return states;
    }

    std::vector<Kind> kinds;
    std::vector<int32_t> positions;
    LSoundLevels lastLevels;
};

} // namespace sonetto::test
