#pragma once
// The base of every dialog that plays audio: a transport row (Play id111, Scrub id112, Stop id113,
// Go to Start id114, the hold buttons Rewind id115 and Forward id116, Go to End id117), a small
// waveform (LWaveWindow, id105) with the position scroll bar (id106, 0 ... 100) and the time
// read-out (id103), a level meter (id104), the playback device list (id107) and the playback volume
// (id108), and the name field (id120). It plays, on a player of its own, what its owner supplies
// (LPlayerOwner::GetSource, a fresh reader each time), with the main window's transport rules:
// Play from the position (from the start within the last second), Scrub cues, the hold buttons
// scan backwards or forwards while held and play or cue on where the scan stopped.
//
// Keys are taken before the focused control (while a text field has the focus only the function
// keys, Esc and Enter): Enter closes with OK, Esc stops, Space toggles play and scrub, Home and
// End go to the start and the end, Left and Right rewind and fast-forward while held, F9 plays,
// F10 scrubs, Shift+F9 plays the last second. A device that cannot be opened leaves the dialog
// silent (only the main window's Play reports it).
//
// The playback device (settings "Player"/"Device") takes effect at the next play, the volume
// ("VolumeDB") at once. Closing stores both and hands an edited name back to the owner.
// A derived dialog adds its controls to SettingsGrid() (rows above the playback device) and its
// buttons to the front of the transport row.

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "devices/LPlayerOwner.h"
#include "devices/LSoundPlayer.h"
#include "devices/LSoundPlayerNotify.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;

namespace sonetto {

class LDBDisplay;
class LDBEdit;
class LWaveWindow;

class LPlayerBaseDlg : public QDialog, protected LSoundPlayerNotify {
    Q_OBJECT
public:
    LPlayerBaseDlg(QWidget* parent, LPlayerOwner& owner);
    ~LPlayerBaseDlg() override;

    // The transport on the dialog's own player.
    void CmPlay(bool keepPosition = false);
    void CmScrub();
    void CmStop();
    void CmStart();
    void CmEnd();
    void CmBack();
    void CmFwd();
    void CmBackFwdStop();
    // Plays the last second.
    void CmPlayEnd();

    LSoundPlayer& Player() { return m_player; }
    // The position shown and the owner's length, in frames of its audio.
    int32_t Position() const { return m_position; }
    int32_t Length() const { return m_length; }
    int32_t SampleRate() const { return m_rate; }
    QToolButton* Button(int id) const;
    LWaveWindow* Wave() const { return m_wave; }
    LDBDisplay* Meter() const { return m_meter; }
    QComboBox* PlayDevice() const { return m_playDevice; }
    LDBEdit* PlayVolume() const { return m_playVolume; }
    QLabel* TimeText() const { return m_time; }
    QScrollBar* PositionBar() const { return m_positionBar; }
    QLineEdit* NameEdit() const { return m_name; }

    // Stops the waveform and the player, stores the device and the volume and hands an edited name
    // back, then closes with `result`.
    void done(int result) override;

protected:
    // A transport button: kNotifyClicked, or kNotifyHoldDown / kNotifyHoldUp for 115 and 116
    // (LTransportButtons.h).
    virtual void OnButton(int id, int code);
    // A key, before the focused control sees it (`down` false for a release); true when taken.
    virtual bool OnKey(const QKeyEvent& event, bool down);
    // Called before every transport command (a dialog that records stops its recorder here).
    virtual void PrepareTransport() {}

    // The time read-out, the scroll bar and the waveform's cursor at a frame (the position).
    void ShowPosition(int32_t frame);
    // The time read-out and the scroll bar alone, for a time beyond the drawn audio.
    void ShowTime(int32_t milliseconds, int32_t lengthMilliseconds);
    // The waveform drawn again over the owner's audio, whose length it takes.
    void RestartWave();
    void StopWave();
    // Play checked while playing, Scrub while cued; Stop active while open.
    void ShowTransportState();
    int32_t Milliseconds(int32_t frame) const;
    int32_t Frames(int32_t milliseconds) const;

    // A device list (the default device first) of the dialog, with the stored device selected.
    QComboBox* MakeDeviceList(const char* name, const std::vector<std::string>& texts, int setting);
    QGridLayout* SettingsGrid() const { return m_settings; }
    QHBoxLayout* ButtonRow() const { return m_buttonRow; }
    LPlayerOwner& Owner() const { return m_owner; }

    // LSoundPlayerNotify
    void EvPlayerStarted(uint32_t cookie) override;
    void EvPlayerStopped(uint32_t cookie) override;
    void EvPlayerCued(uint32_t cookie) override;
    void EvPlayerPosition(uint32_t cookie, int32_t milliseconds) override;
    void EvPlayerLevels(const LSoundLevels& levels, uint32_t cookie) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartWinding(bool backwards);
    // The owner's audio from the position, its rate and length taken.
    LSoundSource OpenSource();
    bool StartPlayer(LSoundSource source);
    void ApplyVolume();
    void WaveClicked();
    void PositionBarMoved();

    LPlayerOwner& m_owner;
    LSoundPlayer m_player;
    int32_t m_position = 0;
    int32_t m_length = 0;
    int32_t m_rate = 44100;
    bool m_rewinding = false;
    bool m_fastForwarding = false;
    LScanResume m_resume = LScanResume::kNothing; // at the end of a scan

    QLineEdit* m_name;
    QGridLayout* m_settings;
    QComboBox* m_playDevice;
    LDBEdit* m_playVolume;
    QLabel* m_time;
    LDBDisplay* m_meter;
    LWaveWindow* m_wave;
    QScrollBar* m_positionBar;
    QHBoxLayout* m_buttonRow;
    QToolButton* m_buttons[7] = {}; // 111 ... 117
};

} // namespace sonetto
