#include "windows/LKeyCodes.h"

#include <gtest/gtest.h>

#include "controller/LKeyText.h"

namespace sonetto {
namespace {

TEST(KeyCodes, QtKeysBecomeVirtualKeysWithModifierBits) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        uint32_t code;
    };
    const Qt::KeyboardModifiers none;
    const Case cases[] = {
        {Qt::Key_Escape, none, 0x1B},
        {Qt::Key_Space, none, 0x20},
        {Qt::Key_End, none, 0x23},
        {Qt::Key_Home, none, 0x24},
        {Qt::Key_Left, none, 0x25},
        {Qt::Key_Right, none, 0x27},
        {Qt::Key_Delete, none, 0x2E},
        {Qt::Key_F1, none, 0x70},
        {Qt::Key_F12, none, 0x7B},
        {Qt::Key_A, Qt::ControlModifier, 0x20041},
        {Qt::Key_Z, Qt::ControlModifier, 0x2005A},
        {Qt::Key_F9, Qt::ShiftModifier, 0x40078},
        {Qt::Key_Home, Qt::ShiftModifier, 0x40024},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 0x60053},
        {Qt::Key_F4, Qt::AltModifier, 0x10073},
        // numeric pad plus and minus with Ctrl: zoom
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 0x2006B},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 0x2006D},
        {Qt::Key_5, Qt::KeypadModifier, 0x65},
        // the main keyboard's plus is the "=" key, and a shifted symbol is its key
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 0x600BB},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x40031},
        {Qt::Key_Shift, Qt::ShiftModifier, 0x40010},
        {Qt::Key_Left, Qt::KeypadModifier, 0x25},
        {Qt::Key_unknown, none, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LKeyCodeFromQt(c.key, c.modifiers), c.code) << std::hex << c.key;
}

// The way back for the macros' key texts: every number a Qt key maps to has a name of its own.
TEST(KeyCodes, EveryVirtualKeyHasAName) {
    // Qt's keys: the Latin-1 ones, then the special keys (Escape, F1, ...).
    const std::pair<int, int> ranges[] = {{0x20, 0xFF}, {0x01000000, 0x0100FFFF}};
    int named = 0;
    for (const auto& [first, last] : ranges)
        for (int key = first; key <= last; ++key)
            for (bool keypad : {false, true}) {
                const uint32_t vk = LVirtualKeyFromQt(key, keypad);
                if (vk == 0)
                    continue;
                EXPECT_EQ(KeyName(vk).find("(key"), std::string::npos)
                    << std::hex << key << " " << vk;
                ++named;
            }
    EXPECT_GT(named, 150);
}

} // namespace
} // namespace sonetto
