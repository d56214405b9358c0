/*
 * Runs a playback dialog around one player. Buttons, keys, the wave and the scroll bar all work on
 * m_position, a frame within 0 ... m_length. OpenSource takes a fresh reader from the owner and
 * renews rate, length and position, so it runs before any seek or drawing that depends on them.
 * While the player is open, its position notices come back through ShowPosition, which moves the
 * read-out, the scroll bar and the wave cursor together. A scan is another playback with a
 * different source, marked by m_rewinding or m_fastForwarding, and CmBackFwdStop turns it back
 * into what ran before.
 */
#include "dialogs/LPlayerBaseDlg.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "devices/LMixer.h"
#include "devices/LSoundDevice.h"
#include "stream/LSRCScanPlay.h"
#include "stream/LSoundTime.h"
#include "views/LDBDisplay.h"
#include "views/LDBEdit.h"
#include "views/LWaveWindow.h"
#include "windows/LArtwork.h"
#include "windows/LDialogLook.h"
#include "windows/LTransportButtons.h"

namespace sonetto {
namespace {

// Tells whether keystrokes at this widget are text. No widget at all counts as no.
bool TakesTyping(const QWidget* widget) {
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    // A list that cannot be edited does not count, so Space and Home still reach the transport
    // while the device list has the focus.
    return combo && combo->isEditable();
}

} // namespace

// Builds the controls first, because the calls at the end use them: RestartWave takes rate and
// length from the owner, and only then can ShowPosition turn frames into time.
LPlayerBaseDlg::LPlayerBaseDlg(QWidget* parent, LPlayerOwner& owner)
    : QDialog(parent), m_owner(owner) {
    m_player.SetNotify(this);

    m_name = new QLineEdit(QString::fromStdString(owner.GetName()), this);
    m_name->setObjectName("id120");
    m_settings = new QGridLayout;

    m_playDevice =
        MakeDeviceList("id107", LSoundPlayDevice::GetTexts(), SettingsRead(keys::Player::kDevice));
    m_playVolume = new LDBEdit(this);
    m_playVolume->setObjectName("id108");
    m_playVolume->setToolTip("Playback Volume");
    m_playVolume->SetValue(SettingsRead(keys::Player::kVolumeDB));

    m_time = new QLabel(this);
    m_time->setObjectName("id103");
    QFont bold = m_time->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_time->setFont(bold);
    // Measured after the bold font is set, so that an hour's time fits without moving the meter
    // beside it.
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance("0:00:00.00") + 8);
    m_meter = new LDBDisplay(this);
    m_meter->setObjectName("id104");
    m_meter->SetLevels({kLevelSilent});
    m_meter->setMinimumHeight(16);
    m_wave = new LWaveWindow(this);
    m_wave->setObjectName("id105");
    m_wave->setMinimumSize(360, 90);
    m_positionBar = new QScrollBar(Qt::Horizontal, this);
    m_positionBar->setObjectName("id106");
    m_positionBar->setRange(0, 100);
    m_positionBar->setPageStep(10);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(2);
    const auto notify = [this](int id, int code) { OnButton(id, code); };
    // The table must run in id order 111 ... 117: Button() finds a button by id - 111, and
    // ShowTransportState uses places 0 to 2 as Play, Scrub and Stop.
    for (size_t i = 0; i < std::size(kTransportButtons); ++i) {
        m_buttons[i] = LMakeTransportButton(this, kTransportButtons[i], notify);
        m_buttonRow->addWidget(m_buttons[i]);
    }
    m_buttonRow->addStretch(1);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("Name:", this));
    nameRow->addWidget(m_name, 1);
    auto* playRow = new QGridLayout;
    auto* deviceLabel = new QLabel("&Playback Device", this);
    deviceLabel->setBuddy(m_playDevice);
    playRow->addWidget(deviceLabel, 0, 0);
    playRow->addWidget(m_playDevice, 0, 1);
    playRow->addWidget(new QLabel("Playback Volume", this), 0, 2);
    playRow->addWidget(m_playVolume, 0, 3);
    playRow->setColumnStretch(1, 1);
    playRow->setColumnStretch(3, 1);
    auto* meterRow = new QHBoxLayout;
    meterRow->addWidget(m_time);
    meterRow->addWidget(m_meter, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(m_settings);
    layout->addLayout(playRow);
    layout->addLayout(meterRow);
    layout->addWidget(m_wave, 1);
    layout->addWidget(m_positionBar);
    layout->addLayout(m_buttonRow);

    connect(m_playVolume, &LDBEdit::changed, this, [this] { ApplyVolume(); });
    connect(m_playDevice, &QComboBox::currentIndexChanged, this, [this] { ApplyVolume(); });
    connect(m_wave, &LWaveWindow::notify, this, [this](int code) {
        if (code == kWaveSelectionFinal)
            WaveClicked();
    });
    // actionTriggered comes from the user's actions and not from setValue, so the updates in
    // ShowTime do not return here as seeks.
    connect(m_positionBar, &QScrollBar::actionTriggered, this, [this] { PositionBarMoved(); });

    ApplyVolume();
    RestartWave();
    ShowPosition(0);
    ShowTransportState();
    LDialogLook(*this);
    // The filter sits on the application, so it sees a key before the focused child does. The
    // destructor has to take it off again.
    qApp->installEventFilter(this);
}

