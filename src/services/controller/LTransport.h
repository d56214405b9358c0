#pragma once
// The main window's transport: its sound player, the transport commands (play at slow, normal or
// fast speed, repeat, stop, go to start and end, rewind and fast forward while a button is held,
// scrub), the playback volume, and the handling of the player's notices, which move the active
// document's cursor as the sound plays.
//
// Made after the controller on the user-interface thread, it installs itself as the controller's
// player (MainDialog::SetPlayerControl) and uninstalls itself when it goes. At its start it shows
// the output device's volume and applies it as AdjustPlayVolume does, and takes the play speed
// from the settings.
//
// Without a working sound device (none at all, or a busy one) editing goes on as usual. The first
// failure of a session says so in a box, with the device and ALSA's reason; from then on playback
// is off: the playback that follows edits and opens stays quiet and does not try the device again,
// and the status bar says so. Play (and Scrub) still try, and show the box each time they fail; one
// that succeeds turns playback on again.

#include <cstdint>

#include "controller/LPlayerControl.h"
#include "devices/LSoundPlayer.h"
#include "devices/LSoundPlayerNotify.h"

namespace sonetto {

class LMainView;
class LSEFile;
class LUserInterface;
class MainDialog;

// The message CmPlay shows when the player cannot be started; the device and ALSA's reason follow
// on a second line.
inline constexpr const char* kPlayerDeviceMessage =
    "Please check that you have selected the correct sound player device using Settings. Open "
    "Settings using File->Settings";
// The status bar's standing message while playback is off.
inline constexpr const char* kPlaybackOffStatus = "No sound device: playback is off";

class LTransport final : public LPlayerControl, private LSoundPlayerNotify {
public:
    LTransport(MainDialog& owner, LMainView& view, LUserInterface& ui);
    ~LTransport() override;
    LTransport(const LTransport&) = delete;
    LTransport& operator=(const LTransport&) = delete;

    // The transport commands, as MainDialog runs them.
    void CmPlay(bool keepPosition);
    void CmPlaySpeed(int index);
    void CmStop();
    void CmStart();
    void CmEnd();
    void CmBack();
    void CmFwd();
    void CmBackFwdStop();
    void CmScrub();
    void AdjustPlayVolume(int decibels);

    LSoundPlayer& GetPlayer() { return m_player; }
    bool IsPlayingSelection() const { return m_playingSelection; }
    bool IsRepeating() const { return m_repeat; }
    bool IsRewinding() const { return m_rewinding; }
    bool IsFastForwarding() const { return m_fastForwarding; }
    // The device failed and nothing has played since: automatic playback is off.
    bool IsPlaybackOff() const { return m_playbackOff; }

    // LPlayerControl
    bool IsOpen() const override { return m_player.IsOpen(); }
    bool IsCued() const override { return m_player.IsCued(); }
    void Stop() override { CmStop(); }
    void Play() override { CmPlay(false); }
    void PlayAutomatically() override;
    void Seek(int32_t frame) override;
    void PlayFromCursor() override { CmPlay(true); }
    void PlaySpeed(int index) override { CmPlaySpeed(index); }
    int GetPlaySpeed() const override { return m_speed; }
    void GoToStart() override { CmStart(); }
    void GoToEnd() override { CmEnd(); }
    void Rewind() override { CmBack(); }
    void FastForward() override { CmFwd(); }
    void StopWinding() override { CmBackFwdStop(); }
    void Scrub() override { CmScrub(); }
    void AdjustVolume(int decibels) override { AdjustPlayVolume(decibels); }

private:
    void StartPlaying(bool keepPosition, bool automatic);
    // The player did not start: playback goes off, and the box shows unless this was automatic
    // playback after the first time.
    void DeviceFailed(bool automatic);
    // Rewind (backwards) or fast forward.
    void StartWinding(bool backwards);
    // Moves the active document's cursor, with the selection left as it is.
    void PlaceCursor(LSEFile& file, int32_t frame);
    void UseDeviceSetting();

    // LSoundPlayerNotify
    void EvPlayerStarted(uint32_t cookie) override;
    void EvPlayerStopped(uint32_t cookie) override;
    void EvPlayerCued(uint32_t cookie) override;
    void EvPlayerPosition(uint32_t cookie, int32_t milliseconds) override;
    void EvPlayerLevels(const LSoundLevels& levels, uint32_t cookie) override;

    MainDialog& m_owner;
    LMainView& m_view;
    LUserInterface& m_ui;
    LSoundPlayer m_player;
    int m_speed = 1;
    bool m_playingSelection = false;
    bool m_repeat = false;
    bool m_rewinding = false;
    bool m_fastForwarding = false;
    LScanResume m_resume = LScanResume::kNothing; // at the end of a scan
    bool m_playbackOff = false;
    bool m_deviceReported = false; // the box has been shown this session
};

} // namespace sonetto
