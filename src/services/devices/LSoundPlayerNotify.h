#pragma once
// How a player reports to its owner, on the owner's (user-interface) thread. Every call carries the
// cookie the owner gave the player. The handlers do nothing unless overridden; owners override at
// least EvPlayerStarted and EvPlayerStopped.

#include <cstdint>

#include "devices/LSoundLevels.h"

namespace sonetto {

class LSoundPlayerNotify {
public:
    virtual ~LSoundPlayerNotify() = default;

    // Playing has begun or resumed.
    virtual void EvPlayerStarted(uint32_t cookie) { (void)cookie; }
    // The player has closed: after Stop, at the end of the source, or when a new Start closed the
    // run before.
    virtual void EvPlayerStopped(uint32_t cookie) { (void)cookie; }
    // The player loops a cue buffer at the current position.
    virtual void EvPlayerCued(uint32_t cookie) { (void)cookie; }
    // Never raised by this program; kept for owners that mirror the full set.
    virtual void EvPlayerStartedPaused(uint32_t cookie) { (void)cookie; }
    // The play position has moved, in milliseconds of the source.
    virtual void EvPlayerPosition(uint32_t cookie, int32_t milliseconds) {
        (void)cookie;
        (void)milliseconds;
    }
    // New signal levels are available.
    virtual void EvPlayerLevels(const LSoundLevels& levels, uint32_t cookie) {
        (void)levels;
        (void)cookie;
    }
};

} // namespace sonetto
