#pragma once
// The editor's main window ("LMMWC"): the menu bar with every command, the toolbar, the transport
// buttons (Rewind and Forward are hold buttons), the selection and cursor time displays, the
// volume slider (id102) and level meter (id101), the status bar (id110: messages, then the rate
// and channels) and the area of the file windows. It is the screen of the application controller:
// it shows what it is told and hands every command, control notice, key and dropped file on.
//
// Keys are taken for the whole window before any menu sees them (the menus only show the key
// texts): a key-down becomes a key code (LKeyCodes.h) for onKeyDown, unless it repeats a held key;
// a key-up gives its bare virtual key to onKeyUp. While a text field has the focus only Esc and
// the function keys are taken, so typing there works as usual.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QTimer>

#include "windows/LMainMenu.h"
#include "windows/LTransportButtons.h"

class QLabel;
class QMdiArea;
class QToolButton;

namespace sonetto {

class LDBDisplay;
class LDBEdit;

// Notification codes of the main window's own controls (besides the buttons' of
// LTransportButtons.h).
inline constexpr int kNotifyChange = 0x300; // EN_CHANGE

// The rectangle a stored placement gets on a desktop: no larger than the desktop and lying fully
// on it.
QRect LPlaceOnDesktop(const QRect& wanted, const QRect& desktop);

class LMainWindow : public QMainWindow {
    Q_OBJECT
public:
    LMainWindow();
    ~LMainWindow() override;

    // Where everything goes. A command the handler leaves (false, or no handler) is done here when
    // it belongs to the window itself: Exit, the help, About, and the arrangement of the windows.
    std::function<bool(int id)> onCommand;
    std::function<void(int control, int code)> onControl;
    std::function<bool(uint32_t keyCode)> onKeyDown;
    // True for a key code the user bound to a macro: it reaches onKeyDown even where the menu bar
    // would take it as a mnemonic (Alt+F).
    std::function<bool(uint32_t keyCode)> isMacroKey;
    std::function<bool(uint32_t virtualKey)> onKeyUp;
    std::function<void(const std::vector<std::string>& paths)> onDropFiles;
    // A recent-file item chosen: its command id (1050 + position).
    std::function<void(int id)> onOpenRecent;
    // Asked before the window closes (the save-changes prompts); false keeps it open.
    std::function<bool()> onCloseRequest;

    QAction* Action(int id) const;
    const LMenuActions& Actions() const { return m_actions; }
    void SetCommandEnabled(int id, bool enabled);
    void SetCommandChecked(int id, bool checked);
    // The item's text with its key after a tab; the toolbar keeps its own tooltip.
    void SetCommandText(int id, const QString& text);
    // The commands the window carries out itself are enabled from the start.
    static bool IsOwnCommand(int id);
    bool RunOwnCommand(int id);
    void Dispatch(int id);

    // "Sonetto", or "Sonetto - <project>" with a project open.
    void SetCaption(const std::string& projectName);
    // Part 0: a standing message, shown instead of the information lines until an empty one
    // removes it; part 1: the rate and channels (empty: no file).
    void SetStatusText(int part, const QString& text);
    QString StatusText(int part) const;
    void SetSelectionTexts(const QString& start, const QString& end, const QString& length,
                           const QString& cursor);
    void SetFileLengthText(const QString& text);
    // Play is checked while playing, Scrub while cued; Stop shows its active image while the
    // player is open.
    void SetTransportState(bool playing, bool cued, bool closed);

    LDBEdit* Volume() const { return m_volume; }
    LDBDisplay* LevelMeter() const { return m_meter; }
    QMdiArea* MdiArea() const { return m_mdi; }
    QToolButton* Button(int control) const;

    // The right-click menu of the wave views at a screen position, with the enabling of the menu
    // bar's items of the same ids.
    void ShowContextMenu(const QPoint& globalPosition);
    QMenu* ContextMenu() const { return m_contextMenu; }

    // The recent-file items before "E&xit" (newest first), with a separator (id1061) when there
    // are any.
    struct RecentItem {
        int id;
        std::string label;
    };
    void SetRecentItems(const std::vector<RecentItem>& items);

    // The placement of "MainWindow": shows the window maximized or at its stored place.
    void RestorePlacement();
    void StorePlacement();

    // Brings the window to the front (a second start reached this instance).
    void BringToFront();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void BuildToolBar();
    void BuildStatusBar();
    void NextInformationLine();
    void RebuildWindowList();
    bool FilterKey(QObject* watched, QKeyEvent* event);

    LMenuActions m_actions;
    LMenuActions m_contextActions;
    QMenu* m_contextMenu = nullptr;
    std::vector<QAction*> m_recentActions;
    std::vector<QAction*> m_windowListActions;
    QMdiArea* m_mdi = nullptr;
    LDBEdit* m_volume = nullptr;
    LDBDisplay* m_meter = nullptr;
    QLabel* m_times[5] = {}; // 106, 107, 108, 109, 130
    QLabel* m_statusRate = nullptr;
    std::vector<QToolButton*> m_buttons;
    QTimer m_informationTimer;
    int m_informationLine = 0;
    QString m_standing;
};

} // namespace sonetto
