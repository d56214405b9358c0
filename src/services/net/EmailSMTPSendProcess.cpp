/*
 * Sends one mail over a single SMTP connection while a progress window shows the stage reached.
 * Process first checks the fields and the attachments, so a mail that cannot be sent is refused
 * before the server hears of it. It then connects, greets, logs on when there is a user name,
 * names the sender and the recipients, and streams headers, text and attachments under one DATA
 * command. The session object carries the socket and the outcome from step to step: a command
 * returns false on a cancel or a failed send, and the caller still has to compare the reply code.
 * Failures after that object exists go through Fail, which picks the result and closes the socket.
 */
#include "net/EmailSMTPSendProcess.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "base/LTrace.h"
#include "net/LIPSocketTCP.h"
#include "net/LMailHost.h"
#include "net/LMimeMessage.h"
#include "net/LSMTPReply.h"

namespace sonetto {

namespace {

// The name sent with HELO and EHLO: the host name when it is a plain name, else "localhost".
std::string LocalName(const std::string& given) {
    if (!given.empty())
        return given;
    char name[256] = {};
    // The array starts zeroed and its last byte is never offered to gethostname, so the name stays
    // terminated even when it had to be cut short.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    // The ranges are spelled out so that the locale has no say in what counts as a letter. A host
    // called "my_pc" fails on the underscore and greets as "localhost".
    for (const char* p = name; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
              *p == '-' || *p == '.'))
            return "localhost";
    return name;
}

std::string FileNameOf(const std::string& path) {
    // Without a slash the whole path is the name; "songs/" gives an empty one.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares without regard to case by raising only the list's words, so `wanted` must be given in
// capitals: "login" in the list matches "LOGIN".
bool Contains(const std::vector<std::string>& words, std::string_view wanted) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
        if (word.size() != wanted.size())
            return false;
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
        // before a byte above 127 reaches it.
        for (size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(word[i])) != wanted[i])
                return false;
        return true;
    });
}

// One SMTP session: the socket, and the step's message once a step fails.
class LSession {
public:
    LSession(LProgressDialog& dialog) : m_dialog(dialog) {}

    LIPSocketTCP socket;

    // Sends a command and reads the reply; false (with the result set) when the user cancelled or
    // the exchange broke down. The reply code is 0 then.
    bool Command(std::string_view line, LSMTPReply& reply) {
        // Clearing the reply keeps an earlier code from passing as the answer: a 250 left from
        // EHLO must not make an unanswered MAIL FROM look accepted.
        reply = LSMTPReply{};
        if (!Send(line, kSMTPCommandTimeoutMs))
            return false;
        return Read(reply);
    }
    // Only a cancel gives false here. Any other outcome, a time-out included, returns true, so a
    // caller must test reply.code as well.
    bool Read(LSMTPReply& reply) {
        if (ProcessSMTPReply(m_dialog, socket, reply, kSMTPReplyTimeoutMs) ==
            LProcessResult::kCancelled) {
            result = LProcessResult::kCancelled;
            return false;
        }
        return true;
    }
    // Also used alone for the message itself, because the server answers nothing between its 354
    // to DATA and the closing dot.
    bool Send(std::string_view bytes, int timeoutMs) {
        const LProcessResult sent = ProcessSendString(m_dialog, bytes, timeoutMs, socket);
        if (sent == LProcessResult::kDone)
            return true;
        result = sent;
        return false;
    }
    // Fails the send with a message (none once cancelled).
    LProcessResult Fail(const std::string& message) {
        // A cancel recorded by an earlier step wins over the message, so the user is not shown an
        // error for their own cancel. Whatever else was recorded becomes kFailed.
        if (result != LProcessResult::kCancelled) {
            m_dialog.ShowError(message);
            result = LProcessResult::kFailed;
        }
        socket.Close();
        return result;
    }

    // Starts as failed, so a step that gives up without recording anything still counts as a
    // failure; only a cancel has to be stored to be told apart.
    LProcessResult result = LProcessResult::kFailed;

private:
    LProgressDialog& m_dialog;
};

