/*
 * Builds the readable text of a key code. KeyText turns the modifier bits into prefixes and hands
 * the low 16 bits to KeyName, which works out letters, digits, keypad digits and function keys by
 * arithmetic and looks the others up in a table. A number that fits none of these still gets a
 * text with its decimal value.
 */
#include "controller/LKeyText.h"

#include "controller/LKeyTable.h"

namespace sonetto {

namespace {

struct KeyNameRow {
    uint32_t virtualKey;
    const char* name;
};

// The keys that are not letters, digits, function keys or keypad digits.
constexpr KeyNameRow kKeyNames[] = {
    {0x08, "Backspace"},
    {0x09, "Tab"},
    {0x0D, "Enter"},
    {vk::kShift, "Shift"},
    {0x11, "Ctrl"},
    {0x12, "Alt"},
    {0x13, "Pause"},
    {0x14, "Caps Lock"},
    {vk::kEscape, "Esc"},
    {vk::kSpace, "Space"},
    {0x21, "Page Up"},
    {0x22, "Page Down"},
    {vk::kEnd, "End"},
    {vk::kHome, "Home"},
    {vk::kLeft, "Left"},
    {0x26, "Up"},
    {vk::kRight, "Right"},
    {0x28, "Down"},
    {0x2C, "Print Screen"},
    {0x2D, "Insert"},
    {vk::kDelete, "Delete"},
    {0x5D, "Menu"},
    {0x6A, "Num *"},
    {vk::kAdd, "Num +"},
    {vk::kSubtract, "Num -"},
    {0x6E, "Num ."},
    {0x6F, "Num /"},
    {0x90, "Num Lock"},
    {0x91, "Scroll Lock"},
    {0xBA, ";"},
    {0xBB, "="},
    {0xBC, ","},
    {0xBD, "-"},
    {0xBE, "."},
    {0xBF, "/"},
    {0xC0, "`"},
    {0xDB, "["},
    {0xDC, "\\"},
    {0xDD, "]"},
    {0xDE, "'"},
};

constexpr uint32_t kNumpad0 = 0x60;
constexpr uint32_t kLastFunctionKey = vk::kF1 + 23; // F24

} // namespace

// The ranges are tested before the table, which therefore needs no rows for them. Examples: 0x65 -
// 0x60 gives "Num 5", and 0x78 - 0x70 + 1 gives "F9".
std::string KeyName(uint32_t virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return std::string(1, static_cast<char>(virtualKey));
    if (virtualKey >= kNumpad0 && virtualKey <= kNumpad0 + 9)
        return "Num " + std::to_string(virtualKey - kNumpad0);
    if (virtualKey >= vk::kF1 && virtualKey <= kLastFunctionKey)
        return "F" + std::to_string(virtualKey - vk::kF1 + 1);
    for (const KeyNameRow& row : kKeyNames)
        if (row.virtualKey == virtualKey)
            return row.name;
    return "(key " + std::to_string(virtualKey) + ")";
}

std::string KeyText(uint32_t keyCode) {
    std::string text;
    if (keyCode & kKeyCtrl)
        text += "Ctrl+";
    if (keyCode & kKeyAlt)
        text += "Alt+";
    if (keyCode & kKeyShift)
        text += "Shift+";
    // The mask drops the modifier bits, which start at 0x10000; with them left in, Ctrl+F
    // (0x20046) would not be recognised as 'F' (0x46).
    text += KeyName(keyCode & 0xFFFF);
    if (text.size() > kMaxKeyTextChars)
        text.resize(kMaxKeyTextChars);
    return text;
}

} // namespace sonetto
