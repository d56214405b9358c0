#pragma once
// Keys as the command dispatch knows them: the Windows virtual-key number of the key, plus
// 0x20000 when Ctrl is held, 0x10000 for Alt and 0x40000 for Shift (key macros are stored with
// these numbers too; the controller's key table names them). Qt reports the produced character for
// printable keys, so a shifted symbol is turned back into its key on a US layout ("!" is the "1"
// key), and keypad keys get the keypad's own numbers.

#include <cstdint>

#include <Qt>

class QKeyEvent;

namespace sonetto {

// The virtual-key number of a Qt key (0 when it has none); `keypad` for keys of the numeric pad.
uint32_t LVirtualKeyFromQt(int qtKey, bool keypad);

// The key code of a key-down: the virtual key with the modifier bits. 0 for keys without a number.
uint32_t LKeyCodeFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
uint32_t LKeyDownCode(const QKeyEvent& event);
// A key-up is handled by the bare virtual key.
uint32_t LKeyUpCode(const QKeyEvent& event);

} // namespace sonetto