// The first refusal among the fields that go into commands and headers.
std::optional<std::string> CheckFields(const EmailSMTPSendProcess& mail,
                                       const std::vector<std::string>& recipients) {
    // The recipients are checked one by one for RCPT TO, and the list as typed once more below,
    // since that text goes into the To header unsplit.
    for (const std::string& recipient : recipients)
        if (auto refused = LCheckMailAddress(recipient, "recipient address"))
            return refused;
    if (auto refused = LCheckFieldText(mail.recipients, "recipient list"))
        return refused;
    if (auto refused = LCheckMailAddress(mail.from, "reply-to address"))
        return refused;
    if (auto refused = LCheckFieldText(mail.subject, "subject"))
        return refused;
    // Only the last part of the path is checked, because the folders before it are not sent.
    for (const std::string& path : mail.attachments)
        if (auto refused = LCheckFieldText(FileNameOf(path), "attachment name"))
            return refused;
    if (auto refused = LCheckFieldText(mail.mailHost, "mail host"))
        return refused;
    // The password has no check here: it goes out only in Base64, which has no way to carry a raw
    // line break of its own.
    if (auto refused = LCheckFieldText(mail.user, "user name"))
        return refused;
    return std::nullopt;
}

// The header block (with the X-Mailer line) up to the end of the Content-Type header.
std::string Headers(const EmailSMTPSendProcess& mail) {
    // Ends after a complete header line but without the blank line that closes the block; the
    // caller still adds Content-Type and then that blank line.
    std::string headers = "MIME-Version: 1.0\r\nFrom: " + mail.from + "\r\nTo: " + mail.recipients +
                          "\r\nSubject: " + LHeaderText(mail.subject) +
                          "\r\nDate: " + LMailDateNow() + "\r\n";
    // The version is joined to the text at compile time, so the macro must be a string literal.
    headers += "X-Mailer: Sonetto " SONETTO_VERSION_TEXT "\r\n";
    return headers;
}

} // namespace

