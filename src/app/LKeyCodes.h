#pragma once
// Keys as the command dispatch knows them: the Windows virtual-key number of the key, plus
// 0x20000 when Ctrl is held, 0x10000 for Alt and 0x40000 for Shift (key macros are stored with
// these numbers too). Qt reports the produced character for printable keys, so a shifted symbol is
// turned back into its key on a US layout ("!" is the "1" key), and keypad keys get the keypad's
// own numbers.

#include <cstdint>

#include <Qt>

class QKeyEvent;

namespace sonetto {

inline constexpr int32_t kKeyAlt = 0x10000;
inline constexpr int32_t kKeyCtrl = 0x20000;
inline constexpr int32_t kKeyShift = 0x40000;

// Virtual-key numbers the dispatch names.
namespace vk {
inline constexpr int32_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                         kMenu = 0x12, kPause = 0x13, kCapital = 0x14, kEscape = 0x1B,
                         kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
                         kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D,
                         kDelete = 0x2E, kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B,
                         kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F, kF1 = 0x70;
} // namespace vk

// The virtual-key number of a Qt key (0 when it has none); `keypad` for keys of the numeric pad.
int32_t LVirtualKeyFromQt(int qtKey, bool keypad);

// The key code of a key-down: the virtual key with the modifier bits. 0 for keys without a number.
int32_t LKeyCodeFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
int32_t LKeyDownCode(const QKeyEvent& event);
// A key-up is handled by the bare virtual key.
int32_t LKeyUpCode(const QKeyEvent& event);

} // namespace sonetto
