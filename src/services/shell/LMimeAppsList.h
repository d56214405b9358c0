#pragma once
// A mimeapps.list file (freedesktop "Association between MIME types and applications") in memory,
// changed value by value: every line that is not changed, comments, blank lines, other sections
// and other programs' entries included, is written back exactly as it was read. Section and key
// names compare exactly, as the Desktop Entry rules say. Values are lists of desktop file ids,
// each followed by ";".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonetto {

class LMimeAppsList {
public:
    static constexpr std::string_view kDefaults = "Default Applications";
    static constexpr std::string_view kAdded = "Added Associations";

    // Takes a file's text; any text is accepted (lines that are neither a section, a key nor a
    // comment are kept as they are and otherwise ignored).
    void Parse(std::string_view text);
    std::string Serialize() const;

    // The value of a key in the first section of that name.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets a key: its line is replaced in place, or added at the end of its section (the section
    // added at the end of the file when missing).
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes a key's line; false when there was none.
    bool Remove(std::string_view section, std::string_view key);

    // The desktop file ids of a list value ("a.desktop;b.desktop;"), and the value of a list.
    static std::vector<std::string> SplitList(std::string_view value);
    static std::string JoinList(const std::vector<std::string>& ids);

private:
    struct Line {
        std::string text;
        std::string section; // the section the line is in (its own name for a section line)
        std::string key;     // empty unless the line is "key=value"
        std::string value;
        bool isSection = false;
    };
    // Where a key is: its line, and the section's last key line (or its header) for adding one;
    // -1 for what is missing.
    struct Position {
        long keyLine = -1;
        long sectionEnd = -1;
    };
    Position Find(std::string_view section, std::string_view key) const;

    std::vector<Line> m_lines;
    bool m_finalNewline = true;
};

} // namespace sonetto
