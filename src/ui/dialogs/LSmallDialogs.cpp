/*
 * Builds the small value dialogs and turns their fields back into numbers. Each constructor fills
 * the controls from the starting values and also keeps those values as the result. The rate,
 * channel and number dialogs overwrite the result in accept(), so Cancel leaves it as it was. The
 * two dialogs that ask for a rate share one box builder and one reader, and a refused rate keeps
 * them open. The region dialog instead reads its fields again on each edit, because its preview
 * plays the range before OK is pressed.
 */
#include "dialogs/LSmallDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dialogs/LDialogButtons.h"
#include "stream/LSampleFormat.h"
#include "stream/LSoundTime.h"
#include "windows/LDialogLook.h"

namespace sonetto {
namespace {

// The validator admits at most nine digits, so a typed rate fits an int32_t, but it also lets an
// empty field or 0 through. The range check is therefore left to LReadRateBox.
QComboBox* MakeRateBox(QWidget* parent, int32_t rate) {
    auto* box = new QComboBox(parent);
    box->setObjectName("id101");
    box->setEditable(true);
    for (std::string_view choice : kSampleRateChoices)
        box->addItem(QString::fromUtf8(choice.data(), qsizetype(choice.size())));
    // Needs setEditable(true) first: a validator is put on the box's line edit, which exists only
    // in an editable box.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), box));
    // Comes after the list is filled, since adding the first item to an empty box selects it and
    // would replace this text. The rate need not be in the list.
    box->setCurrentText(QString::number(rate));
    return box;
}

void ShowRateRangeMessage(QWidget* parent) {
    QMessageBox::warning(parent, "Invalid value",
                         QString::fromUtf8(kSampleRateRangeMessage.data(),
                                           qsizetype(kSampleRateRangeMessage.size())));
}

} // namespace

// On failure `rate` keeps its old value, so callers can pass their result member directly. Empty
// text fails in toLongLong, and the value is narrowed only after the range check has passed.
bool LReadRateBox(const QComboBox* box, int32_t& rate) {
    bool ok = false;
    const qlonglong typed = box->currentText().trimmed().toLongLong(&ok);
    if (!ok || !IsUserSampleRateValid(typed))
        return false;
    rate = static_cast<int32_t>(typed);
    return true;
}

// Any channel count other than 2 is taken as mono, so m_channels is 1 or 2 from the start.
// `setDefaults` changes nothing but the title.
LNewFileDlg::LNewFileDlg(QWidget* parent, int32_t sampleRate, int channels, bool setDefaults)
    : QDialog(parent), m_rate(sampleRate), m_channels(channels == 2 ? 2 : 1) {
    setObjectName("NewFileDlg");
    setWindowTitle(setDefaults ? "Set Defaults" : "New File");
    m_rateBox = MakeRateBox(this, sampleRate);
    m_mono = new QRadioButton("Mono (Single)", this);
    m_mono->setObjectName("id102");
    m_stereo = new QRadioButton("Stereo (Dual)", this);
    m_stereo->setObjectName("id103");
    (m_channels == 2 ? m_stereo : m_mono)->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow("Sample Rate:", m_rateBox);
    form->addRow(m_mono);
    form->addRow(m_stereo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeDialogButtons(this, "edit.html#new-file"));
    LDialogLook(*this);
}

// Returning without QDialog::accept() keeps the dialog open with the typed text. The rate is read
// first, so a refused one leaves m_channels unchanged as well.
void LNewFileDlg::accept() {
    if (!LReadRateBox(m_rateBox, m_rate)) {
        ShowRateRangeMessage(this);
        return;
    }
    // Both radio buttons have the dialog as parent, which makes them exclusive in Qt; asking one
    // of them is enough.
    m_channels = m_stereo->isChecked() ? 2 : 1;
    QDialog::accept();
}

// A negative starting value is shown as 0, but m_value keeps it until OK: with -5 the field reads
// 0, and Value() still gives -5 after Cancel.
LNumberDlg::LNumberDlg(QWidget* parent, Kind kind, int32_t value)
    : QDialog(parent), m_value(value) {
    const bool silence = kind == Kind::kInsertSilence;
    setObjectName(silence ? "InsertSilenceDlg" : "RepeatLoopDlg");
    setWindowTitle(silence ? "Insert Silence" : "Repeat Loop");
    m_edit = new QLineEdit(QString::number(value < 0 ? 0 : value), this);
    m_edit->setObjectName("id101");
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), m_edit));
    // With the whole number selected, the first typed digit replaces it.
    m_edit->selectAll();
    auto* form = new QFormLayout;
    form->addRow(silence ? "Silence Time (ms):" : "Repeat number of times:", m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(
        MakeDialogButtons(this, silence ? "edit.html#insert-silence" : "edit.html#repeat"));
    LDialogLook(*this);
}

