#pragma once
// Sending a mail with attachments straight to a mail server over SMTP, as one long operation. The
// exchange greets with HELO, or with EHLO when a user name is given; a password then travels only
// under TLS: STARTTLS when the server offers it (or TLS from the start on port 465), with the
// certificate checked, and AUTH (LOGIN, else PLAIN) only once the connection is encrypted, unless
// the user allowed sending it in the clear. Every field that goes into a command or a header is
// checked first: a line break in any of them would let it write commands or headers of its own, so
// such a send is refused before anything is connected. Each step's failure shows its message
// through the progress window; a cancel shows none.

#include <string>
#include <vector>

#include "process/LProcess.h"

namespace sonetto {

struct EmailSMTPSendProcess {
    std::string from;       // the reply-to address: MAIL FROM and the From header
    std::string recipients; // comma-separated, as typed (also the To header)
    std::string subject;
    std::string text;
    std::vector<std::string> attachments; // paths
    std::string mailHost;                 // the host text (LMailHost.h)
    // The log-on when given here; otherwise the host text's own.
    std::string user;
    std::string password;
    bool allowUnencryptedPassword = false;
    std::string caFile; // extra trusted authorities for the server's certificate
    // The name this computer gives in HELO and EHLO; empty for the system's host name.
    std::string localName;
};

LProcessResult Process(LProgressDialog& dialog, EmailSMTPSendProcess& mail);

// The commands' and replies' time-outs, in milliseconds.
inline constexpr int kSMTPConnectTimeoutMs = 10000;
inline constexpr int kSMTPCommandTimeoutMs = 20000;
inline constexpr int kSMTPTextTimeoutMs = 30000;
inline constexpr int kSMTPReplyTimeoutMs = 40000;

} // namespace sonetto
