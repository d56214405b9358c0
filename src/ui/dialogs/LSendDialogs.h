#pragma once
// The dialogs of sending a file and of speech: "Send File" (SendFileDlg) with its "Settings"
// button's "Email Settings" (LEmailSendSettingsDlg), the password asked for where no Secret
// Service keeps it, and "Synthesize Speech" (LTTSInputDialog). Their checks and storing are the
// widget-free forms of net/LSendSettings.h; the dialogs show the values and give them back on OK.

#include <QDialog>

#include "controller/LUserInterface.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace sonetto {

class LEmailSendSettingsDlg : public QDialog {
    Q_OBJECT
public:
    LEmailSendSettingsDlg(QWidget* parent, const LEmailSettings& settings);
    LEmailSettings Settings() const;
    void accept() override;

private:
    QRadioButton* m_mailProgram;
    QRadioButton* m_smtp;
    QLineEdit* m_host;
    QLineEdit* m_replyTo;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_allowUnencrypted;
};

class SendFileDlg : public QDialog {
    Q_OBJECT
public:
    SendFileDlg(QWidget* parent, const LSendFileSettings& settings);
    LSendFileSettings Settings() const;
    // SendFileDlg::CmOk: the checks, then the dialog closes.
    void accept() override;

private:
    void CmEmailSettings();

    QRadioButton* m_email;
    QRadioButton* m_ftp;
    QLineEdit* m_address;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_directory;
};

class LTTSInputDialog : public QDialog {
    Q_OBJECT
public:
    LTTSInputDialog(QWidget* parent, const LTTSInputValues& values);
    LTTSInputValues Values() const;

private:
    QPlainTextEdit* m_text;
    QComboBox* m_voice;
    std::vector<std::string> m_voices;
};

// Runs the dialog of a record; false on Cancel.
bool RunSendDialog(QWidget* owner, LSendFileValues& values);
bool RunSendDialog(QWidget* owner, LPasswordValues& values);
bool RunSendDialog(QWidget* owner, LTTSInputValues& values);

} // namespace sonetto
