#pragma once
// The effect dialogs: "Amplify" and "Normalize" (one percentage with its presets), "Envelope"
// (the curve editor) and "Stereo Pan" (a trackbar). Titles, labels, presets, ranges and messages
// are the effect registry's (effects/LEffectTable.h); controls carry the templates' ids as object
// names. Each takes its starting values and gives the chosen ones back on OK; storing them is the
// command's part. LEffectPreviewDialog is the base of the effect dialogs with a Preview button.

#include <QDialog>

#include "controller/LUserInterface.h"
#include "dialogs/LSEPreviewDialog.h"
#include "effects/LEffectTable.h"

class QComboBox;
class QLineEdit;
class QSlider;

namespace sonetto {

class LBrainWaveWindow;

// Amplify (template 10) and Normalize (template 6): the effect's one parameter in a digits-only
// edit and the presets list, which writes its choice into the edit. OK refuses a value above the
// parameter's maximum with the effect's message titled "Invalid value" and stays open.
class LEffectValueDlg : public QDialog {
    Q_OBJECT
public:
    LEffectValueDlg(QWidget* parent, const LEffect& effect, int32_t value);
    int32_t Value() const { return m_value; }
    void accept() override;

private:
    const LEffect& m_effect;
    QLineEdit* m_edit;
    QComboBox* m_presets;
    int32_t m_value;
};

// Envelope (template 11): the curve editor (id101) on a copy of the curve; "Set Flat" (id102)
// makes it flat and writes the flat curve to the curve file at once. The caption follows the
// mouse: the time of the selection under it and the gain.
class LEnvelopeDlg : public QDialog {
    Q_OBJECT
public:
    LEnvelopeDlg(QWidget* parent, const LEnvelopeValues& values);
    const PointList& Curve() const;
    LBrainWaveWindow* Editor() const { return m_editor; }

private:
    LEnvelopeValues m_values;
    LBrainWaveWindow* m_editor;
};

// Stereo Pan (template 41): the trackbar "Stereo Pan (L - R)" (id101), 0 ... 100, a tick every 50.
class LStereoPanDlg : public QDialog {
    Q_OBJECT
public:
    LStereoPanDlg(QWidget* parent, int32_t pan);
    int32_t Pan() const;

private:
    QSlider* m_slider;
};

bool RunEffectDialog(QWidget* owner, LAmplifyValues& values);
bool RunEffectDialog(QWidget* owner, LNormalizeValues& values);
bool RunEffectDialog(QWidget* owner, LEnvelopeValues& values);
bool RunEffectDialog(QWidget* owner, LStereoPanValues& values);

// The base of an effect dialog with a Preview button, on its record's LEffectPreview: the button
// plays the selection copy through the processor the record's factory makes of CurrentValues(),
// the values the controls show now, which is the processor the command applies on OK. The record
// must outlive the dialog.
template <class Values> class LEffectPreviewDialog : public LSEPreviewDialog {
public:
    LEffectPreviewDialog(QWidget* parent, LPreviewPlayer* player,
                         const LEffectPreview<Values>& preview)
        : LSEPreviewDialog(
              parent, player, [&preview] { return preview.selection.OpenSource(); },
              preview.selection.GetEndSample()),
          m_preview(preview) {}

protected:
    virtual Values CurrentValues() const = 0;
    LSoundSource OpenSource(LSoundSource input) override {
        const auto processor = m_preview.processor ? m_preview.processor(CurrentValues()) : nullptr;
        return processor ? processor->OpenSource(std::move(input)) : input;
    }

private:
    const LEffectPreview<Values>& m_preview;
};

} // namespace sonetto
