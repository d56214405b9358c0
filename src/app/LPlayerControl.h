#pragma once
// The little the controller needs of the player before the transport exists: stop it, play the
// active document from its cursor, ask whether it is open or cued, move it. MainDialog starts
// with a player that does nothing; the transport installs its own with
// MainDialog::SetPlayerControl.

#include <cstdint>

namespace sonetto {

class LPlayerControl {
public:
    virtual ~LPlayerControl() = default;

    virtual bool IsOpen() const { return false; }
    // Cued: opened and paused for scrubbing.
    virtual bool IsCued() const { return false; }
    // CmStop.
    virtual void Stop() {}
    // CmPlay(false): plays the active document from its cursor (or its selection).
    virtual void Play() {}
    // Moves the open player to a frame of the active document.
    virtual void Seek(int32_t frame) { (void)frame; }
};

} // namespace sonetto
