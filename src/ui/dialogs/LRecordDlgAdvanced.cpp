/*
 * Edits three stored recorder settings in a small modal form. The constructor loads them into the
 * controls, Follow enables the dependent ones, and accept writes all three back, so nothing is
 * stored until OK.
 */
#include "dialogs/LRecordDlgAdvanced.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "views/LDBEdit.h"
#include "windows/LDialogLook.h"

namespace sonetto {

LRecordDlgAdvanced::LRecordDlgAdvanced(QWidget* parent) : QDialog(parent) {
    setObjectName("LRECORDDLGADVANCED");
    setWindowTitle("Advanced Settings");
    m_autotrim = new QCheckBox("AutoTrim Recording", this);
    m_autotrim->setObjectName("id101");
    m_vor = new QCheckBox("Voice Activated Recording", this);
    m_vor->setObjectName("id102");
    m_threshold = new LDBEdit(this);
    m_threshold->setObjectName("id104");
    m_threshold->SetRange(-40, -6);

    m_autotrim->setChecked(SettingsRead(keys::Recorder::kAutotrim));
    m_vor->setChecked(SettingsRead(keys::Recorder::kVor));
    // A stored value outside the range is pulled to its nearer end: -60 becomes -40, and 0 becomes
    // -6.
    m_threshold->SetValue(std::clamp(SettingsRead(keys::Recorder::kThreshold), -40, -6));
    connect(m_autotrim, &QCheckBox::toggled, this, [this] { Follow(); });
    // The toggled signal was not yet connected when the check box was loaded, so the first state
    // is set by hand.
    Follow();

    auto* form = new QFormLayout;
    form->addRow(m_autotrim);
    form->addRow(m_vor);
    form->addRow("Threshold:", m_threshold);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    LDialogLook(*this);
}

// Disabling leaves the values alone; accept still stores them, and they return when auto trim is
// checked again.
void LRecordDlgAdvanced::Follow() {
    const bool on = m_autotrim->isChecked();
    m_vor->setEnabled(on);
    m_threshold->setEnabled(on);
}

void LRecordDlgAdvanced::accept() {
    SettingsWrite(keys::Recorder::kAutotrim, m_autotrim->isChecked());
    SettingsWrite(keys::Recorder::kVor, m_vor->isChecked());
    SettingsWrite(keys::Recorder::kThreshold, m_threshold->Value());
    QDialog::accept();
}

} // namespace sonetto