LProcessResult Process(LProgressDialog& dialog, EmailSMTPSendProcess& mail) {
    dialog.SetText(0, "Sending Email");
    dialog.SetProgress(0);
    LSession session(dialog);

    const std::vector<std::string> recipients = LSplitRecipients(mail.recipients);
    if (recipients.empty())
        return session.Fail("Please enter the email address of the recipient.");
    if (auto refused = CheckFields(mail, recipients))
        return session.Fail(*refused);
    if (mail.mailHost.empty())
        return session.Fail("Unable to send email because you have not entered your SMTP host "
                            "using Email Settings.");
    LMailHost host = LParseMailHost(mail.mailHost);
    // User and password are replaced as a pair: a password given without a user name is ignored,
    // and the host text's own log-on stays in force.
    if (!mail.user.empty()) {
        host.user = mail.user;
        host.password = mail.password;
    }
    const std::string hostShown = host.valid ? host.HostText() : mail.mailHost;
    const std::string unableToConnect = "Unable to connect to mail server \"" + hostShown + "\".";
    if (!host.valid)
        return session.Fail(unableToConnect);
    // The attachments must all be there before anything is sent.
    for (const std::string& path : mail.attachments)
        if (!std::ifstream(path, std::ios::binary))
            return session.Fail("Unable to read the attachment \"" + path + "\".");

    dialog.SetText(1, "Connecting to server");
    const LIPAddress address(host.HostText(), kSMTPPort);
    const LProcessResult connected =
        ProcessConnect(dialog, session.socket, address, true, kSMTPConnectTimeoutMs);
    // Returns without Fail, because session.result still says kFailed at this point and Fail would
    // show an error for a cancel.
    if (connected == LProcessResult::kCancelled)
        return connected;
    if (connected != LProcessResult::kDone)
        return session.Fail(unableToConnect);
    const LIPSocketTCP::TLSOptions tls{host.host, mail.caFile};
    // Used both for TLS from the start and after STARTTLS. It records only a cancel; for other
    // failures the result is already kFailed and the caller supplies the message.
    const auto startTLS = [&]() -> bool {
        const LProcessResult started =
            ProcessStartTLS(dialog, session.socket, tls, kSMTPCommandTimeoutMs);
        if (started == LProcessResult::kDone)
            return true;
        if (started == LProcessResult::kCancelled)
            session.result = started;
        return false;
    };
    const std::string secureFailure =
        "Unable to make a secure connection to mail server \"" + hostShown + "\"";
    // On this port the server expects the TLS handshake before it says anything, so this has to
    // come before the greeting is read; in the other order both sides would wait for each other.
    if (host.port == kSMTPTLSPort && !startTLS())
        return session.Fail(secureFailure + " (" + session.socket.LastError() + ").");

    dialog.SetProgress(0.1);
    dialog.SetText(1, "Logon to mail server");
    LSMTPReply reply;
    // The server speaks first: its 220 must be taken in before any command, or each later command
    // would be matched with the reply to the one before.
    if (!session.Read(reply) || reply.code != 220)
        return session.Fail("Mail server not responding");

    const std::string name = LocalName(mail.localName);
    const std::string heloRefused = "Mail host server error (HELO not accepted)";
    // Without a user name the plain HELO is enough. Its reply lists no extensions, so neither
    // STARTTLS nor AUTH is tried on this path.
    if (host.user.empty()) {
        if (!session.Command("HELO " + name + "\r\n", reply) || reply.code != 250)
            return session.Fail(heloRefused);
    } else {
        if (!session.Command("EHLO " + name + "\r\n", reply) || reply.code != 250)
            return session.Fail(heloRefused);
        // Offered encryption is taken even when the user allows a clear password, and a refused or
        // failed upgrade ends the send instead of going on without TLS. A connection that began
        // with TLS skips this.
        if (!session.socket.IsSecure() && reply.HasExtension("STARTTLS")) {
            if (!session.Command("STARTTLS\r\n", reply) || reply.code != 220)
                return session.Fail("Mail host server error (STARTTLS not accepted)");
            if (!startTLS())
                return session.Fail(secureFailure + " (" + session.socket.LastError() + ").");
            // What the server said before TLS may have been changed on the way: ask again.
            if (!session.Command("EHLO " + name + "\r\n", reply) || reply.code != 250)
                return session.Fail(heloRefused);
        }
        if (!session.socket.IsSecure() && !mail.allowUnencryptedPassword)
            return session.Fail("The mail server \"" + hostShown +
                                "\" does not offer an encrypted connection, so your password "
                                "was not sent. To send it anyway, check \"Allow sending my "
                                "password unencrypted\" in Email Settings.");
        const std::string refused = "Email authentication username or password not accepted";
        // `reply` holds the latest EHLO answer here, which after an upgrade is the one received
        // under TLS.
        const std::vector<std::string> mechanisms = reply.ExtensionWords("AUTH");
        // PLAIN is used only when it is offered and LOGIN is not. A server that lists neither is
        // still tried with LOGIN.
        if (Contains(mechanisms, "PLAIN") && !Contains(mechanisms, "LOGIN")) {
            // PLAIN takes three fields split by NUL bytes, the first left empty: user "a" with
            // password "b" gives the bytes 0, 'a', 0, 'b'. The first NUL is built by count, since
            // a "\0" literal would turn into an empty string.
            const std::string plain = std::string(1, '\0') + host.user + '\0' + host.password;
            if (!session.Command("AUTH PLAIN " + LBase64Encode(plain) + "\r\n", reply) ||
                reply.code != 235)
                return session.Fail(refused);
        } else {
            // LOGIN is a dialogue: 334 asks for the user name, a second 334 for the password, and
            // 235 accepts both.
            if (!session.Command("AUTH LOGIN\r\n", reply) || reply.code != 334)
                return session.Fail(refused);
            if (!session.Command(LBase64Encode(host.user) + "\r\n", reply) || reply.code != 334)
                return session.Fail(refused);
            if (!session.Command(LBase64Encode(host.password) + "\r\n", reply) || reply.code != 235)
                return session.Fail(refused);
        }
    }

    if (!session.Command("MAIL FROM:<" + mail.from + ">\r\n", reply) || reply.code != 250)
        return session.Fail("Mail host server error (MAIL FROM not accepted)");
    // 251 means the server will forward the mail, which is as good as 250. One refused recipient
    // ends the whole send, and as DATA has not been sent yet, nobody gets the mail.
    for (const std::string& recipient : recipients)
        if (!session.Command("RCPT TO:<" + recipient + ">\r\n", reply) ||
            (reply.code != 250 && reply.code != 251))
            return session.Fail("Mail send error (RCPT TO not accepted). Your server may required "
                                "authenticated email. Append :username:password to the SMTP "
                                "server name for authentication.");
    if (!session.Command("DATA\r\n", reply) || reply.code != 354)
        return session.Fail("Mail host server error (DATA not accepted)");

    dialog.SetText(0, "Sending Message Text");
    dialog.SetProgress(0.2);
    const std::string body = LMailBodyText(mail.text);
    std::string message = Headers(mail);
    std::string boundary;
    if (!mail.attachments.empty()) {
        // A boundary that also stood in the text could end the text part early, so the text is
        // handed over when it is chosen.
        boundary = LChooseBoundary(mail.text);
        message += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary +
                   "\r\n";
    }
    // With attachments this heads the first part of the multipart body; without them it completes
    // the mail's own headers. The blank line is right in both cases.
    message += "Content-Type: text/plain\r\n\r\n";
    if (!session.Send(message, kSMTPCommandTimeoutMs) || !session.Send(body, kSMTPTextTimeoutMs))
        return session.Fail("Mail host server error (data terminator not accepted)");

    if (!mail.attachments.empty()) {
        dialog.SetText(0, "Sending Message Attachment(s)");
        dialog.SetProgress(0.3);
        // A whole number of Base64 lines, so only the last read of a file can leave a short line;
        // one in the middle would put padding inside the data.
        std::vector<uint8_t> piece(kBase64LineBytes * 1024);
        for (size_t n = 0; n < mail.attachments.size(); ++n) {
            const std::string& path = mail.attachments[n];
            std::ifstream in(path, std::ios::binary | std::ios::ate);
            // Opened at the end, the stream's position is the file's size. At least 1 keeps the
            // division below valid for an empty file, or when tellg gives -1.
            const double size = std::max<double>(1, static_cast<double>(in.tellg()));
            in.seekg(0);
            // A file that could not be opened, though it was there at the earlier check, leaves
            // the stream failed and stops here.
            if (!in || !session.Send(LAttachmentHeaders(boundary, FileNameOf(path)),
                                     kSMTPCommandTimeoutMs))
                return session.Fail("Unable to read the attachment \"" + path + "\".");
            double sent = 0;
            while (in) {
                // A short last read puts the stream into a failed state but still counts its
                // bytes, so they are sent before the loop ends. When the size is an exact multiple
                // of the piece, one more read returns 0 and breaks.
                in.read(reinterpret_cast<char*>(piece.data()),
                        static_cast<std::streamsize>(piece.size()));
                const size_t got = static_cast<size_t>(in.gcount());
                if (got == 0)
                    break;
                if (!session.Send(LBase64Lines(std::span(piece.data(), got)),
                                  kSMTPCommandTimeoutMs))
                    return session.Fail("Mail host server error (data terminator not accepted)");
                sent += static_cast<double>(got);
                // Attachments share the range from 0.3 to 0.95 equally, whatever their sizes:
                // halfway through the second of two gives 0.3 + 0.65 * 1.5 / 2 = 0.7875.
                dialog.SetProgress(0.3 + 0.65 * (static_cast<double>(n) + sent / size) /
                                             static_cast<double>(mail.attachments.size()));
            }
            // Reaching the end sets only the eof and fail bits; bad means a real read error, after
            // which the attachment would be incomplete.
            if (in.bad())
                return session.Fail("Unable to read the attachment \"" + path + "\".");
        }
        // The leading CRLF belongs to the delimiter, and the two dashes after the boundary mark
        // the last part's end.
        if (!session.Send("\r\n--" + boundary + "--\r\n", kSMTPCommandTimeoutMs))
            return session.Fail("Mail host server error (data terminator not accepted)");
    }
    // The terminator's CRLF ends the last line when the message does not end with one already,
    // so the text arrives without a line added.
    const bool endsWithLine = !mail.attachments.empty() || body.empty() ||
                              (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0);
    // The dot must stand alone on its line. Text ending in "Hi" needs "\r\n.\r\n", while "Hi\r\n"
    // needs only ".\r\n"; an empty body already follows the blank line after the headers.
    if (!session.Command(endsWithLine ? ".\r\n" : "\r\n.\r\n", reply) || reply.code != 250)
        return session.Fail("Mail host server error (data terminator not accepted)");

    dialog.SetProgress(0.95);
    dialog.SetText(0, "Quit");
    // The mail is delivered; the goodbye only tidies up, so neither its reply nor a cancel now
    // changes the result.
    static_cast<void>(session.Command("QUIT\r\n", reply));
    session.socket.Close();
    return LProcessResult::kDone;
}

} // namespace sonetto
