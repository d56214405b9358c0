#pragma once
// The reply reader of the SMTP exchange. A reply is one or more lines; a line whose fourth
// character is '-' continues it, any other line (or one shorter than four characters) ends it,
// and the ending line's leading three digits are the reply code. A line without them gives code 0,
// which no step accepts. A reply of more than kMaxReplyLines lines is a peer streaming at us: it
// fails (code 0) instead of being read on for ever.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "net/LIPSocketTCP.h"

namespace sonetto {

struct LSMTPReply {
    int code = 0;
    std::vector<std::string> lines; // as received, at most 259 characters each

    // An EHLO reply's service extension ("STARTTLS", "AUTH"), by its keyword (any case).
    bool HasExtension(std::string_view keyword) const;
    // The words after an extension's keyword ("AUTH LOGIN PLAIN" gives LOGIN and PLAIN).
    std::vector<std::string> ExtensionWords(std::string_view keyword) const;
};

class LSMTPReplyParser {
public:
    static constexpr size_t kMaxReplyLines = 100;

    // Adds a line; true once the reply is complete (or has failed: code 0).
    bool AddLine(std::string_view line);
    bool IsComplete() const { return m_complete; }
    const LSMTPReply& Reply() const { return m_reply; }

private:
    LSMTPReply m_reply;
    bool m_complete = false;
};

// Reads one whole reply within `timeoutMs` (the whole reply, not each line). A receive failure or
// a reply that fails to parse gives code 0; the result says whether the user cancelled.
LProcessResult ProcessSMTPReply(LProgressDialog& dialog, LIPSocketTCP& socket, LSMTPReply& reply,
                                int timeoutMs);

} // namespace sonetto
