#pragma once
// What the controller needs of the transport: the player and the transport commands of the main
// window. MainDialog starts with a player that does nothing; the transport (LTransport.h)
// installs itself with MainDialog::SetPlayerControl, and the controller's transport commands
// (CmPlay, CmStop, CmStart, ...) and its other uses of the player come here.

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
    // The playback that follows an edit or an open by itself: as Play, except that a transport
    // without a working sound device stays quiet (no box, no wait on the device).
    virtual void PlayAutomatically() { Play(); }
    // Moves the open player to a frame of the active document.
    virtual void Seek(int32_t frame) { (void)frame; }

    // CmPlay(true): as Play, but from the cursor even within the last second.
    virtual void PlayFromCursor() { Play(); }
    // CmPlaySpeed(index): 0 slow, 1 normal, 2 fast, 8 repeat.
    virtual void PlaySpeed(int index) { (void)index; }
    // The play-speed index the radio items of the menu show; -1 for none.
    virtual int GetPlaySpeed() const { return -1; }
    // CmStart, CmEnd.
    virtual void GoToStart() {}
    virtual void GoToEnd() {}
    // CmBack, CmFwd while the button is held; CmBackFwdStop when it is released.
    virtual void Rewind() {}
    virtual void FastForward() {}
    virtual void StopWinding() {}
    // CmScrub.
    virtual void Scrub() {}
    // AdjustPlayVolume(dB).
    virtual void AdjustVolume(int decibels) { (void)decibels; }
};

} // namespace sonetto
