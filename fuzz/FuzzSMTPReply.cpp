// Reads fuzz input as a mail server's replies, line by line as the client cuts them. Nothing may
// crash or hang; every reply ends within its line limit, and a code is 0 or a real reply code.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/LLineSplitter.h"
#include "net/LSMTPReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sonetto;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    LLineSplitter splitter;
    LSMTPReplyParser parser;
    size_t lines = 0;
    while (!input.empty() && !splitter.HasFailed()) {
        input.remove_prefix(splitter.Feed(input));
        if (!splitter.IsComplete())
            continue;
        ++lines;
        if (parser.AddLine(splitter.Line())) {
            const LSMTPReply& reply = parser.Reply();
            if (reply.code != 0 && (reply.code < 100 || reply.code > 599))
                std::abort();
            if (reply.lines.size() > LSMTPReplyParser::kMaxReplyLines || reply.lines.size() > lines)
                std::abort();
            (void)reply.HasExtension("STARTTLS");
            (void)reply.ExtensionWords("AUTH");
            parser = LSMTPReplyParser();
            lines = 0;
        }
        splitter.Reset();
    }
    return 0;
}
