/*
 * Turns INI-like text into sections of named values and back. Parse cuts the text into lines,
 * trims and unescapes their parts and stores them through Set; Serialize walks the same vectors in
 * order and escapes what Parse would otherwise misread. The vectors hold the order and the
 * spelling, while the maps hold folded names with positions in them, so a change to a vector must
 * be matched in its map.
 */
#include "app/LSettingsFile.h"

namespace sonetto {

namespace {

// Tells Escape which extra characters to hide: "=" and a leading "[", ";" or "#" in a name, "]" in
// a section, none in a value.
enum class LTextKind { kSection, kName, kValue };

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Trims spaces and tabs at both ends. Escaped blanks ("\x20") are still escaped here, so they stay.
std::string_view TrimBlanks(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// A name as the comparisons see it: ASCII letters in lower case.
std::string Folded(std::string_view name) {
    // Only the bytes A to Z change, whatever the locale, so accented letters in UTF-8 still
    // compare by exact bytes.
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Runs on parts already split and trimmed, so "\x3D" or "\x20" yields a "=" or a space that no
// longer counts as syntax.
std::string Unescape(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A lone backslash at the very end has nothing to escape and is kept.
        if (c != '\\' || i + 1 >= text.size()) {
            plain += c;
            continue;
        }
        const char next = text[i + 1];
        if (next == '\\') {
            plain += '\\';
            ++i;
        } else if (next == 'n') {
            plain += '\n';
            ++i;
        } else if (next == 'r') {
            plain += '\r';
            ++i;
        } else if (next == 't') {
            plain += '\t';
            ++i;
        } else if (next == 'x' && i + 3 < text.size() && HexDigit(text[i + 2]) >= 0 &&
                   HexDigit(text[i + 3]) >= 0) {
            // For "\x3D" this is 3 * 16 + 13 = 61, the "=" character. With fewer than two hex
            // digits, as in "\x4", the backslash stays as text.
            plain += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
            i += 3;
        } else {
            // Not an escape of ours: a hand-written backslash stays as it is.
            plain += c;
        }
    }
    return plain;
}

void AppendHexEscape(std::string& out, unsigned char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
}

std::string Escape(std::string_view text, LTextKind kind) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative control codes
        // below; they pass through unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        const bool atEnd = i == 0 || i + 1 == text.size();
        // Without the doubling, a stored "C:\new" would read back with a line break in place of
        // "\n".
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            // An inner tab lands here too and is written as "\x09", though Unescape also accepts
            // "\t".
            AppendHexEscape(out, c);
        } else if (atEnd && IsBlank(static_cast<char>(c))) {
            AppendHexEscape(out, c);
        } else if (kind == LTextKind::kName && c == '=') {
            AppendHexEscape(out, c);
        } else if (kind == LTextKind::kName && i == 0 && (c == '[' || c == ';' || c == '#')) {
            AppendHexEscape(out, c);
        } else if (kind == LTextKind::kSection && c == ']') {
            AppendHexEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

// The pointer leads into m_sections, so adding a section may invalidate it.
LSettingsFile::Section* LSettingsFile::FindSection(std::string_view name) {
    const auto found = m_sectionIndex.find(Folded(name));
    return found == m_sectionIndex.end() ? nullptr : &m_sections[found->second];
}

const LSettingsFile::Section* LSettingsFile::FindSection(std::string_view name) const {
    const auto found = m_sectionIndex.find(Folded(name));
    return found == m_sectionIndex.end() ? nullptr : &m_sections[found->second];
}

void LSettingsFile::Clear() {
    m_sections.clear();
    m_sectionIndex.clear();
}

bool LSettingsFile::Parse(std::string_view text) {
    Clear();
    // Looks at raw bytes only. A NUL inside a value is written as "\x00" and passes this test.
    if (text.find('\0') != std::string_view::npos)
        return false;
    // Editors on other systems start a UTF-8 file with a byte-order mark; it is no part of the
    // first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());

    // Stays valid across the Set call below: that section already exists, so Set adds none and
    // m_sections does not move.
    Section* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // After a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
        // Must come before the trim, which does not remove "\r"; a header ending in "]\r" would
        // otherwise be refused.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = TrimBlanks(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;

        if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']') {
                Clear();
                return false;
            }
            std::string name = Unescape(TrimBlanks(line.substr(1, line.size() - 2)));
            if (name.empty()) {
                Clear();
                return false;
            }
            current = FindSection(name);
            if (!current) {
                // The size before push_back is the position the new section takes. The name is
                // folded here, before the next line moves it away.
                m_sectionIndex.emplace(Folded(name), m_sections.size());
                m_sections.push_back({std::move(name), {}, {}});
                current = &m_sections.back();
            }
            continue;
        }

