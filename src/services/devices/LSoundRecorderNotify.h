#pragma once
// How a recorder reports to its owner, on the owner's (user-interface) thread. The handlers do
// nothing unless overridden.

#include <cstdint>

#include "devices/LSoundLevels.h"

namespace sonetto {

class LSoundRecorderNotify {
public:
    virtual ~LSoundRecorderNotify() = default;

    // Frames are going into the sink.
    virtual void EvRecorderRecording() {}
    // Armed: listening for sound loud enough to start.
    virtual void EvRecorderWaiting() {}
    // The run has ended and the sink has been released.
    virtual void EvRecorderStopped() {}
    // The sink's length in milliseconds as of the last buffer loud enough to keep.
    virtual void EvRecorderPosition(int32_t milliseconds) { (void)milliseconds; }
    // New signal levels are available.
    virtual void EvRecorderLevels(const LSoundLevels& levels) { (void)levels; }
};

} // namespace sonetto
