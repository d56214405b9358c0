#pragma once
// "Record Control": the record dialog, a player dialog (LPlayerBaseDlg) that records into a record
// target (LRecordTarget) and plays from it. Its own controls: the record device (id100,
// "[Default Sound In]" and the input devices, setting "Recorder"/"Device"), the input line of that
// device (id101, "Channel"; the last entry stands for the system's own record mixer), the record
// volume (id102, "Volume"; hidden when no line of the device is chosen, and then the button
// id119 opens the system's record mixer instead), "Advanced Record Options..." (id109, the
// LRecordDlgAdvanced dialog) and Record (id110), with OK and Cancel.
//
// Recording starts at once, at the target's start position, when the dialog shows. While the
// recorder waits or records (record mode) the buttons change their meaning: Restart (id114, F6)
// records again from the start of the timeline, Re-Take (id116, F7) again from where the current
// take began, Record Next (id117, F5) closes the dialog with 2; Record (id110, F8) records from
// the position shown whenever the recorder is stopped. Any other transport command stops the
// recording first. While recording the waveform rests; the time read-out, the scroll bar and the
// meter follow the recorder.
//
// The dialog's result: 2 for Record Next; 1 when it closes with OK, Enter or its close box
// holding a recording (a take has begun); 0 otherwise, and always for Cancel. A recorder that
// cannot start leaves the play controls and says so.

#include <cstdint>

#include "devices/LRecordTarget.h"
#include "devices/LSoundRecorder.h"
#include "devices/LSoundRecorderNotify.h"
#include "dialogs/LPlayerBaseDlg.h"

class QPushButton;

namespace sonetto {

// The record dialog's answer when the recorder cannot start.
inline constexpr const char* kRecorderDeviceMessage =
    "Please check that you have selected the correct sound recorder device and that it is not in "
    "use by another program.";

class LRecordDlg : public LPlayerBaseDlg, private LSoundRecorderNotify {
    Q_OBJECT
public:
    enum Result { kClosedWithoutRecording = 0, kClosedWithRecording = 1, kRecordNext = 2 };

    LRecordDlg(QWidget* parent, LRecordTarget& target);
    ~LRecordDlg() override;

    // Starts recording at a position of the timeline (milliseconds): the player, the recorder
    // and the waveform stop, the device and line are stored and the record volume applied, and
    // the recorder starts on the target's writer there with the "Recorder" settings. False, with
    // a message and the play controls, when the recorder cannot start.
    bool StartRecording(int32_t milliseconds);
    // Record (F8): from the position shown, unless the recorder waits or records already.
    void CmRecord();
    // Restart (F6): again from the start.
    void CmRestart();
    // Re-Take (F7): again from where the current take began.
    void CmReTake();
    // Record Next (F5): closes with 2.
    void CmRecordNext();

    // The recorder waits or records.
    bool IsRecordMode() const;
    LSoundRecorder& Recorder() { return m_recorder; }
    // The start of the current take, in milliseconds of the timeline.
    int32_t TakeStart() const { return m_takeStart; }
    // The line chosen in id101 (-1 for the system's record mixer).
    int CurrentLine() const;

    // Stops the recorder (its take goes into the target), stores "Volume", "Device" and
    // "Channel", then closes as the base dialog does, with the result above.
    void done(int result) override;
    // The close box keeps what was recorded; only Cancel drops it.
    void reject() override;

protected:
    void OnButton(int id, int code) override;
    bool OnKey(const QKeyEvent& event, bool down) override;
    void PrepareTransport() override;
    void showEvent(QShowEvent* event) override;

private:
    void FillLines();
    void ShowVolumeOrMixer();
    void ApplyInput();
    // The play set of images and tooltips, or the record-mode set.
    void ShowRecordMode(bool on);
    void OpenSystemMixer();
    void StopRecording();

    // LSoundRecorderNotify
    void EvRecorderRecording() override;
    void EvRecorderWaiting() override;
    void EvRecorderStopped() override;
    void EvRecorderPosition(int32_t milliseconds) override;
    void EvRecorderLevels(const LSoundLevels& levels) override;

    LRecordTarget& m_target;
    LSoundRecorder m_recorder;
    int32_t m_takeStart = 0;
    bool m_shown = false;
    bool m_recordMode = false;

    QComboBox* m_device;
    QComboBox* m_line;
    LDBEdit* m_volume;
    QPushButton* m_mixer;
    QPushButton* m_advanced;
    QToolButton* m_record;
};

} // namespace sonetto
