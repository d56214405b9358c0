#pragma once
// "Advanced Settings" of the record dialog: "AutoTrim Recording" (id101, setting "Autotrim"),
// "Voice Activated Recording" (id102, "Vor") and the "Threshold:" slider (id104, "Threshold",
// -40 ... -6 dB). Voice activation and its threshold only count with auto trim, so they are
// enabled only while id101 is checked. OK stores the three settings of "Recorder".

#include <QDialog>

class QCheckBox;

namespace sonetto {

class LDBEdit;

class LRecordDlgAdvanced : public QDialog {
    Q_OBJECT
public:
    explicit LRecordDlgAdvanced(QWidget* parent = nullptr);
    void accept() override;

private:
    void Follow();

    QCheckBox* m_autotrim;
    QCheckBox* m_vor;
    LDBEdit* m_threshold;
};

} // namespace sonetto
