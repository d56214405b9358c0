#include "controller/LKeyTable.h"

#include <array>

namespace sonetto {

namespace {

constexpr uint32_t Ctrl(char letter) {
    return kKeyCtrl | static_cast<uint32_t>(letter);
}
constexpr uint32_t CtrlShift(char letter) {
    return kKeyCtrl | kKeyShift | static_cast<uint32_t>(letter);
}

using A = LKeyAction;

constexpr std::array kBindings = {
    LKeyBinding{vk::kEscape, A::Command, 3006},
    LKeyBinding{vk::kSpace, A::ScrubOrPlay},
    LKeyBinding{vk::kEnd, A::Command, 3010},
    LKeyBinding{vk::kHome, A::Command, 3007},
    LKeyBinding{vk::kLeft, A::PressRewind},
    LKeyBinding{vk::kF7, A::PressRewind},
    LKeyBinding{vk::kRight, A::PressForward},
    LKeyBinding{vk::kF8, A::PressForward},
    LKeyBinding{vk::kDelete, A::Command, 2006},
    LKeyBinding{vk::kF1, A::Command, 6000},
    LKeyBinding{vk::kF5, A::RecordThenPlay},
    LKeyBinding{vk::kF9, A::Command, 3002},
    LKeyBinding{vk::kF10, A::Command, 3004},
    LKeyBinding{vk::kF11, A::Command, 3003},
    LKeyBinding{vk::kF12, A::Command, 3005},
    // The Shift key itself arrives with its own modifier bit set.
    LKeyBinding{kKeyShift | vk::kShift, A::ShiftDown},
    LKeyBinding{kKeyShift | vk::kEnd, A::SelectCommand, 3010},
    LKeyBinding{kKeyShift | vk::kHome, A::SelectCommand, 3007},
    LKeyBinding{kKeyShift | vk::kLeft, A::SelectRewind},
    LKeyBinding{kKeyShift | vk::kF7, A::SelectRewind},
    LKeyBinding{kKeyShift | vk::kRight, A::SelectForward},
    LKeyBinding{kKeyShift | vk::kF8, A::SelectForward},
    LKeyBinding{kKeyShift | vk::kF9, A::Command, 3011},
    LKeyBinding{Ctrl('A'), A::Command, 2007},
    LKeyBinding{Ctrl('B'), A::Command, 8001},
    LKeyBinding{Ctrl('C'), A::Command, 2003},
    LKeyBinding{Ctrl('E'), A::Command, 2012},
    LKeyBinding{Ctrl('G'), A::Command, 2027},
    LKeyBinding{Ctrl('L'), A::Command, 1011},
    LKeyBinding{Ctrl('M'), A::Command, 2011},
    LKeyBinding{Ctrl('N'), A::Command, 1001},
    LKeyBinding{Ctrl('O'), A::Command, 1002},
    LKeyBinding{Ctrl('R'), A::Command, 8004},
    LKeyBinding{Ctrl('S'), A::Command, 1004},
    LKeyBinding{Ctrl('T'), A::Command, 2010},
    LKeyBinding{Ctrl('V'), A::Command, 2004},
    LKeyBinding{Ctrl('X'), A::Command, 2002},
    LKeyBinding{Ctrl('Z'), A::Command, 2001},
    LKeyBinding{kKeyCtrl | vk::kAdd, A::Command, 5001},
    LKeyBinding{kKeyCtrl | vk::kSubtract, A::Command, 5002},
    LKeyBinding{CtrlShift('B'), A::Command, 8003},
    LKeyBinding{CtrlShift('F'), A::Command, 5004},
    LKeyBinding{CtrlShift('R'), A::Command, 8000},
    LKeyBinding{CtrlShift('S'), A::Command, 5003},
    LKeyBinding{CtrlShift('V'), A::Command, 5005},
};

} // namespace

std::span<const LKeyBinding> AllKeyBindings() {
    return kBindings;
}

const LKeyBinding* FindKeyBinding(uint32_t keyCode) {
    for (const LKeyBinding& binding : kBindings)
        if (binding.keyCode == keyCode)
            return &binding;
    return nullptr;
}

} // namespace sonetto