// The notify is dropped before Stop, so that no notice from stopping reaches a dialog that is
// being destroyed.
LPlayerBaseDlg::~LPlayerBaseDlg() {
    qApp->removeEventFilter(this);
    m_player.SetNotify(nullptr);
    m_player.Stop();
}

// The setting is a list index: a stored 5 with three devices selects index 2, and a negative one
// selects the first. There must be at least one text for the range to hold.
QComboBox* LPlayerBaseDlg::MakeDeviceList(const char* name, const std::vector<std::string>& texts,
                                          int setting) {
    auto* list = new QComboBox(this);
    list->setObjectName(name);
    for (const std::string& text : texts)
        list->addItem(QString::fromStdString(text));
    // A stored device that is gone selects the last one there is.
    list->setCurrentIndex(std::clamp(setting, 0, list->count() - 1));
    return list;
}

// Ids outside the transport row are looked up by object name, "id" and the number, which also
// finds buttons a derived dialog adds. The result is null when there is none.
QToolButton* LPlayerBaseDlg::Button(int id) const {
    if (id >= 111 && id <= 117)
        return m_buttons[id - 111];
    return findChild<QToolButton*>(QString("id%1").arg(id));
}

int32_t LPlayerBaseDlg::Milliseconds(int32_t frame) const {
    LSoundTime time;
    time.SetSamples(frame, m_rate);
    return time.GetMilliseconds();
}

int32_t LPlayerBaseDlg::Frames(int32_t milliseconds) const {
    return LSoundTime(milliseconds).GetSamples(m_rate);
}

// The owner's audio may have changed since the last call, so the old position is clamped to the
// new length. The rate is kept at 1 or more and the length at 0 or more, which the frame
// arithmetic elsewhere relies on.
LSoundSource LPlayerBaseDlg::OpenSource() {
    LSoundSource source = m_owner.GetSource();
    m_rate = std::max(source->GetSampleRate(), 1);
    m_length = std::max(source->GetEndSample(), 0);
    m_position = std::clamp(m_position, 0, m_length);
    m_wave->SetDataLength(m_length);
    return source;
}

bool LPlayerBaseDlg::StartPlayer(LSoundSource source) {
    m_player.SetDevice(m_playDevice->currentIndex());
    return m_player.Start(std::move(source));
}

