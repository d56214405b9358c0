#pragma once
// The wave-in device: fills queued buffers with 16-bit frames captured from an ALSA PCM and hands
// each one back (kWaveDone, bytesRecorded, then the done signal) when it is full.
//
// Open the device (LWaveDevice), Prepare the headers and AddBuffer them; Start begins capturing
// into them in the order they were added. Stop ends capturing and hands back the buffer in
// progress with what it holds; buffers not yet touched stay queued. Reset stops and hands every
// buffer back, so once it has returned the device holds none of the owner's memory.
//
// A buffer's bytes beyond what the device delivered read as silence: the device zeroes each buffer
// before filling it (some devices, such as ALSA's file plug-in past the end of its input, report
// frames they never wrote).

#include "devices/alsa/LWaveDevice.h"

namespace sonetto {

class LWaveIn final : public LWaveDevice {
public:
    LWaveIn() : LWaveDevice(LAlsaDirection::kCapture) {}
    // Resets and closes.
    ~LWaveIn() override;

    LWaveResult AddBuffer(LWaveBufferHeader& header);
    LWaveResult Start();
    LWaveResult Stop();
    LWaveResult Reset();

private:
    void Pump() override;
    int NextWait(bool& pollDevice) override;
    void OnOpened() override;
    void GiveBackAll() override;
    // Hands back the buffer in progress with what it holds.
    void GiveBackFront();
    // Stops capturing, when it runs.
    void Halt();

    bool m_started = false;
};

} // namespace sonetto
