/*
 * Drives a sound recorder from a player dialog and keeps the controls in step with it. Commands
 * from buttons and keys end in StartRecording or StopRecording; the recorder answers through the
 * EvRecorder methods, which switch the button set, the meter and the time read-out. The recorder's
 * own state decides whether recording runs, while m_recordMode only records which button set is
 * shown. Each start reads the stored "Recorder" settings again, and m_takeStart ties the
 * recorder's clock to the timeline.
 */
#include "dialogs/LRecordDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "base/LTrace.h"
#include "devices/LMixer.h"
#include "devices/LSoundDevice.h"
#include "dialogs/LRecordDlgAdvanced.h"
#include "views/LDBDisplay.h"
#include "views/LDBEdit.h"
#include "windows/LArtwork.h"
#include "windows/LTransportButtons.h"

namespace sonetto {
namespace {

// The record-mode meanings of the transport buttons.
struct ModeTip {
    int id;
    const char* tooltip;
};
// These override the play tooltips of the same ids while recording; ShowRecordMode puts the play
// tooltips back first, so a button without an entry here keeps its own.
constexpr ModeTip kRecordModeTips[] = {
    {114, "Restart (F6)"},
    {115, "Rewind (<-)"},
    {116, "Re-Take (F7)"},
    {117, "Record Next (F5)"},
};

} // namespace

LRecordDlg::LRecordDlg(QWidget* parent, LRecordTarget& target)
    : LPlayerBaseDlg(parent, target), m_target(target) {
    setObjectName("LRECORDDLG");
    setWindowTitle("Record Control");
    m_recorder.SetNotify(this);

    m_device = MakeDeviceList("id100", LSoundRecordDevice::GetTexts(),
                              SettingsRead(keys::Recorder::kDevice));
    m_line = new QComboBox(this);
    m_line->setObjectName("id101");
    m_volume = new LDBEdit(this);
    m_volume->setObjectName("id102");
    m_volume->setToolTip("Record Volume");
    m_volume->SetValue(SettingsRead(keys::Recorder::kVolume));
    m_mixer = new QPushButton(QString("Open %1...").arg(kSystemRecordMixerName), this);
    m_mixer->setObjectName("id119");
    m_mixer->setAutoDefault(false);
    m_advanced = new QPushButton("Advanced Record Options...", this);
    m_advanced->setObjectName("id109");
    m_advanced->setAutoDefault(false);
    FillLines();

    QGridLayout* grid = SettingsGrid();
    grid->addWidget(new QLabel("Record Device", this), 0, 0);
    grid->addWidget(m_device, 0, 1);
    grid->addWidget(new QLabel("Input", this), 0, 2);
    grid->addWidget(m_line, 0, 3);
    grid->addWidget(new QLabel("Record Volume", this), 1, 0);
    grid->addWidget(m_volume, 1, 1);
    // Shares the cell of the volume control: ShowVolumeOrMixer keeps exactly one of the two
    // visible.
    grid->addWidget(m_mixer, 1, 1);
    grid->addWidget(m_advanced, 1, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_record = LMakeTransportButton(this, {110, kRecordButton.image, kRecordButton.tooltip, false},
                                    [this](int id, int code) { OnButton(id, code); });
    m_record->setCheckable(true);
    ButtonRow()->insertWidget(0, m_record);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("id1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("id2");
    for (QAbstractButton* button : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    ButtonRow()->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel calls done directly, because reject is overridden to accept and would keep the take.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(kClosedWithoutRecording); });

    // FillLines blocks the signals of the line list, so the new input has to be applied here, once
    // the list is complete.
    connect(m_device, &QComboBox::currentIndexChanged, this, [this] {
        FillLines();
        ApplyInput();
    });
    connect(m_line, &QComboBox::currentIndexChanged, this, [this] {
        ShowVolumeOrMixer();
        ApplyInput();
    });
    connect(m_volume, &LDBEdit::changed, this, [this] { ApplyInput(); });
    connect(m_advanced, &QPushButton::clicked, this, [this] {
        LRecordDlgAdvanced advanced(this);
        advanced.exec();
    });
    connect(m_mixer, &QPushButton::clicked, this, [this] { OpenSystemMixer(); });
}

LRecordDlg::~LRecordDlg() {
    // Detached before the stop, so that EvRecorderStopped cannot reach widgets while the dialog is
    // being destroyed.
    m_recorder.SetNotify(nullptr);
    m_recorder.Stop();
}

void LRecordDlg::FillLines() {
    // Clearing and refilling would otherwise signal index changes and apply half-filled choices to
    // the mixer.
    const QSignalBlocker block(m_line);
    m_line->clear();
    // Entry 0 is the default device and becomes -1 for the mixer; entry 1 becomes device 0.
    const int device = m_device->currentIndex() - 1;
    const int count = LMixer::GetInputChannelCount(device);
    for (int line = 0; line < count; ++line)
        m_line->addItem(QString::fromStdString(LMixer::GetInputChannelName(device, line)), line);
    // The system's own record mixer, always offered: with it the program leaves the mixer alone.
    m_line->addItem(QString::fromStdString(LMixer::GetInputChannelName(device, -1)), -1);
    const int stored = SettingsRead(keys::Recorder::kChannel);
    // A stored line that this device lacks falls back to the system mixer entry: with 2 lines, a
    // stored 5 looks up -1 and selects index 2.
    const int index = m_line->findData(stored >= 0 && stored < count ? stored : -1);
    m_line->setCurrentIndex(std::max(index, 0));
    ShowVolumeOrMixer();
}

// Returns the item's data, not its index, since the last entry carries -1.
int LRecordDlg::CurrentLine() const {
    return m_line->currentData().toInt();
}

void LRecordDlg::ShowVolumeOrMixer() {
    const bool line = CurrentLine() >= 0;
    m_volume->setVisible(line);
    m_mixer->setVisible(!line);
}

void LRecordDlg::ApplyInput() {
    LMixer::SetInputChannel(m_device->currentIndex() - 1, CurrentLine(), m_volume->Value());
}

void LRecordDlg::OpenSystemMixer() {
    // The capture view of alsamixer in the desktop's terminal (xterm where there is none).
    const QStringList mixer = {"-e", "alsamixer", "--view=capture"};
    // xterm is tried only when the first start fails, and the trace is written only when both do.
    if (!QProcess::startDetached("x-terminal-emulator", mixer) &&
        !QProcess::startDetached("xterm", mixer))
        LTRACE("LRecordDlg::OpenSystemMixer no terminal for alsamixer");
}

// Waiting for sound counts as recording too, since anything but kStopped does.
bool LRecordDlg::IsRecordMode() const {
    return m_recorder.GetState() != LSoundRecorder::kStopped;
}

void LRecordDlg::showEvent(QShowEvent* event) {
    LPlayerBaseDlg::showEvent(event);
    if (m_shown)
        return;
    // A dialog can be shown again after being hidden; the flag keeps that from starting another
    // take.
    m_shown = true;
    // Once the window is up, so that a recorder that cannot start is told over it.
    QTimer::singleShot(0, this, [this] {
        // A key or button may already have started the recorder before the timer fires.
        if (!IsRecordMode())
            StartRecording(m_target.GetStartPosition());
    });
}

bool LRecordDlg::StartRecording(int32_t milliseconds) {
    Player().Stop();
    StopRecording();
    // Stopped after the recorder, because EvRecorderStopped restarts the waveform.
    StopWave();
    const int device = m_device->currentIndex();
    const int line = CurrentLine();
    SettingsWrite(keys::Recorder::kDevice, device);
    SettingsWrite(keys::Recorder::kChannel, line);
    ApplyInput();
    // Requested only after the previous recording has stopped, so two takes do not write to the
    // target at once.
    LSoundSink sink = m_target.GetSink(milliseconds);
    const bool autotrim = SettingsRead(keys::Recorder::kAutotrim);
    // Without auto trim the threshold is the silent level, whatever value is stored.
    const int threshold = autotrim ? SettingsRead(keys::Recorder::kThreshold) : kLevelSilent;
    const int32_t stopDelay = SettingsRead(keys::Recorder::kVor) ? LSoundRecorder::kVoiceStopDelay
                                                                 : LSoundRecorder::kNoStopDelay;
    // The recorder takes the list index itself, with 0 for the default device, unlike the mixer,
    // which gets the index less one. The clamp fits it into int8_t and turns the -1 of an empty
    // selection into 0.
    m_recorder.SetDevice(static_cast<int8_t>(std::clamp(device, 0, 127)));
    // Set before the start because EvRecorderPosition adds to it; it also stays after a failed
    // start, so Re-Take tries the same place again.
    m_takeStart = milliseconds;
    if (!m_recorder.Start(std::move(sink), stopDelay, threshold, 0, 0)) {
        // Also unchecks the Record button, which a click has already checked.
        ShowRecordMode(false);
        RestartWave();
        ShowPosition(Frames(milliseconds));
        QMessageBox::information(this, "Record Control", kRecorderDeviceMessage);
        return false;
    }
    return true;
}

void LRecordDlg::StopRecording() {
    if (IsRecordMode())
        m_recorder.Stop();
}

void LRecordDlg::PrepareTransport() {
    StopRecording();
}

void LRecordDlg::CmRecord() {
    if (!IsRecordMode())
        StartRecording(Milliseconds(Position()));
}

void LRecordDlg::CmRestart() {
    StartRecording(0);
}

// A running recorder is restarted in place, without a new sink from the target; a stopped one goes
// through the whole of StartRecording, settings included.
void LRecordDlg::CmReTake() {
    if (IsRecordMode())
        m_recorder.Restart();
    else
        StartRecording(m_takeStart);
}

void LRecordDlg::CmRecordNext() {
    done(kRecordNext);
}

void LRecordDlg::OnButton(int id, int code) {
    if (id == 110) {
        CmRecord();
        return;
    }
    if (m_recordMode) {
        if (id == 114 && code == kNotifyClicked) {
            CmRestart();
            return;
        }
        // Re-Take acts on the hold-down code, and its other codes end here so that the base dialog
        // does not handle them as the play-mode button.
        if (id == 116) {
            if (code == kNotifyHoldDown)
                CmReTake();
            return;
        }
        if (id == 117 && code == kNotifyClicked) {
            CmRecordNext();
            return;
        }
    }
    LPlayerBaseDlg::OnButton(id, code);
}

bool LRecordDlg::OnKey(const QKeyEvent& event, bool down) {
    // Key releases, repeats and Shift combinations go to the base dialog, so holding F7 does not
    // begin one take after another.
    if (down && !event.isAutoRepeat() && !(event.modifiers() & Qt::ShiftModifier)) {
        switch (event.key()) {
        case Qt::Key_F5:
            if (IsRecordMode())
                CmRecordNext();
            // F5 and F6 are consumed even when the recorder is stopped, and then do nothing.
            return true;
        case Qt::Key_F6:
            if (IsRecordMode())
                CmRestart();
            return true;
        case Qt::Key_F7:
            CmReTake();
            return true;
        case Qt::Key_F8:
            CmRecord();
            return true;
        default:
            break;
        }
    }
    return LPlayerBaseDlg::OnKey(event, down);
}

void LRecordDlg::ShowRecordMode(bool on) {
    m_recordMode = on;
    m_record->setChecked(on);
    for (const LTransportButton& spec : kTransportButtons)
        if (QToolButton* button = Button(spec.id))
            button->setToolTip(spec.tooltip);
    if (on)
        for (const ModeTip& tip : kRecordModeTips)
            Button(tip.id)->setToolTip(tip.tooltip);
    Button(116)->setIcon(LArtwork(on ? "RetakeBitmap" : "ForwardBitmap"));
}

void LRecordDlg::EvRecorderRecording() {
    ShowRecordMode(true);
}

void LRecordDlg::EvRecorderWaiting() {
    ShowRecordMode(true);
}

void LRecordDlg::EvRecorderStopped() {
    ShowRecordMode(false);
    Meter()->SetLevels({kLevelSilent});
    // The take is in the target now: the waveform shows the timeline, the position its end.
    RestartWave();
    ShowPosition(Length());
}

void LRecordDlg::EvRecorderPosition(int32_t milliseconds) {
    // The recorder counts from the start of its take: with a take begun at 5000 ms, a position of
    // 1200 shows as 6200.
    const int32_t at = m_takeStart + milliseconds;
    ShowTime(at, at);
}

void LRecordDlg::EvRecorderLevels(const LSoundLevels& levels) {
    // The pointer pair hands over the first count levels; with a count of 2 these are level[0] and
    // level[1].
    Meter()->SetLevels({levels.level, levels.level + levels.count});
}

void LRecordDlg::done(int result) {
    // Its take goes into the target; the dialog shows nothing of it any more.
    m_recorder.SetNotify(nullptr);
    // Must come before HasTake is asked, so that the target already holds the finished take.
    m_recorder.Stop();
    SettingsWrite(keys::Recorder::kVolume, m_volume->Value());
    SettingsWrite(keys::Recorder::kDevice, m_device->currentIndex());
    SettingsWrite(keys::Recorder::kChannel, CurrentLine());
    // Record Next passes through unchanged. OK arrives as 1 and stays 1 only if the target has a
    // take, otherwise it becomes 0; Cancel arrives as 0 and stays 0 even with a take.
    if (result != kRecordNext)
        result = result != kClosedWithoutRecording && m_target.HasTake() ? kClosedWithRecording
                                                                         : kClosedWithoutRecording;
    LPlayerBaseDlg::done(result);
}

// Qt sends both Escape and the close box here; accept leads to done(1), which then checks for a
// take.
void LRecordDlg::reject() {
    accept();
}

} // namespace sonetto