// The list starts with the default device, so the mixer's number is one less than the index: the
// first entry gives -1, the second 0.
void LPlayerBaseDlg::ApplyVolume() {
    LMixer::SetOutChannelAuxVolume(m_playDevice->currentIndex() - 1, 0, m_playVolume->Value());
}

// A cued player only goes on, with the source it has. In every other state, playing included, the
// player is stopped and started again from m_position with a new reader.
void LPlayerBaseDlg::CmPlay(bool keepPosition) {
    PrepareTransport();
    if (m_player.IsCued()) {
        m_player.Play();
        return;
    }
    m_player.Stop();
    // Comes before the test below, which needs the current rate and length. With 441000 frames at
    // 44100, a position above 396900 starts again at 0. Audio shorter than a second makes the
    // limit negative, so it starts at 0 from any position.
    LSoundSource source = OpenSource();
    // Within the last second, playing starts again from the start.
    if (!keepPosition && m_position > m_length - m_rate)
        m_position = 0;
    if (m_position != 0)
        source->Seek(m_position);
    StartPlayer(std::move(source));
    ShowPosition(m_position);
}

// Cueing needs an open player, so a closed one is started first. PrepareTransport then runs a
// second time inside CmPlay, and an override has to bear that.
void LPlayerBaseDlg::CmScrub() {
    PrepareTransport();
    if (!m_player.IsOpen())
        CmPlay(false);
    m_player.Cue();
}

void LPlayerBaseDlg::CmStop() {
    PrepareTransport();
    m_player.Stop();
}

void LPlayerBaseDlg::CmStart() {
    PrepareTransport();
    // An open player reports its new position itself, and the display follows that notice. With a
    // closed one nothing would report, so the display is moved directly.
    if (m_player.IsOpen())
        m_player.Seek(0);
    else
        ShowPosition(0);
}

void LPlayerBaseDlg::CmEnd() {
    PrepareTransport();
    if (m_player.IsOpen()) {
        m_player.SeekToEnd();
    } else {
        ShowPosition(m_length);
    }
}

void LPlayerBaseDlg::CmPlayEnd() {
    PrepareTransport();
    // Stopped first, because CmPlay would merely resume a cued player and ignore the position set
    // here. 441000 frames at 44100 start at 396900, and audio shorter than a second starts at 0.
    m_player.Stop();
    m_position = std::max(m_length - m_rate, 0);
    CmPlay(true);
}

void LPlayerBaseDlg::CmBack() {
    StartWinding(true);
}

void LPlayerBaseDlg::CmFwd() {
    StartWinding(false);
}

// Holding the same direction again changes nothing. The opposite direction first ends the running
// scan, which brings back playing or cueing, so that the state saved next is the one from before
// both scans.
void LPlayerBaseDlg::StartWinding(bool backwards) {
    PrepareTransport();
    if (backwards ? m_rewinding : m_fastForwarding)
        return;
    if (backwards ? m_fastForwarding : m_rewinding)
        CmBackFwdStop();
    // Asked before Stop, which ends the very state that is to be remembered.
    m_resume = ScanResumeOf(m_player);
    const bool wasCued = m_resume == LScanResume::kCue;
    m_player.Stop();
    LSoundSource source = OpenSource();
    if (backwards)
        m_position = std::max(m_position - LWindingBackStep(m_rate, wasCued), 0);
    // The reader is placed first and then wrapped by the scan, which therefore begins at
    // m_position.
    source->Seek(m_position);
    StartPlayer(LWindingScan(backwards, wasCued).OpenSource(source));
    (backwards ? m_rewinding : m_fastForwarding) = true;
}

void LPlayerBaseDlg::CmBackFwdStop() {
    if (!m_rewinding && !m_fastForwarding)
        return;
    m_player.Stop();
    // The saved state is copied and cleared, and both flags are lowered, before a command runs, so
    // that CmScrub or CmPlay starts with no scan pending. Playing keeps the position, since a scan
    // that ended in the last second would otherwise jump to the start.
    const LScanResume resume = m_resume;
    m_resume = LScanResume::kNothing;
    m_rewinding = m_fastForwarding = false;
    // The position notices moved the position along: playing or cueing goes on from there.
    if (resume == LScanResume::kCue)
        CmScrub();
    else if (resume == LScanResume::kPlay)
        CmPlay(true);
}

