/*
 * Shows the email, send-file, password and speech dialogs and hands their values back to the
 * caller. A constructor fills the controls from a settings record, and Settings() or Values()
 * reads them into a fresh one. SendFileDlg and LEmailSendSettingsDlg put their checks into
 * accept(), so a refused form stays open with what was typed. The RunSendDialog overloads run a
 * dialog modally and write to the caller's record only after OK, while the email settings are
 * stored by their own dialog.
 */
#include "dialogs/LSendDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "net/LMailProgram.h"
#include "windows/LHelp.h"

namespace sonetto {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

// The edit belongs to `parent`, which deletes it. `name` becomes its object name, by which
// findChild can reach it.
QLineEdit* Field(QWidget* parent, const char* name, const std::string& text) {
    auto* edit = new QLineEdit(Q(text), parent);
    edit->setObjectName(name);
    return edit;
}

// The connection names QDialog::accept, but that slot is virtual, so OK runs an override such as
// SendFileDlg::accept with its checks. Help leaves the dialog open.
QDialogButtonBox* OkCancel(QDialog* dialog, bool help) {
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                 (help ? QDialogButtonBox::Help : QDialogButtonBox::NoButton),
                             dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog, [] { LOpenHelp(); });
    return buttons;
}

// An empty caption falls back to the program's name. The call returns once the user has closed the
// warning.
void Refuse(QWidget* parent, const LFormMessage& message) {
    QMessageBox::warning(parent, message.caption.empty() ? QString("Sonetto") : Q(message.caption),
                         Q(message.text));
}

} // namespace

LEmailSendSettingsDlg::LEmailSendSettingsDlg(QWidget* parent, const LEmailSettings& settings)
    : QDialog(parent) {
    setWindowTitle("Email Settings");
    setObjectName("LEmailSendSettingsDlg");
    // Both radio buttons have the dialog as parent, which makes them exclude each other: checking
    // one clears the other.
    m_mailProgram = new QRadioButton(
        "Use the desktop's mail program (xdg-email) to send email with email software (eg. "
        "Thunderbird, Evolution, etc)",
        this);
    m_smtp = new QRadioButton("Use SMTP to send email directly to the mail server", this);
    m_mailProgram->setObjectName("MailProgram");
    m_smtp->setObjectName("SMTP");
    (settings.useMailProgram ? m_mailProgram : m_smtp)->setChecked(true);
    m_host = Field(this, "MailHost", settings.mailHost);
    m_replyTo = Field(this, "ReplyTo", settings.replyTo);
    m_user = Field(this, "UserName", settings.user);
    m_password = Field(this, "Password", settings.password);
    // The echo mode changes only what is displayed; text() still gives Settings() the characters
    // as typed.
    m_password->setEchoMode(QLineEdit::Password);
    m_allowUnencrypted = new QCheckBox("Allow sending my password unencrypted", this);
    m_allowUnencrypted->setObjectName("AllowUnencrypted");
    m_allowUnencrypted->setChecked(settings.allowUnencryptedPassword);

    auto* form = new QFormLayout;
    form->addRow(m_mailProgram);
    form->addRow(m_smtp);
    form->addRow(new QLabel("SMTP mail host (eg. smtp.example.com). If your server requires "
                            "authentication, append :username:password to the host.",
                            this));
    form->addRow(m_host);
    form->addRow(new QLabel("Your own email address (the reply-to address):", this));
    form->addRow(m_replyTo);
    form->addRow("User Name", m_user);
    form->addRow("Password", m_password);
    form->addRow(m_allowUnencrypted);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this, false));
}

// Host and reply-to address lose surrounding blanks, which pasting easily brings along. User name
// and password are taken as typed, since a blank may belong to them.
LEmailSettings LEmailSendSettingsDlg::Settings() const {
    LEmailSettings settings;
    settings.useMailProgram = m_mailProgram->isChecked();
    settings.mailHost = S(m_host->text().trimmed());
    settings.replyTo = S(m_replyTo->text().trimmed());
    settings.user = S(m_user->text());
    settings.password = S(m_password->text());
    settings.allowUnencryptedPassword = m_allowUnencrypted->isChecked();
    return settings;
}

// LMailProgram is asked only when the desktop's mail program is chosen; with SMTP `configured` is
// simply false. On a refusal the return skips both storing and closing, so nothing is written
// until the whole form passes.
void LEmailSendSettingsDlg::accept() {
    const LEmailSettings settings = Settings();
    const bool configured = settings.useMailProgram && LMailProgram::IsConfigured();
    if (const auto refused = CheckEmailSettings(settings, configured)) {
        Refuse(this, *refused);
        return;
    }
    StoreEmailSettings(settings);
    QDialog::accept();
}

