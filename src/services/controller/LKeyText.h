#pragma once
// How a key code reads on the screen ("Ctrl+Alt+F"): the modifiers in the order Ctrl, Alt, Shift,
// then the key's name. The names are the program's own, for every virtual-key number the window's
// key mapping produces (ui/windows/LKeyCodes.h); the keyboard layout does not change them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonetto {

// The longest key text.
inline constexpr size_t kMaxKeyTextChars = 259;

// The name of a virtual key ("F", "F9", "Num 5", "Page Up"); "(key %u)" for a number without one.
std::string KeyName(uint32_t virtualKey);
// "Ctrl+" when the Ctrl bit is set, "Alt+" for Alt, "Shift+" for Shift, then the key's name; at
// most kMaxKeyTextChars characters.
std::string KeyText(uint32_t keyCode);

} // namespace sonetto