void LPlayerBaseDlg::OnButton(int id, int code) {
    switch (id) {
    case 111:
        CmPlay(false);
        break;
    case 112:
        CmScrub();
        break;
    case 113:
        CmStop();
        break;
    case 114:
        CmStart();
        break;
    // The hold buttons act on press and release alone; a plain click code does nothing here.
    case 115:
    case 116:
        if (code == kNotifyHoldDown)
            id == 115 ? CmBack() : CmFwd();
        else if (code == kNotifyHoldUp)
            CmBackFwdStop();
        break;
    case 117:
        CmEnd();
        break;
    default:
        break;
    }
}

void LPlayerBaseDlg::WaveClicked() {
    // Clamped in 64 bits before narrowing, so a cursor far beyond the audio ends at m_length
    // instead of wrapping.
    const int32_t frame =
        static_cast<int32_t>(std::clamp<int64_t>(m_wave->CursorStart(), 0, m_length));
    if (m_player.IsOpen())
        m_player.Seek(frame);
    else
        ShowPosition(frame);
}

void LPlayerBaseDlg::PositionBarMoved() {
    // During actionTriggered the slider position is already new while value() is still the old
    // one. The product needs 64 bits: 30000000 frames at 90 make 2700000000, beyond int32_t,
    // before the division gives 27000000.
    const int32_t frame =
        static_cast<int32_t>(int64_t{m_length} * m_positionBar->sliderPosition() / 100);
    if (m_player.IsOpen())
        m_player.Seek(frame);
    else
        ShowPosition(frame);
}

void LPlayerBaseDlg::ShowTime(int32_t milliseconds, int32_t lengthMilliseconds) {
    m_time->setText(QString::fromStdString(LSoundTime(milliseconds).GetText()));
    // A time beyond the length counts as the length: 12000 ms of 10000 shows 100, while 3000 of
    // 12000 shows 25. Two zeros leave the bar at 0 without dividing.
    const int32_t length = std::max(lengthMilliseconds, milliseconds);
    m_positionBar->setValue(length > 0 ? static_cast<int>(int64_t{milliseconds} * 100 / length)
                                       : 0);
}

// Moves the display and m_position but not the player, so the callers seek an open player instead.
void LPlayerBaseDlg::ShowPosition(int32_t frame) {
    m_position = std::clamp(frame, 0, m_length);
    ShowTime(Milliseconds(m_position), Milliseconds(m_length));
    m_wave->SetCursorRange(m_position, 0);
}

// The wave gets a reader of its own, apart from the player's. The time read-out is not renewed
// here; ShowPosition does that.
void LPlayerBaseDlg::RestartWave() {
    LSoundSource source = OpenSource();
    m_wave->Start(std::move(source));
    // An empty recording shows one second of nothing.
    m_wave->RequestView(0, m_length > 0 ? m_length : m_rate);
    m_wave->SetCursorRange(m_position, 0);
}

void LPlayerBaseDlg::StopWave() {
    m_wave->Stop();
}

void LPlayerBaseDlg::ShowTransportState() {
    const bool open = m_player.IsOpen(), cued = m_player.IsCued();
    // A scan also runs on an open player that is not cued, so it shows as playing.
    const bool playing = open && !cued;
    m_buttons[0]->setChecked(playing);
    m_buttons[0]->setIcon(LArtwork(playing ? "PlayActiveBitmap" : "PlayBitmap"));
    m_buttons[1]->setChecked(cued);
    // Stopped is the resting state, as in the main window.
    m_buttons[2]->setIcon(LArtwork(open ? "StopActiveBitmap" : "StopBitmap"));
}

