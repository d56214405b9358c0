#pragma once
// The wave-out device: plays queued 16-bit buffers on an ALSA PCM and hands each one back
// (kWaveDone, then the done signal) once the device has played it.
//
// Open the device (LWaveDevice), Prepare the headers, Write queues one. The device copies it into
// its ring as room allows and marks it done when its last frame has been played, or, on a device
// without a clock such as ALSA's "null", as soon as it has taken it. A buffer with
// kWaveBeginLoop | kWaveEndLoop is played `loops` times over, one pass per buffer length of time,
// before it comes back. Reset stops the sound and hands every queued buffer back before it returns,
// so once Reset has returned the device holds none of the owner's memory.
//
// Write, Reset and Close are for one thread at a time (the player calls them from its feeding
// thread and its user-interface thread, never at once).

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "devices/alsa/LWaveDevice.h"

namespace sonetto {

// The output volume scale: 0 ... 0xFFFF per channel, left in the low half and right in the high
// half of a volume word.
inline constexpr uint32_t kWaveVolumeFull = 0xFFFF;

class LWaveOut final : public LWaveDevice {
public:
    LWaveOut() : LWaveDevice(LAlsaDirection::kPlayback) {}
    // Resets and closes.
    ~LWaveOut() override;

    LWaveResult Write(LWaveBufferHeader& header);
    LWaveResult Reset();

    // The output volume of a device number (-1 = "default"). Set goes to the device's own mixer
    // control for its stream ("PCM") when it has one; otherwise the layer scales the samples of
    // every stream open on that device from then on. A volume word as above.
    static bool SetVolume(int device, uint32_t volume);
    static uint32_t GetVolume(int device);

private:
    struct Written {
        LWaveBufferHeader* header;
        int64_t endFrame; // frames written up to this buffer's end
    };
    using Clock = std::chrono::steady_clock;

    void Pump() override;
    int NextWait(bool& pollDevice) override;
    void OnOpened() override;
    bool HoldsMore() const override { return !m_written.empty(); }
    void GiveBackAll() override;
    void Complete();
    const uint8_t* Scaled(const uint8_t* data, snd_pcm_uframes_t& frames);

    std::deque<Written> m_written; // written, waiting to be played
    int64_t m_framesWritten = 0;
    bool m_blocked = false; // the ring was full at the last write
    // Passes made of the looping buffer at the front, and when its first pass began.
    uint32_t m_loopPasses = 0;
    Clock::time_point m_loopStart;
    std::shared_ptr<std::atomic<uint32_t>> m_volume;
    std::vector<int16_t> m_scaled;
};

} // namespace sonetto
