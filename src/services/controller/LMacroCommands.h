#pragma once
// The commands a key macro can run, in the order the "Add Command" list shows them, with their
// names there (which are not always the menu texts: "Silence Selected Region" is the menu's
// "Silence Select Region"). A macro file may hold other ids too (another version's, or ones that
// would act on the macro list itself, such as Settings, or end the program, such as Exit): they
// are kept and shown but never run.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sonetto {

struct LMacroCommand {
    std::string_view name;
    uint32_t id;
};

std::span<const LMacroCommand> AllMacroCommands();
// The name of a macro command; empty for an id outside the table.
std::string_view MacroCommandName(uint32_t id);
// The id of a name, compared without regard to case; 0 for a name outside the table.
uint32_t MacroCommandId(std::string_view name);
bool IsMacroCommand(uint32_t id);
// What a macro's command list shows: the name, or "(command %u)" for an id outside the table.
std::string MacroCommandText(uint32_t id);

} // namespace sonetto
