/*
 * Translates Qt key events into Windows virtual-key numbers with modifier bits above them. The key
 * number comes from ranges for digits, letters and function keys and from two lookup tables for
 * the rest. Key-down codes add the modifier bits to that number, while key-up codes use the number
 * alone. Zero stands for a key without a number all the way through.
 */
#include "windows/LKeyCodes.h"

#include <QKeyEvent>

namespace sonetto {
namespace {

// The bits lie above the highest key number produced here (0xDE), so or-ing them in cannot change
// the key.
constexpr uint32_t kAlt = 0x10000, kCtrl = 0x20000, kShiftBit = 0x40000;

// Virtual-key numbers of the keys that are not letters, digits or function keys.
namespace vk {
constexpr uint32_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                   kMenu = 0x12, kPause = 0x13, kCapital = 0x14, kEscape = 0x1B, kSpace = 0x20,
                   kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26,
                   kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kNumpad0 = 0x60,
                   kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F,
                   kF1 = 0x70;
} // namespace vk

// One row of a lookup table; several Qt keys may share a number, as a character and its shifted
// form do.
struct KeyPair {
    int qt;
    uint32_t vk;
};

// Keys that are not letters, digits or function keys.
constexpr KeyPair kSpecialKeys[] = {
    {Qt::Key_Backspace, vk::kBack},
    {Qt::Key_Tab, vk::kTab},
    {Qt::Key_Backtab, vk::kTab},
    {Qt::Key_Return, vk::kReturn},
    {Qt::Key_Enter, vk::kReturn},
    {Qt::Key_Shift, vk::kShift},
    {Qt::Key_Control, vk::kControl},
    {Qt::Key_Alt, vk::kMenu},
    {Qt::Key_Pause, vk::kPause},
    {Qt::Key_CapsLock, vk::kCapital},
    {Qt::Key_Escape, vk::kEscape},
    {Qt::Key_Space, vk::kSpace},
    {Qt::Key_PageUp, vk::kPrior},
    {Qt::Key_PageDown, vk::kNext},
    {Qt::Key_End, vk::kEnd},
    {Qt::Key_Home, vk::kHome},
    {Qt::Key_Left, vk::kLeft},
    {Qt::Key_Up, vk::kUp},
    {Qt::Key_Right, vk::kRight},
    {Qt::Key_Down, vk::kDown},
    {Qt::Key_Insert, vk::kInsert},
    {Qt::Key_Delete, vk::kDelete},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Menu, 0x5D},
    // punctuation keys of a US layout, unshifted and shifted
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // shifted digits
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
};

// Keys of the numeric pad (Qt marks them with the keypad modifier).
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, vk::kMultiply}, {Qt::Key_Plus, vk::kAdd},
    {Qt::Key_Minus, vk::kSubtract},    {Qt::Key_Period, vk::kDecimal},
    {Qt::Key_Comma, vk::kDecimal},     {Qt::Key_Slash, vk::kDivide},
    {Qt::Key_Enter, vk::kReturn},
};

} // namespace

// The keypad is tried first because Qt gives its digits the same key values as the main row: 5
// yields 0x65 with `keypad` set and 0x35 without. A keypad key found in neither keypad step falls
// through to the general tests below.
uint32_t LVirtualKeyFromQt(int qtKey, bool keypad) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return vk::kNumpad0 + uint32_t(qtKey - Qt::Key_0);
        // This table must come before kSpecialKeys: plus is 0x6B here but 0xBB there.
        for (const KeyPair& key : kKeypadKeys)
            if (key.qt == qtKey)
                return key.vk;
        // Keypad arrows, Home, End and the rest act as the keys they stand for.
    }
    // Qt uses one key value for both cases of a letter, so C gives 0x43 with or without Shift.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + uint32_t(qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + uint32_t(qtKey - Qt::Key_0);
    // The numbers run on without gaps, so F5 gives 0x74 and F24 gives 0x87.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::kF1 + uint32_t(qtKey - Qt::Key_F1);
    for (const KeyPair& key : kSpecialKeys)
        if (key.qt == qtKey)
            return key.vk;
    return 0;
}

uint32_t LKeyCodeFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    const uint32_t key = LVirtualKeyFromQt(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    // Leaving before the modifiers are added keeps zero as the one sign of an unknown key;
    // otherwise Ctrl with such a key would give 0x20000.
    if (key == 0)
        return 0;
    // Ctrl+Shift+S becomes 0x53, then 0x20053, then 0x60053. Shift+1 on a US layout arrives as an
    // exclamation mark and gives 0x40031.
    uint32_t code = key;
    if (modifiers.testFlag(Qt::ControlModifier))
        code |= kCtrl;
    if (modifiers.testFlag(Qt::AltModifier))
        code |= kAlt;
    if (modifiers.testFlag(Qt::ShiftModifier))
        code |= kShiftBit;
    return code;
}

uint32_t LKeyDownCode(const QKeyEvent& event) {
    return LKeyCodeFromQt(event.key(), event.modifiers());
}

// Without the modifier bits, a release gives the same number whether Ctrl is still held or was let
// go first.
uint32_t LKeyUpCode(const QKeyEvent& event) {
    return LVirtualKeyFromQt(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

} // namespace sonetto
