#pragma once
// The settings file in memory: named sections of named text values, in the order the file gives
// them. Section and value names compare without regard to ASCII case; a value keeps the spelling it
// was first written with.
//
// The text form is INI-like, one "[section]" line per section and one "name=value" line per value:
//
//     [Settings]
//     PlayWhenOpen=1
//     [Components\\lame]
//     Path=/usr/bin/lame
//
// Whitespace around names and values is not part of them, and lines starting with ";" or "#" are
// comments, so a file edited by hand still reads as meant. A backslash starts an escape: "\\",
// "\n", "\r", "\t" and "\xHH" (any byte). Writing escapes every backslash, every control byte, the
// characters that would end a name or a section ("=", "]"), a leading "[", ";" or "#" of a name
// and the spaces at either end of a text, so any text survives a round trip. Reading keeps a
// backslash that starts no known escape as it is ("[Components\lame]" written by hand works).

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sonetto {

class LSettingsFile {
public:
    // Replaces the contents with those of a file's text (a UTF-8 byte-order mark at its start is
    // skipped). Returns false, leaving the object empty,
    // when the text is damaged: a NUL byte, a line that is neither blank, comment, "[section]" nor
    // "name=value", a value before the first section, or an empty section or value name. A name
    // given twice in one section keeps its last value; a section given twice is merged.
    bool Parse(std::string_view text);

    // The text form of the contents; Parse of it gives the same contents back.
    std::string Serialize() const;

    // The value, or null when the section or the name is missing.
    const std::string* Find(std::string_view section, std::string_view name) const;

    // Sets a value, adding the section and the name when missing. Returns true when the contents
    // changed. Empty section or value names are refused (false): the text form cannot hold them.
    bool Set(std::string_view section, std::string_view name, std::string_view value);

    // Removes a value; the section stays. Returns true when a value was removed.
    bool Remove(std::string_view section, std::string_view name);

    size_t ValueCount() const;
    bool Empty() const { return m_sections.empty(); }

private:
    struct Value {
        std::string name;
        std::string text;
    };
    struct Section {
        std::string name;
        std::vector<Value> values;
        // Value names folded to lower case, to their place in `values`: a file of many values
        // (one may be megabytes) parses in linear time.
        std::unordered_map<std::string, size_t> index;
    };

    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    void Clear();

    std::vector<Section> m_sections;
    std::unordered_map<std::string, size_t> m_sectionIndex; // folded names to their place
};

} // namespace sonetto
