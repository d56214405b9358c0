/*
 * Hands a mail to the desktop's mail program by building an xdg-email command line and running it
 * under the progress dialog. Process first asks Arguments for the vector; a refused field is shown
 * and ends the operation before any program starts. IsConfigured is a separate check that Process
 * does not make itself.
 */
#include "net/LMailProgram.h"

#include "base/LTrace.h"
#include "net/LMimeMessage.h"
#include "programs/LComponents.h"
#include "programs/LRunProgram.h"

namespace sonetto {

namespace {

// The mail program may take a while to open its window; xdg-email returns once it has.
constexpr int kMailProgramTimeLimitMs = 120000;

} // namespace

bool LMailProgram::IsConfigured() {
    if (LFindOnPath("xdg-email").empty())
        return false;
    std::string handler;
    if (!RunAndCollectOutput({"xdg-mime", "query", "default", "x-scheme-handler/mailto"}, 10000,
                             handler))
        return false;
    // xdg-mime can succeed and still print nothing but a line end when no default is set, so only
    // visible text counts as a handler.
    return handler.find_first_not_of(" \t\r\n") != std::string::npos;
}

std::optional<std::vector<std::string>> LMailProgram::Arguments(std::string& refused) const {
    const std::vector<std::string> addresses = LSplitRecipients(recipients);
    if (addresses.empty()) {
        refused = "Please enter the email address of the recipient.";
        return std::nullopt;
    }
    std::vector<std::string> arguments = {"xdg-email"};
    for (const auto& [value, field] :
         {std::pair{&subject, "subject"}, std::pair{&recipients, "recipient list"}})
        if (auto why = LCheckFieldText(*value, field)) {
            refused = *why;
            return std::nullopt;
        }
    if (!subject.empty())
        arguments.insert(arguments.end(), {"--subject", subject});
    if (!text.empty())
        arguments.insert(arguments.end(), {"--body", text});
    for (const std::string& path : attachments) {
        if (auto why = LCheckFieldText(path, "attachment name")) {
            refused = *why;
            return std::nullopt;
        }
        arguments.insert(arguments.end(), {"--attach", path});
    }
    // LCheckMailAddress lets a bare name such as "joe" pass, hence the extra test for "@".
    for (const std::string& address : addresses) {
        // xdg-email takes only arguments with an "@" as addresses.
        auto why = LCheckMailAddress(address, "recipient address");
        if (!why && address.find('@') == std::string::npos)
            why = "The recipient address \"" + address + "\" is not a valid email address.";
        if (why) {
            refused = *why;
            return std::nullopt;
        }
        arguments.push_back(address);
    }
    return arguments;
}

LProcessResult Process(LProgressDialog& dialog, LMailProgram& mail) {
    dialog.SetText(0, "Sending Email");
    dialog.SetText(1, "Please wait...");
    std::string refused;
    const auto arguments = mail.Arguments(refused);
    if (!arguments) {
        dialog.ShowError(refused);
        return LProcessResult::kFailed;
    }
    const LProcessResult result =
        ProcessRunCommandLineProcess(dialog, *arguments, kMailProgramTimeLimitMs);
    // A failed run is only traced, not shown in the dialog; the caller learns of it, as of a
    // cancel, from the result.
    if (result == LProcessResult::kFailed)
        LTRACE("Process(LMailProgram) xdg-email failed");
    return result;
}

} // namespace sonetto