SendFileDlg::SendFileDlg(QWidget* parent, const LSendFileSettings& settings) : QDialog(parent) {
    setWindowTitle("Send File");
    setObjectName("SendFileDlg");
    // Method 1 selects FTP and any other number selects email, so a record holding 2 would come
    // back from Settings() as 0.
    m_email = new QRadioButton("Email (send file as an attachment to an email)", this);
    m_ftp = new QRadioButton("Direct Internet Connection (upload to FTP Server)", this);
    m_email->setObjectName("Email");
    m_ftp->setObjectName("FTP");
    (settings.method == 1 ? m_ftp : m_email)->setChecked(true);
    m_address = Field(this, "Address", settings.address);
    m_server = Field(this, "Server", settings.ftpServer);
    m_user = Field(this, "UserName", settings.ftpUser);
    m_password = Field(this, "Password", settings.ftpPassword);
    m_password->setEchoMode(QLineEdit::Password);
    m_directory = Field(this, "Directory", settings.ftpDirectory);
    auto* emailSettings = new QPushButton("Settings", this);
    emailSettings->setObjectName("EmailSettings");
    connect(emailSettings, &QPushButton::clicked, this, [this] { CmEmailSettings(); });

    auto* form = new QFormLayout;
    form->addRow(m_email);
    form->addRow("Email Address", m_address);
    form->addRow(emailSettings);
    form->addRow(m_ftp);
    form->addRow("Server", m_server);
    form->addRow("User Name", m_user);
    form->addRow("Password", m_password);
    form->addRow("Directory", m_directory);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this, true));
}

// The fields of both methods are read whichever one is chosen, so FTP details are kept when the
// file goes by email.
LSendFileSettings SendFileDlg::Settings() const {
    LSendFileSettings settings;
    settings.method = m_ftp->isChecked() ? 1 : 0;
    settings.address = S(m_address->text().trimmed());
    settings.ftpServer = S(m_server->text().trimmed());
    settings.ftpUser = S(m_user->text());
    settings.ftpPassword = S(m_password->text());
    settings.ftpDirectory = S(m_directory->text().trimmed());
    return settings;
}

// Only checks and closes; RunSendDialog fetches the values afterwards, while the dialog object
// still exists.
void SendFileDlg::accept() {
    if (const auto refused = CheckSendFileSettings(Settings())) {
        Refuse(this, *refused);
        return;
    }
    QDialog::accept();
}

// The settings are loaded anew at each click, so a second opening shows what the first one stored.
// The result of exec() is not needed because OK stores them there, and a later Cancel of "Send
// File" does not take that back.
void SendFileDlg::CmEmailSettings() {
    LEmailSendSettingsDlg dialog(this, LoadEmailSettings());
    dialog.exec();
}

LTTSInputDialog::LTTSInputDialog(QWidget* parent, const LTTSInputValues& values)
    : QDialog(parent), m_voices(values.voices) {
    setWindowTitle("Synthesize Speech");
    setObjectName("LTTSInputDialog");
    m_text = new QPlainTextEdit(Q(values.text), this);
    m_text->setObjectName("Text");
    m_voice = new QComboBox(this);
    m_voice->setObjectName("Voice");
    // Items are added in the order of `voices`, so a row of the box is also an index into that
    // list.
    for (const std::string& voice : values.voices)
        m_voice->addItem(Q(voice));
    // An index outside the list leaves the box as it is: with three voices, index 3 keeps row 0,
    // which Qt selected when the first item was added. With no voices the current index is -1.
    if (values.voiceIndex >= 0 && values.voiceIndex < m_voice->count())
        m_voice->setCurrentIndex(values.voiceIndex);
    auto* layout = new QVBoxLayout(this);
    auto* textLabel = new QLabel("&Text of Speech to Synthesize", this);
    textLabel->setBuddy(m_text);
    auto* voiceLabel = new QLabel("&Voice or Speech Engine:", this);
    voiceLabel->setBuddy(m_voice);
    layout->addWidget(textLabel);
    layout->addWidget(m_text);
    layout->addWidget(voiceLabel);
    layout->addWidget(m_voice);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Synthesize Speech", QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// m_voices is returned unchanged so that the record stays complete and voiceIndex still refers to
// its own list; the index is -1 when there are no voices.
LTTSInputValues LTTSInputDialog::Values() const {
    return {S(m_text->toPlainText()), m_voices, m_voice->currentIndex()};
}

bool RunSendDialog(QWidget* owner, LSendFileValues& values) {
    SendFileDlg dialog(owner, values.settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values.settings = dialog.Settings();
    return true;
}

// `ok` is what tells Cancel from an empty password, as getText returns an empty string in both
// cases. On Cancel the record keeps its old password.
bool RunSendDialog(QWidget* owner, LPasswordValues& values) {
    bool ok = false;
    const QString password = QInputDialog::getText(owner, "Password", Q(values.prompt),
                                                   QLineEdit::Password, QString(), &ok);
    if (!ok)
        return false;
    values.password = S(password);
    return true;
}

// OK replaces the whole record, voices included, and Cancel leaves it untouched.
bool RunSendDialog(QWidget* owner, LTTSInputValues& values) {
    LTTSInputDialog dialog(owner, values);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}

} // namespace sonetto
