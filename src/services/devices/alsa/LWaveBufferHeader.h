#pragma once
// One buffer handed to a wave-out or wave-in device (LWaveOut, LWaveIn). The owner fills in the
// data pointer and the length, prepares the header with the device, queues it, and owns it again
// once kWaveDone shows in its flags.
//
// The flags are the only field the device and the owner both touch while the buffer is queued: the
// device sets kWaveDone (and clears kWaveInQueue) with release ordering after its last use of the
// data and after bytesRecorded is written, so an owner that sees kWaveDone with acquire ordering
// may reuse or free the memory at once. Every other field belongs to the owner until it queues the
// buffer, and to the device from then until kWaveDone.

#include <atomic>
#include <cstdint>

namespace sonetto {

enum LWaveBufferFlags : uint32_t {
    kWaveDone = 0x01,      // the device has played or filled the buffer and handed it back
    kWavePrepared = 0x02,  // prepared with a device
    kWaveBeginLoop = 0x04, // a looping buffer: with kWaveEndLoop on the same buffer, it is played
    kWaveEndLoop = 0x08,   // `loops` times over (only single-buffer loops are supported)
    kWaveInQueue = 0x10,   // the device holds the buffer
};

struct LWaveBufferHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;  // bytes to play, or room to fill
    uint32_t bytesRecorded = 0; // wave-in: bytes filled when the buffer comes back
    int64_t user = 0;           // the owner's own word, untouched by the device
    uint32_t loops = 0;         // passes of a looping buffer
    std::atomic<uint32_t> flags{0};

    bool IsDone() const { return (flags.load(std::memory_order_acquire) & kWaveDone) != 0; }
    bool IsQueued() const { return (flags.load(std::memory_order_acquire) & kWaveInQueue) != 0; }
};

} // namespace sonetto
