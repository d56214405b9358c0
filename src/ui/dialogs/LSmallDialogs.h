#pragma once
// The small value dialogs of the main window's commands: "New File" (rate and channels), "Insert
// Silence" (milliseconds), "Repeat Loop" (times), "Convert Sample Rate" and "Select Region" (a
// typed range with a preview). Each takes its starting values and gives the chosen ones back on
// OK; storing them in the settings is the command's part. Controls carry the ids of the dialog
// templates as object names ("id101").

#include <cstdint>
#include <functional>

#include <QDialog>

#include "dialogs/LSEPreviewDialog.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace sonetto {

// An editable rate box with the program's rate list; a typed rate counts when it lies in the
// user range, otherwise OK shows the range message and the dialog stays.
class LRateBox;

class LNewFileDlg : public QDialog {
    Q_OBJECT
public:
    // `setDefaults`: titled "Set Defaults", for the rate and channels used without asking.
    LNewFileDlg(QWidget* parent, int32_t sampleRate, int channels, bool setDefaults = false);
    int32_t SampleRate() const { return m_rate; }
    int Channels() const { return m_channels; }
    void accept() override;

private:
    QComboBox* m_rateBox;
    QRadioButton* m_mono;
    QRadioButton* m_stereo;
    int32_t m_rate;
    int m_channels;
};

// "Insert Silence" ("Silence Time (ms):") and "Repeat Loop" ("Repeat number of times:"): one
// digits-only field (id101).
class LNumberDlg : public QDialog {
    Q_OBJECT
public:
    enum class Kind { kInsertSilence, kRepeatLoop };
    LNumberDlg(QWidget* parent, Kind kind, int32_t value);
    int32_t Value() const { return m_value; }
    void accept() override;

private:
    QLineEdit* m_edit;
    int32_t m_value;
};

class LConvertSampleRateDlg : public QDialog {
    Q_OBJECT
public:
    LConvertSampleRateDlg(QWidget* parent, int32_t sampleRate);
    int32_t SampleRate() const { return m_rate; }
    void accept() override;

private:
    QComboBox* m_rateBox;
    int32_t m_rate;
};

// "Select Region": start (id101) and end (id102) in the standard time form; Preview plays the
// typed range of the document (the command's `openRange` opens it, trimmed).
class LSelectRegionDlg : public LSEPreviewDialog {
    Q_OBJECT
public:
    using OpenRange = std::function<LSoundSource(int32_t startFrame, int32_t endFrame)>;
    LSelectRegionDlg(QWidget* parent, int32_t sampleRate, int32_t startFrame, int32_t endFrame,
                     LPreviewPlayer* player = nullptr, OpenRange openRange = {});
    int32_t StartFrame() const { return m_start; }
    int32_t EndFrame() const { return m_end; }
    // The fields as typed (the command reads them itself), and setting them.
    QString StartText() const;
    QString EndText() const;
    void SetTexts(const QString& start, const QString& end);

protected:
    LSoundSource OpenSource(LSoundSource input) override { return input; }
    LSoundSource OpenPreviewInput() override;

private:
    void Parse();

    int32_t m_rate;
    QLineEdit* m_startEdit;
    QLineEdit* m_endEdit;
    OpenRange m_openRange;
    int32_t m_start;
    int32_t m_end;
};

// Reads an editable rate box: true with the rate when it is a rate the user may type.
bool LReadRateBox(const QComboBox* box, int32_t& rate);

} // namespace sonetto