void LNumberDlg::accept() {
    // Nine digits at most, so the value always fits; an empty field counts as 0.
    m_value = m_edit->text().toInt();
    QDialog::accept();
}

LConvertSampleRateDlg::LConvertSampleRateDlg(QWidget* parent, int32_t sampleRate)
    : QDialog(parent), m_rate(sampleRate) {
    setObjectName("ConvertSampleRateDlg");
    setWindowTitle("Convert Sample Rate");
    m_rateBox = MakeRateBox(this, sampleRate);
    auto* form = new QFormLayout;
    form->addRow("Sample Rate:", m_rateBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeDialogButtons(this, "edit.html#convert-rate"));
    LDialogLook(*this);
}

// Same rule as in LNewFileDlg: a rate out of range shows the message and leaves both the dialog
// and m_rate as they are.
void LConvertSampleRateDlg::accept() {
    if (!LReadRateBox(m_rateBox, m_rate)) {
        ShowRateRangeMessage(this);
        return;
    }
    QDialog::accept();
}

// The base is built before the members, so `openRange` can still be tested here and moved into
// m_openRange afterwards. The function given to the base returns just a default source; the real
// range is opened by OpenPreviewInput(). The length is computed in 64 bits so that the subtraction
// can't overflow.
LSelectRegionDlg::LSelectRegionDlg(QWidget* parent, int32_t sampleRate, int32_t startFrame,
                                   int32_t endFrame, LPreviewPlayer* player, OpenRange openRange)
    : LSEPreviewDialog(parent, player,
                       openRange ? std::function<LSoundSource()>([] { return LSoundSource(); })
                                 : std::function<LSoundSource()>(),
                       int64_t(endFrame) - startFrame),
      m_rate(sampleRate), m_openRange(std::move(openRange)), m_start(startFrame), m_end(endFrame) {
    setObjectName("SelectRegionDlg");
    setWindowTitle("Select Region");
    LSoundTime start, end;
    start.SetSamples(startFrame, sampleRate);
    end.SetSamples(endFrame, sampleRate);
    m_startEdit = new QLineEdit(QString::fromStdString(start.GetText()), this);
    m_startEdit->setObjectName("id101");
    m_endEdit = new QLineEdit(QString::fromStdString(end.GetText()), this);
    m_endEdit->setObjectName("id102");
    auto* form = new QFormLayout;
    form->addRow("Region Start", m_startEdit);
    form->addRow("Region End", m_endEdit);
    auto* buttons = MakeDialogButtons(this, "", false);
    // ActionRole keeps a click on Preview from accepting or rejecting the dialog.
    buttons->addButton(PreviewButton(), QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    LDialogLook(*this);
    // Connected after the fields are filled, so m_start and m_end stay the exact frames passed in
    // until the user edits something, instead of frames converted back from text.
    for (QLineEdit* edit : {m_startEdit, m_endEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // Must run before the restart, because OpenPreviewInput() reads the frames stored
            // here.
            Parse();
            CmRestartIfPlaying();
        });
}

// Reads both fields whichever one changed, so the two frames and the length given to the base
// match the texts. Start 44100 and end 132300 give a length of 88200 frames.
void LSelectRegionDlg::Parse() {
    LSoundTime start, end;
    start.SetText(m_startEdit->text().toStdString());
    end.SetText(m_endEdit->text().toStdString());
    m_start = start.GetSamples(m_rate);
    m_end = end.GetSamples(m_rate);
    SetSelectionFrames(int64_t(m_end) - m_start);
}

QString LSelectRegionDlg::StartText() const {
    return m_startEdit->text();
}

QString LSelectRegionDlg::EndText() const {
    return m_endEdit->text();
}

// Each setText() that changes a field runs Parse() through textChanged, so between the two calls
// the range is the new start with the old end.
void LSelectRegionDlg::SetTexts(const QString& start, const QString& end) {
    m_startEdit->setText(start);
    m_endEdit->setText(end);
}

// Calls m_openRange with the frames of the last Parse(), or the starting ones if nothing was
// edited. It needs a dialog made with an `openRange`, since calling an empty std::function throws.
LSoundSource LSelectRegionDlg::OpenPreviewInput() {
    return m_openRange(m_start, m_end);
}

} // namespace sonetto