        // The first "=" splits the line, so "a=b=c" is the name "a" with the value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || !current) {
            Clear();
            return false;
        }
        const std::string name = Unescape(TrimBlanks(line.substr(0, equals)));
        if (name.empty()) {
            Clear();
            return false;
        }
        const std::string value = Unescape(TrimBlanks(line.substr(equals + 1)));
        // Set cannot refuse here: both names are known to be non-empty.
        Set(current->name, name, value);
    }
    return true;
}

// Sections without values still get their header. Comment lines are gone, as Parse does not store
// them.
std::string LSettingsFile::Serialize() const {
    std::string text;
    for (const Section& section : m_sections) {
        if (!text.empty())
            text += '\n';
        text += '[';
        text += Escape(section.name, LTextKind::kSection);
        text += "]\n";
        for (const Value& value : section.values) {
            text += Escape(value.name, LTextKind::kName);
            text += '=';
            text += Escape(value.text, LTextKind::kValue);
            text += '\n';
        }
    }
    return text;
}

// The result points into the stored values; do not hold it across a later Set, Remove or Parse.
const std::string* LSettingsFile::Find(std::string_view section, std::string_view name) const {
    const Section* found = FindSection(section);
    if (!found)
        return nullptr;
    const auto value = found->index.find(Folded(name));
    return value == found->index.end() ? nullptr : &found->values[value->second].text;
}

bool LSettingsFile::Set(std::string_view section, std::string_view name, std::string_view value) {
    if (section.empty() || name.empty())
        return false;
    Section* found = FindSection(section);
    if (!found) {
        m_sectionIndex.emplace(Folded(section), m_sections.size());
        m_sections.push_back({std::string(section), {}, {}});
        found = &m_sections.back();
    }
    // One call both looks up and reserves the next position, so a newly added name must be
    // followed by the push_back below.
    const auto [place, added] = found->index.emplace(Folded(name), found->values.size());
    if (!added) {
        Value& existing = found->values[place->second];
        // Reporting no change lets UpdateFile skip rewriting the file.
        if (existing.text == value)
            return false;
        existing.text = value;
        return true;
    }
    found->values.push_back({std::string(name), std::string(value)});
    return true;
}

bool LSettingsFile::Remove(std::string_view section, std::string_view name) {
    Section* found = FindSection(section);
    if (!found)
        return false;
    const auto place = found->index.find(Folded(name));
    if (place == found->index.end())
        return false;
    found->values.erase(found->values.begin() + static_cast<ptrdiff_t>(place->second));
    // Erasing shifts every later value down by one: with a, b, c at 0, 1, 2, removing a leaves b
    // at 0 and c at 1. The old positions are therefore rebuilt.
    found->index.clear();
    for (size_t i = 0; i < found->values.size(); ++i)
        found->index.emplace(Folded(found->values[i].name), i);
    return true;
}

size_t LSettingsFile::ValueCount() const {
    size_t count = 0;
    for (const Section& section : m_sections)
        count += section.values.size();
    return count;
}

} // namespace sonetto
