#pragma once
// The menus of the main window: the menu bar (menu 1) and the wave view's right-click menu
// (menu 3). The menus hold only their shape (items, separators, submenus); each item's menu text,
// key and status-bar description come from its row of the command table. Each item becomes a
// QAction named "id<command>" whose data is the id; the keys are only shown, since the main
// window's key dispatch handles them before any menu.

#include <map>

#include "controller/LCommandIds.h"

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace sonetto {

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
