#pragma once
// The user's key macros and their file "keys.dat" (in the "Current" data folder).
//
// A macro binds a key code (the virtual key in the low 16 bits, plus 0x20000 for Ctrl, 0x10000
// for Alt and 0x40000 for Shift) to the main-window command ids it runs, in order. The file is a
// little-endian byte stream: a version byte 0, then one record per macro in list order, up to the
// end of the file:
//   key code  4 bytes
//   count     1 byte (0 ... 255)
//   ids       4 bytes each, `count` of them
// Ids are kept as the file holds them, also ids the program does not run from a macro, so that
// writing the list back never loses what another version stored.

#include "projects/LFileErrorTexts.h"
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sonetto {

struct LSECommand {
    uint32_t id = 0; // a main-window command id
    bool operator==(const LSECommand&) const = default;
};

struct LSEMacroKeys {
    uint32_t keyCode = 0;
    std::vector<LSECommand> commands; // in the order they run
    bool operator==(const LSEMacroKeys&) const = default;
};

// The main window's macros in the order the user added them; the first entry of a key code wins.
using LSEMacroKeysList = std::vector<LSEMacroKeys>;

inline constexpr uint8_t kKeysFileVersion = 0;
// A record's count is one byte: a longer macro is written with its first 255 commands.
inline constexpr size_t kMaxMacroCommands = 255;
// Only this much of a file is read, so that a huge or endless file (a device, a damaged copy)
// gives a bounded list.
inline constexpr size_t kMaxKeysFileBytes = size_t(1) << 20;

enum class LKeysFileState {
    kRead,         // the list holds the file's macros (possibly none)
    kCannotOpen,   // no file, or one that cannot be opened: no macros, nothing to report
    kWrongVersion, // empty, or a first byte other than 0: no macros, kFileVersionMessage
};

// The macros of a file's bytes (only the first kMaxKeysFileBytes count). A record whose key code
// is cut short by the end ends the list without it; one whose ids are cut short keeps the ids
// read whole. `keys` is replaced, and left empty unless the state is kRead.
LKeysFileState ParseKeysFile(std::span<const uint8_t> bytes, LSEMacroKeysList& keys);
LKeysFileState ReadKeysFile(const std::string& path, LSEMacroKeysList& keys);

// The file's bytes for a list: each record's count is its number of commands up to 255, and
// exactly that many ids follow.
std::vector<uint8_t> KeysFileBytes(const LSEMacroKeysList& keys);
// Writes the file under a temporary name beside it and renames it into place, so an old file is
// replaced only by a complete new one. False when it could not be written (the old file stays).
bool WriteKeysFile(const std::string& path, const LSEMacroKeysList& keys);

} // namespace sonetto
