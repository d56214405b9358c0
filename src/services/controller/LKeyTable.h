#pragma once
// The main window's keys. The window forwards every key-down as a key code (the Windows
// virtual-key code, plus kKeyCtrl, kKeyAlt and kKeyShift for the modifiers held) and every key-up
// as the bare virtual-key code; MainDialog::OnKeyDown / OnKeyUp look the code up here. Keys are
// handled before the menu's shortcuts, so a key listed here never reaches them.

#include <cstdint>
#include <span>

namespace sonetto {

// Modifier bits of a key code.
inline constexpr uint32_t kKeyAlt = 0x10000;
inline constexpr uint32_t kKeyCtrl = 0x20000;
inline constexpr uint32_t kKeyShift = 0x40000;

// The virtual-key codes the tables use (the Windows values the window maps its keys to).
namespace vk {
inline constexpr uint32_t kShift = 0x10;
inline constexpr uint32_t kEscape = 0x1B;
inline constexpr uint32_t kSpace = 0x20;
inline constexpr uint32_t kEnd = 0x23;
inline constexpr uint32_t kHome = 0x24;
inline constexpr uint32_t kLeft = 0x25;
inline constexpr uint32_t kRight = 0x27;
inline constexpr uint32_t kDelete = 0x2E;
inline constexpr uint32_t kAdd = 0x6B;      // the numeric pad's plus
inline constexpr uint32_t kSubtract = 0x6D; // the numeric pad's minus
inline constexpr uint32_t kOemPlus = 0xBB;  // the main keys' "=" and "+"
inline constexpr uint32_t kOemMinus = 0xBD; // the main keys' "-" and "_"
inline constexpr uint32_t kF1 = 0x70;
inline constexpr uint32_t kF5 = 0x74;
inline constexpr uint32_t kF7 = 0x76;
inline constexpr uint32_t kF8 = 0x77;
inline constexpr uint32_t kF9 = 0x78;
inline constexpr uint32_t kF10 = 0x79;
inline constexpr uint32_t kF11 = 0x7A;
inline constexpr uint32_t kF12 = 0x7B;
// Letters are their upper-case ASCII codes ('A' = 0x41).
} // namespace vk

// What a key-down does.
enum class LKeyAction : uint8_t {
    Command,        // runs `command`
    RecordThenPlay, // CmRecord, then CmPlay(false)
    ScrubOrPlay,    // CmScrub when the player is not cued, else CmPlay(false)
    PressRewind,    // presses the Rewind button (control 115)
    PressForward,   // presses the Forward button (control 116)
    ShiftDown,      // with a file active: Shift is down, the cursor becomes the anchor
    SelectCommand,  // the selection mode, then `command`
    SelectRewind,   // the selection mode (while Shift is down), then Rewind
    SelectForward,  // likewise, then Forward
};

struct LKeyBinding {
    uint32_t keyCode;
    LKeyAction action;
    int command = 0;
};

std::span<const LKeyBinding> AllKeyBindings();
// The binding of a key code; nullptr when the key is not the main window's.
const LKeyBinding* FindKeyBinding(uint32_t keyCode);

} // namespace sonetto
