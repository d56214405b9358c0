/*
 * Keeps a mimeapps.list as a vector of lines, each holding its raw text beside the section, key
 * and value read from it. Lookups compare the parsed fields, while Serialize joins only the raw
 * texts, which is what lets untouched lines survive a round trip. Get, Set and Remove locate their
 * key through Find, whose results are indexes into m_lines and hold only until a line is inserted
 * or erased.
 */
#include "shell/LMimeAppsList.h"

namespace sonetto {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The carriage return is dropped at the end only, so the keys and section names of a file with
    // CRLF line ends still match; the raw line text keeps it.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

void LMimeAppsList::Parse(std::string_view text) {
    m_lines.clear();
    // "a=b" and "a=b\n" both parse to one line, so this flag is what lets Serialize tell them
    // apart. Empty text counts as ending in a newline.
    m_finalNewline = text.empty() || text.back() == '\n';
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        Line line;
        line.text.assign(text.substr(start, end - start));
        const std::string_view body = Trimmed(line.text);
        // A body that starts with "[" and ends with "]" has at least two characters, so the size
        // minus 2 cannot wrap; "[]" gives an empty section name.
        if (!body.empty() && body.front() == '[' && body.back() == ']') {
            section.assign(body.substr(1, body.size() - 2));
            line.isSection = true;
        } else if (!body.empty() && body.front() != '#') {
            const size_t equals = body.find('=');
            // A line such as "=x" keeps an empty key, and Find passes over lines without a key.
            if (equals != std::string_view::npos && equals > 0) {
                line.key.assign(Trimmed(body.substr(0, equals)));
                line.value.assign(Trimmed(body.substr(equals + 1)));
            }
        }
        line.section = section;
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

std::string LMimeAppsList::Serialize() const {
    std::string text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i].text;
        if (i + 1 < m_lines.size() || m_finalNewline)
            text += '\n';
    }
    return text;
}

// Blank lines and comments do not move sectionEnd, so a new key lands right after the section's
// last key. With "[A]", "x=1", "" and "[B]", looking for y in A gives keyLine -1 and sectionEnd 1,
// and Set inserts at index 2, before the blank line. When a key occurs twice in the section, the
// later line is the one found.
LMimeAppsList::Position LMimeAppsList::Find(std::string_view section, std::string_view key) const {
    Position found;
    bool inside = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.isSection) {
            if (found.sectionEnd >= 0 && line.section != section)
                break; // only the first section of the name counts
            inside = line.section == section;
            if (inside && found.sectionEnd < 0)
                found.sectionEnd = static_cast<long>(i);
            continue;
        }
        if (!inside || line.key.empty())
            continue;
        found.sectionEnd = static_cast<long>(i);
        if (line.key == key)
            found.keyLine = static_cast<long>(i);
    }
    return found;
}

std::optional<std::string> LMimeAppsList::Get(std::string_view section,
                                              std::string_view key) const {
    const Position at = Find(section, key);
    if (at.keyLine < 0)
        return std::nullopt;
    return m_lines[static_cast<size_t>(at.keyLine)].value;
}

void LMimeAppsList::Set(std::string_view section, std::string_view key, std::string_view value) {
    Line line;
    line.text = std::string(key) + "=" + std::string(value);
    line.section.assign(section);
    line.key.assign(key);
    line.value.assign(value);
    const Position at = Find(section, key);
    if (at.keyLine >= 0) {
        m_lines[static_cast<size_t>(at.keyLine)] = std::move(line);
        return;
    }
    if (at.sectionEnd >= 0) {
        m_lines.insert(m_lines.begin() + at.sectionEnd + 1, std::move(line));
        return;
    }
    Line header;
    header.text = "[" + std::string(section) + "]";
    header.section.assign(section);
    header.isSection = true;
    m_lines.push_back(std::move(header));
    m_lines.push_back(std::move(line));
    // Serialize already puts a newline between lines, which ends a last line that had none; the
    // flag does the same for the line just added.
    m_finalNewline = true;
}

bool LMimeAppsList::Remove(std::string_view section, std::string_view key) {
    const Position at = Find(section, key);
    if (at.keyLine < 0)
        return false;
    m_lines.erase(m_lines.begin() + at.keyLine);
    return true;
}

// Empty pieces are dropped and the last id needs no ";", so "a.desktop;;b.desktop" gives two ids.
std::vector<std::string> LMimeAppsList::SplitList(std::string_view value) {
    std::vector<std::string> ids;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string_view::npos)
            end = value.size();
        const std::string_view id = Trimmed(value.substr(start, end - start));
        if (!id.empty())
            ids.emplace_back(id);
        start = end + 1;
    }
    return ids;
}

std::string LMimeAppsList::JoinList(const std::vector<std::string>& ids) {
    std::string value;
    for (const std::string& id : ids)
        value += id + ";";
    return value;
}

} // namespace sonetto
