#pragma once
// Handing a mail with attachments to the desktop's mail program: "xdg-email --attach FILE ...
// ADDRESS ..." (xdg-utils), which opens the mail program's compose window filled in. The mail
// program counts as set up when xdg-email is on PATH and the desktop names a default program for
// "mailto:" links (x-scheme-handler/mailto).

#include <optional>
#include <string>
#include <vector>

#include "process/LProcess.h"

namespace sonetto {

struct LMailProgram {
    std::string recipients; // comma-separated, as typed
    std::string subject;
    std::string text;
    std::vector<std::string> attachments;

    // True when xdg-email is there and a mail program is the default for mailto: links.
    static bool IsConfigured();
    // The argument vector that hands this mail over; nothing when a field cannot go into it (the
    // reason then in `refused`): no recipient, an address that is not one or that xdg-email would
    // read as an option, or a line break in any field.
    std::optional<std::vector<std::string>> Arguments(std::string& refused) const;
};

// Runs xdg-email with the mail; done when it reports success. A refused field fails with its
// reason shown, before anything is started.
LProcessResult Process(LProgressDialog& dialog, LMailProgram& mail);

} // namespace sonetto
