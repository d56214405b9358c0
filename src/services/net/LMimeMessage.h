#pragma once
// The pieces of the mail the Send command writes: Base64 (RFC 2045, 76-character lines), the date
// header, the multipart boundary, the attachment headers, the text with its line ends made CRLF
// and its leading full stops doubled, and the checks that keep a field from starting a header or
// a command of its own.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sonetto {

// Input bytes per Base64 line: 57 bytes make the 76 characters of a full line.
inline constexpr size_t kBase64LineBytes = 57;

// Base64 of the bytes, without line breaks.
std::string LBase64Encode(std::span<const uint8_t> bytes);
std::string LBase64Encode(std::string_view text);
// Base64 in lines of 76 characters, each followed by CRLF (a shorter last line as well). Empty
// input gives no line. Pieces of a longer input must hold whole lines (a multiple of 57 bytes),
// except the last.
std::string LBase64Lines(std::span<const uint8_t> bytes);

// "Tue, 03 Mar 2026 14:05:09 -0330": English day and month names whatever the locale, the zone as
// a sign and four digits (hours and minutes of the offset from UTC, both on the same side).
std::string LMailDate(const std::tm& local, long offsetSeconds);
// The date of now in the local zone.
std::string LMailDateNow();

// "gc0p4Jq0M2Yt08jU534c%d" with the smallest number (0 ... 99) whose boundary does not occur in
// the text; 99 when all do.
std::string LChooseBoundary(std::string_view text);

// "audio/wav" for ".wav", "audio/mpeg" for ".mp3", "application/octet-stream" otherwise.
std::string LAttachmentContentType(std::string_view fileName);

// The headers of one attachment part, from the boundary line to the empty line. A plain ASCII name
// is quoted; any other (non-ASCII, quotes, backslashes) is written as RFC 2231 parameters, which
// mail programs decode to the same name.
std::string LAttachmentHeaders(std::string_view boundary, std::string_view fileName);

// A header text as it may stand in a header: itself when plain ASCII, else an RFC 2047 word.
std::string LHeaderText(std::string_view text);

// Message text as it goes on the wire after DATA: every line end (CRLF, LF or a lone CR) becomes
// CRLF, and a full stop that starts a line (the first as well) is doubled, so no line of the text
// can end the message.
std::string LMailBodyText(std::string_view text);

// The recipients of a comma-separated list: items trimmed of blanks, empty ones skipped.
std::vector<std::string> LSplitRecipients(std::string_view list);

// Why a field cannot go into a header, a command or an argument vector: a line break or another
// control character ("The subject contains a line break or another control character."); nothing
// when it may. `field` names it for the user.
std::optional<std::string> LCheckFieldText(std::string_view text, std::string_view field);
// The same for a mail address, which also may not be empty, hold blanks or angle brackets (it goes
// between "<" and ">") or start with "-" (the mail program would read it as an option).
std::optional<std::string> LCheckMailAddress(std::string_view address, std::string_view field);

} // namespace sonetto
