/*
 * Shows the settings dialogs of the effects and copies their results back to the caller. Each
 * RunEffectDialog overload, chosen by the type of the values, fills a dialog from them, runs it
 * modally and writes the result back only after OK, so Cancel leaves the caller's values as they
 * were. Amplify and Normalize share one dialog driven by the effect's table entry, while Envelope
 * and Stereo Pan have their own.
 */
#include "dialogs/LEffectDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

#include "controller/LCommandIds.h"
#include "dialogs/LDialogButtons.h"
#include "effects/LEfEnvelope.h"
#include "views/LBrainWaveWindow.h"

namespace sonetto {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Object names follow the numeric control ids: 103 becomes "id103".
QString ControlName(int id) {
    return QString("id%1").arg(id);
}

} // namespace

// The effect must have at least one parameter, since the first one supplies the label, the control
// id and the limit.
LEffectValueDlg::LEffectValueDlg(QWidget* parent, const LEffect& effect, int32_t value)
    : QDialog(parent), m_effect(effect), m_value(value) {
    const LEffectParameter& parameter = effect.parameters.front();
    setObjectName(Q(effect.dialogTitle) + "Dlg");
    setWindowTitle(Q(effect.dialogTitle));
    // A negative start value is shown as 0, because the validator admits digits only.
    m_edit = new QLineEdit(QString::number(std::max(value, 0)), this);
    m_edit->setObjectName(ControlName(parameter.control));
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), m_edit));
    m_edit->selectAll();
    m_presets = new QComboBox(this);
    m_presets->setObjectName("id103");
    m_presets->addItem(Q(kSelectPresetText));
    for (const LEffectPreset& preset : effect.presets)
        m_presets->addItem(Q(preset.text));
    // Row 0 is the prompt, so row 3 stands for presets[2]; choosing the prompt leaves the edit
    // alone. The activated signal comes from the user's choice, not from filling the list.
    connect(m_presets, &QComboBox::activated, this, [this](int index) {
        if (index >= 1 && size_t(index) <= m_effect.presets.size())
            m_edit->setText(QString::number(m_effect.presets[size_t(index - 1)].values[0]));
    });
    auto* form = new QFormLayout;
    form->addRow(Q(parameter.label), m_edit);
    form->addRow(m_presets);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeDialogButtons(
        this, effect.command == cmd::kAmplify ? "effects.html#amplify" : "effects.html#normalize"));
}

// Reached from the OK button. A value above the maximum shows the effect's range message and
// returns without closing, so the user can correct it and m_value keeps its former content.
void LEffectValueDlg::accept() {
    // Nine digits at most, so the value always fits; an empty edit counts as 0.
    const int32_t typed = m_edit->text().toInt();
    if (typed > m_effect.parameters.front().maximum) {
        QMessageBox::information(this, Q(kInvalidValueTitle), Q(m_effect.rangeMessage));
        return;
    }
    m_value = typed;
    QDialog::accept();
}

LEnvelopeDlg::LEnvelopeDlg(QWidget* parent, const LEnvelopeValues& values)
    : QDialog(parent), m_values(values), m_editor(new LBrainWaveWindow(this)) {
    setObjectName("EnvelopeDlg");
    setWindowTitle("Envelope");
    m_editor->SetSunken(true);
    m_editor->setMinimumSize(257, 129);
    m_editor->SetCurve(values.curve);
    auto* flat = new QPushButton("Set Flat", this);
    flat->setObjectName("id102");
    // Without this, Enter would press Set Flat while it has the focus, instead of OK.
    flat->setAutoDefault(false);
    // The curve file is written at the click, independent of OK or Cancel; the caller's curve
    // changes only after OK.
    connect(flat, &QPushButton::clicked, this, [this] {
        m_editor->SetCurve(PointList::Flat());
        // A curve file that cannot be written keeps the dialog's flat curve all the same.
        static_cast<void>(PointList::Flat().Save(m_values.curvePath));
    });
    // The editor reports the pointer position, and the caption turns it into text using the
    // selection and sample rate the dialog was opened with.
    connect(m_editor, &LBrainWaveWindow::Hovered, this, [this](int x, int y) {
        m_editor->SetCaption(QString::fromStdString(EnvelopeCaption(
            x, y, m_values.selectionStart, m_values.selectionEnd, m_values.sampleRate)));
    });
    auto* layout = new QVBoxLayout(this);
    // The stretch factor gives the editor the extra height when the dialog grows.
    layout->addWidget(m_editor, 1);
    layout->addWidget(flat, 0, Qt::AlignLeft);
    layout->addWidget(MakeDialogButtons(this, "effects.html#envelope"));
    resize(520, 320);
}

// The reference is good only while the dialog lives, so callers copy the curve before the dialog
// goes.
const PointList& LEnvelopeDlg::Curve() const {
    return m_editor->Curve();
}

LStereoPanDlg::LStereoPanDlg(QWidget* parent, int32_t pan)
    : QDialog(parent), m_slider(new QSlider(Qt::Horizontal, this)) {
    const LEffectParameter& parameter = kStereoPanParameter;
    setObjectName("StereoPanDlg");
    setWindowTitle("Stereo Pan");
    m_slider->setObjectName(ControlName(parameter.control));
    // The range must be set before the value: a new slider spans 0 to 99 and would cut a negative
    // pan to 0.
    m_slider->setRange(parameter.minimum, parameter.maximum);
    m_slider->setTickInterval(50);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // A stored pan outside the limits starts at the nearest one.
    m_slider->setValue(parameter.Clamp(pan));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q(parameter.label), this));
    layout->addWidget(m_slider);
    layout->addWidget(MakeDialogButtons(this, "effects.html#stereo-pan"));
}

int32_t LStereoPanDlg::Pan() const {
    return m_slider->value();
}

namespace {

// Serves effects with a single integer setting; `value` is both the start value and the result,
// and false means it was not changed.
bool RunValueDialog(QWidget* owner, int command, int32_t& value) {
    LEffectValueDlg dialog(owner, EffectOf(command), value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.Value();
    return true;
}

} // namespace

bool RunEffectDialog(QWidget* owner, LAmplifyValues& values) {
    return RunValueDialog(owner, cmd::kAmplify, values.gain);
}

bool RunEffectDialog(QWidget* owner, LNormalizeValues& values) {
    return RunValueDialog(owner, cmd::kNormalize, values.peakLevel);
}

bool RunEffectDialog(QWidget* owner, LEnvelopeValues& values) {
    LEnvelopeDlg dialog(owner, values);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Copies the curve while the dialog still exists; the other envelope values stay as they were
    // passed in.
    values.curve = dialog.Curve();
    return true;
}

bool RunEffectDialog(QWidget* owner, LStereoPanValues& values) {
    LStereoPanDlg dialog(owner, values.pan);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values.pan = dialog.Pan();
    return true;
}

} // namespace sonetto
