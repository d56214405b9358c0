#pragma once
// The settings store: every persistent option and every last-used dialog value, as text values by
// section and name. Use these functions only; no other code opens the settings file.
//
// The store is one file, "$XDG_CONFIG_HOME/Halvorn Sonics/Sonetto/settings.ini" (see LSettingsFile
// for its form). Nothing is cached: every read opens and reads the file as it is now, so a value
// written by one dialog or one process is seen by the next read anywhere. Every write locks the
// file against other writers ("settings.ini.lock"), reads it again, changes the one value and puts
// the new file in place with a rename, so two processes writing at once both keep their values and
// a crash mid-write leaves the old file whole.
//
// Reads never fail: a missing file, section or value, an unreadable file and a damaged one all give
// the default. Writes report failure (false) but callers may ignore it, as the program does: the
// value then keeps its old content. A damaged file is never replaced by a file holding less: the
// first write after the damage keeps it beside the new file as "settings.ini.damaged" (or
// ".damaged.N"); a file that cannot be read is not written at all.
//
// Section and value names compare without regard to case ("FtpUserName" is "FTPUserName").
// Numbers and flags are stored as text: integers as signed decimal, flags as "1" or "0".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sonetto {

// The longest text a read returns, in bytes. A longer stored text reads as the default (the reads
// of this store have always used a 260-byte buffer, and callers rely on the limit).
inline constexpr size_t kMaxSettingTextChars = 259;

// Named values of the store, with the default their readers use. LSettingKeys.h lists them all.
struct LSettingText {
    std::string_view section;
    std::string_view name;
    std::string_view defaultText;
};

struct LSettingInteger {
    std::string_view section;
    std::string_view name;
    int32_t defaultValue;
};

struct LSettingFlag {
    std::string_view section;
    std::string_view name;
    bool defaultValue;
};

// A value that is only written (its readers live outside the program, or nobody reads it back).
struct LSettingName {
    std::string_view section;
    std::string_view name;
};

// The stored text, or the default when the value is missing, longer than kMaxSettingTextChars or
// unreadable.
std::string SettingsReadText(std::string_view section, std::string_view name,
                             std::string_view defaultText);

// Stores a text as it is (up to its first NUL byte), even one too long to be read back. False when
// the file could not be written or a name is empty.
bool SettingsWriteText(std::string_view section, std::string_view name, std::string_view text);

// The stored text read as a decimal number: leading blanks skipped, an optional "+" or "-", then
// the digits up to the first other character; a text without leading digits is 0 ("abc" reads 0,
// not the default). Only a missing or empty value gives the default. Values beyond 32 bits
// saturate.
int32_t SettingsReadInteger(std::string_view section, std::string_view name, int32_t defaultValue);
bool SettingsWriteInteger(std::string_view section, std::string_view name, int32_t value);

// A missing or empty value gives the default; a text starting with "0" is false ("0", "00"); any
// other text is true ("1", "yes", even "no").
bool SettingsReadFlag(std::string_view section, std::string_view name, bool defaultValue);
bool SettingsWriteFlag(std::string_view section, std::string_view name, bool value);

// The lower-level pair for keys outside the program's own sections: a text under any key (a section
// of the settings file such as "Components\lame"), and the removal of a named value. Removing a
// missing value succeeds.
std::string SettingsReadKeyText(std::string_view key, std::string_view name,
                                std::string_view defaultText);
bool SettingsDeleteValue(std::string_view key, std::string_view name);

// The same through the named values of LSettingKeys.h. The overloads with a default are for the
// values whose default is computed ("WorkingFolder") or differs between readers.
std::string SettingsRead(const LSettingText& value);
std::string SettingsRead(const LSettingText& value, std::string_view defaultText);
int32_t SettingsRead(const LSettingInteger& value);
int32_t SettingsRead(const LSettingInteger& value, int32_t defaultValue);
bool SettingsRead(const LSettingFlag& value);
bool SettingsRead(const LSettingFlag& value, bool defaultValue);
bool SettingsWrite(const LSettingText& value, std::string_view text);
bool SettingsWrite(const LSettingInteger& value, int32_t number);
bool SettingsWrite(const LSettingFlag& value, bool flag);

// The path of the settings file, for diagnostics and tests; empty when no home folder is known.
std::string SettingsFilePath();

} // namespace sonetto
