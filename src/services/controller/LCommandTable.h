#pragma once
// The command registry: every command of the main window's menus, keys and toolbar, with its id,
// menu text, key text, status-bar description, handler and enabling rule, in one table
// (LCommandTable.cpp). A command whose feature is not built yet has no handler and is shown
// disabled; a later feature plugs in by setting the handler of its row. The same file holds the
// actions of the main window's own controls (the transport buttons and the time displays).

#include <cstdint>
#include <span>
#include <string_view>

#include "controller/LCommandIds.h"

namespace sonetto {

class MainDialog;

using LCommandHandler = void (*)(MainDialog&);

// When a command's menu item and toolbar button are enabled (besides having a handler).
enum class LCommandNeeds : uint8_t {
    Nothing,           // always
    Selection,         // an active document with a selection (start < end)
    Undo,              // an active document with an undo entry
    Redo,              // an active document with an undone change to bring back
    Clipboard,         // an internal clipboard at least 1 ms long
    Dirty,             // an active document with unsaved changes (Save)
    Stereo,            // an active document with two channels (the L / R display mode)
    Document,          // an active document (the file window's view commands)
    BookmarkList,      // the bookmark list window is open
    BookmarkSelection, // ... and has a selected row
    RegionList,        // the region list window is open
    RegionSelection,   // ... and has a selected row
};

struct LCommand {
    int id;
    std::string_view menuText;    // the text before the tab
    std::string_view keyText;     // shown after a tab; empty for none
    std::string_view description; // status bar while highlighted; empty for none
    LCommandHandler handler;      // nullptr: not built yet
    LCommandNeeds needs = LCommandNeeds::Nothing;
};

// A main-window control's notification and what it does: a command id to run, or a handler.
struct LControlAction {
    int control;
    int notification; // 0 click; 16 / 17 a hold button going down / up
    int command;      // 0 when the handler acts instead
    LCommandHandler handler;
};

// The recent-file items: cmd::kRecentFirst + position, one per slot.
inline constexpr int kRecentSlots = cmd::kRecentLast - cmd::kRecentFirst + 1;
inline constexpr std::string_view kRecentDescription = "Open the recent closed file.";
inline constexpr bool IsRecentCommand(int id) {
    return id >= cmd::kRecentFirst && id <= cmd::kRecentLast;
}

std::span<const LCommand> AllCommands();
// The row of a command id; nullptr for an unknown id.
const LCommand* FindCommand(int id);
std::span<const LControlAction> AllControlActions();
const LControlAction* FindControlAction(int control, int notification);

} // namespace sonetto