void LPlayerBaseDlg::EvPlayerStarted(uint32_t) {
    ShowTransportState();
}

void LPlayerBaseDlg::EvPlayerStopped(uint32_t) {
    ShowTransportState();
    m_meter->SetLevels({kLevelSilent});
}

void LPlayerBaseDlg::EvPlayerCued(uint32_t) {
    ShowTransportState();
}

// Takes the frame from the player and leaves the milliseconds aside. This also runs during a scan,
// and CmBackFwdStop relies on the position it leaves behind.
void LPlayerBaseDlg::EvPlayerPosition(uint32_t, int32_t) {
    ShowPosition(m_player.GetPosition());
}

void LPlayerBaseDlg::EvPlayerLevels(const LSoundLevels& levels, uint32_t) {
    // Levels that arrive after the stop are dropped, or they would light the meter again after
    // EvPlayerStopped silenced it.
    if (m_player.IsOpen())
        m_meter->SetLevels({levels.level, levels.level + levels.count});
}

bool LPlayerBaseDlg::OnKey(const QKeyEvent& event, bool down) {
    const int key = event.key();
    // Other modifier bits, such as the keypad's, are masked out, so the keypad's arrows and F9
    // compare like the main ones.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Left and Right hold the scan buttons; their repeats are swallowed.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (modifiers)
            return false;
        if (!event.isAutoRepeat())
            OnButton(key == Qt::Key_Left ? 115 : 116, down ? kNotifyHoldDown : kNotifyHoldUp);
        return true;
    }
    // For the remaining keys only the first press counts; releases and repeats go on to the
    // control.
    if (!down || event.isAutoRepeat())
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Escape:
        CmStop();
        return true;
    case Qt::Key_Space:
        // From a stopped player this leads to CmScrub, which opens and cues it; the next Space
        // then plays.
        if (m_player.IsCued())
            CmPlay(false);
        else
            CmScrub();
        return true;
    case Qt::Key_Home:
        OnButton(114, kNotifyClicked);
        return true;
    case Qt::Key_End:
        OnButton(117, kNotifyClicked);
        return true;
    case Qt::Key_F9:
        if (modifiers == Qt::ShiftModifier)
            CmPlayEnd();
        else
            CmPlay(false);
        return true;
    case Qt::Key_F10:
        CmScrub();
        return true;
    default:
        return false;
    }
}

bool LPlayerBaseDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    // Each key once, at the focused control (or the dialog), only while this dialog is in front.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    const QWidget* modal = QApplication::activeModalWidget();
    // A key that a control does not accept travels up through its parents and passes this filter
    // each time, hence the test for the focus. Another modal dialog or an open popup, such as a
    // drop-down list, keeps its own keys.
    if (widget->window() != this || widget != (focus ? focus : this) || (modal && modal != this) ||
        QApplication::activePopupWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    const bool always = (code >= Qt::Key_F1 && code <= Qt::Key_F24) || code == Qt::Key_Escape ||
                        code == Qt::Key_Return || code == Qt::Key_Enter;
    if (TakesTyping(focus) && !always)
        return false;
    return OnKey(*key, type == QEvent::KeyPress);
}

// OK and Cancel both end here, so the settings and an edited name are stored either way. The scan
// flags are cleared so that a late release of a hold button finds no scan and cannot start playing
// again.
void LPlayerBaseDlg::done(int result) {
    m_wave->Stop();
    m_player.Stop();
    m_rewinding = m_fastForwarding = false;
    SettingsWrite(keys::Player::kDevice, m_playDevice->currentIndex());
    SettingsWrite(keys::Player::kVolumeDB, m_playVolume->Value());
    // Setting the text in the constructor does not mark it as modified, so SetName is called only
    // after the user typed.
    if (m_name->isModified())
        m_owner.SetName(m_name->text().toStdString());
    QDialog::done(result);
}

} // namespace sonetto
