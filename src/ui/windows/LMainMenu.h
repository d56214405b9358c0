#pragma once
// The menus of the main window: the menu bar (menu 1) and the wave view's right-click menu
// (menu 3), item by item with the command id, the menu text, the key shown after it and the
// status-bar description. Each item becomes a QAction named "id<command>" whose data is the id;
// the keys are only shown, since the main window's key dispatch handles them before any menu.

#include <map>
#include <string_view>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace sonetto {

// Command ids the view handles itself or names directly.
namespace cmd {
inline constexpr int kNew = 1001, kOpen = 1002, kClose = 1003, kSave = 1004, kSaveAs = 1005,
                     kConvertMono = 1007, kConvertStereo = 1008, kExit = 1048, kUndo = 2001,
                     kCut = 2002, kCopy = 2003, kPaste = 2004, kPasteMix = 2005, kDelete = 2006,
                     kRecord = 3001, kPlay = 3002, kPlaySlow = 3003, kPlayNormal = 3004,
                     kPlayFast = 3005, kStop = 3006, kRewind = 3008, kForward = 3009,
                     kZoomIn = 5001, kZoomOut = 5002, kZoomToSelection = 5003, kZoomFull = 5004,
                     kZoomVertical = 5005, kDisplayPosNeg = 5007, kDisplayLeftRight = 5008,
                     kCascade = 5009, kTileHorizontal = 5010, kTileVertical = 5011,
                     kArrangeIcons = 5012, kCloseAll = 5040, kHelpContents = 6000,
                     kHelpAbout = 6013, kRecentFirst = 1050, kRecentLast = 1060,
                     kRecentSeparator = 1061;
} // namespace cmd

struct LMenuItem {
    int id;                       // 0 for a separator
    std::string_view text;        // before the tab
    std::string_view key;         // shown after the tab; may be empty
    std::string_view description; // status-bar text while highlighted; may be empty
};

// The description of a command for the status bar ("" when it has none or is unknown).
std::string_view LCommandDescription(int id);
// Every command item of the menu bar, in menu order.
const LMenuItem* LFindMenuItem(int id);

using LMenuActions = std::map<int, QAction*>;

// Fills `bar` with the eight popups and returns every command action by id. Actions start
// disabled; `owner` parents the actions.
LMenuActions LBuildMainMenu(QMenuBar* bar, QObject* owner);

// Builds the right-click menu of the wave views, with its own actions (same names).
LMenuActions LBuildContextMenu(QMenu* menu, QObject* owner);

// The popup of the menu bar that holds the recent files and "E&xit" ("&File").
QMenu* LFileMenu(QMenuBar* bar);
// The "&Window" popup, which ends with the list of open windows.
QMenu* LWindowMenu(QMenuBar* bar);

} // namespace sonetto
