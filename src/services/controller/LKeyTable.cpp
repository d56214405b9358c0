/*
 * Ties each key code the main window handles to an action and, for the actions that run a command,
 * to that command's id. Ctrl and CtrlShift build the codes of the letter shortcuts, the rows sit
 * in one constant array, AllKeyBindings hands it out whole and FindKeyBinding searches it. The
 * array is never written, so the span and the pointers stay valid as long as the program runs.
 * Modifiers are part of the code, so a row answers to its exact combination: F9 finds kPlay,
 * Shift+F9 finds kPlayRepeat and Ctrl+F9 finds nothing.
 */
#include "controller/LKeyTable.h"

#include <array>

#include "controller/LCommandIds.h"

namespace sonetto {

namespace {

// The letter must be upper case: Ctrl('A') is 0x20000 | 0x41 = 0x20041, while 'a' (0x61) would
// name the numeric pad's 1.
constexpr uint32_t Ctrl(char letter) {
    return kKeyCtrl | static_cast<uint32_t>(letter);
}
constexpr uint32_t CtrlShift(char letter) {
    return kKeyCtrl | kKeyShift | static_cast<uint32_t>(letter);
}

using A = LKeyAction;

// Key codes must stay unique, because the search stops at the first match and a second row for the
// same code would never be reached. Rows without a third value leave the command at 0; their
// action alone says what happens.
constexpr std::array kBindings = {
    LKeyBinding{vk::kEscape, A::Command, cmd::kStop},
    LKeyBinding{vk::kSpace, A::ScrubOrPlay},
    LKeyBinding{vk::kEnd, A::Command, cmd::kGoToEnd},
    LKeyBinding{vk::kHome, A::Command, cmd::kGoToStart},
    LKeyBinding{vk::kLeft, A::PressRewind},
    LKeyBinding{vk::kF7, A::PressRewind},
    LKeyBinding{vk::kRight, A::PressForward},
    LKeyBinding{vk::kF8, A::PressForward},
    LKeyBinding{vk::kDelete, A::Command, cmd::kDelete},
    LKeyBinding{vk::kF1, A::Command, cmd::kHelpContents},
    LKeyBinding{vk::kF5, A::RecordThenPlay},
    LKeyBinding{vk::kF9, A::Command, cmd::kPlay},
    LKeyBinding{vk::kF10, A::Command, cmd::kPlayNormal},
    LKeyBinding{vk::kF11, A::Command, cmd::kPlaySlow},
    LKeyBinding{vk::kF12, A::Command, cmd::kPlayFast},
    // The Shift key itself arrives with its own modifier bit set.
    LKeyBinding{kKeyShift | vk::kShift, A::ShiftDown},
    LKeyBinding{kKeyShift | vk::kEnd, A::SelectCommand, cmd::kGoToEnd},
    LKeyBinding{kKeyShift | vk::kHome, A::SelectCommand, cmd::kGoToStart},
    LKeyBinding{kKeyShift | vk::kLeft, A::SelectRewind},
    LKeyBinding{kKeyShift | vk::kF7, A::SelectRewind},
    LKeyBinding{kKeyShift | vk::kRight, A::SelectForward},
    LKeyBinding{kKeyShift | vk::kF8, A::SelectForward},
    LKeyBinding{kKeyShift | vk::kF9, A::Command, cmd::kPlayRepeat},
    LKeyBinding{Ctrl('A'), A::Command, cmd::kSelectAll},
    LKeyBinding{Ctrl('B'), A::Command, cmd::kSetBookmark},
    LKeyBinding{Ctrl('C'), A::Command, cmd::kCopy},
    LKeyBinding{Ctrl('E'), A::Command, cmd::kTrimEnd},
    LKeyBinding{Ctrl('G'), A::Command, cmd::kSelectRegion},
    LKeyBinding{Ctrl('L'), A::Command, cmd::kLoadCDTrack},
    LKeyBinding{Ctrl('M'), A::Command, cmd::kTrimStart},
    LKeyBinding{Ctrl('N'), A::Command, cmd::kNew},
    LKeyBinding{Ctrl('O'), A::Command, cmd::kOpen},
    LKeyBinding{Ctrl('R'), A::Command, cmd::kAddRegion},
    LKeyBinding{Ctrl('S'), A::Command, cmd::kSave},
    LKeyBinding{Ctrl('T'), A::Command, cmd::kTrim},
    LKeyBinding{Ctrl('V'), A::Command, cmd::kPaste},
    LKeyBinding{Ctrl('X'), A::Command, cmd::kCut},
    LKeyBinding{Ctrl('Y'), A::Command, cmd::kRedo},
    LKeyBinding{Ctrl('Z'), A::Command, cmd::kUndo},
    LKeyBinding{kKeyCtrl | vk::kAdd, A::Command, cmd::kZoomIn},
    LKeyBinding{kKeyCtrl | vk::kSubtract, A::Command, cmd::kZoomOut},
    // The same on the main keys, where plus is the shifted "=" (laptops have no numeric pad).
    LKeyBinding{kKeyCtrl | vk::kOemPlus, A::Command, cmd::kZoomIn},
    LKeyBinding{kKeyCtrl | kKeyShift | vk::kOemPlus, A::Command, cmd::kZoomIn},
    LKeyBinding{kKeyCtrl | vk::kOemMinus, A::Command, cmd::kZoomOut},
    LKeyBinding{CtrlShift('B'), A::Command, cmd::kBookmarkList},
    LKeyBinding{CtrlShift('F'), A::Command, cmd::kZoomFull},
    LKeyBinding{CtrlShift('R'), A::Command, cmd::kRegionList},
    LKeyBinding{CtrlShift('S'), A::Command, cmd::kZoomToSelection},
    LKeyBinding{CtrlShift('V'), A::Command, cmd::kZoomVertical},
    LKeyBinding{CtrlShift('Z'), A::Command, cmd::kRedo},
};

} // namespace

std::span<const LKeyBinding> AllKeyBindings() {
    return kBindings;
}

// Compares the whole code, so an extra modifier makes a listed key miss: Ctrl+Alt+A (0x30041) does
// not match Ctrl+A (0x20041).
const LKeyBinding* FindKeyBinding(uint32_t keyCode) {
    for (const LKeyBinding& binding : kBindings)
        if (binding.keyCode == keyCode)
            return &binding;
    return nullptr;
}

} // namespace sonetto
