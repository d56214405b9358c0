#pragma once
// The bookmark list window (BookMarkDlg, "Go To Bookmark") and the region list window (RegionDlg,
// "Region List"): non-modal windows beside the main window showing the controller's lists as
// report lists. Their menus are the registry's list commands, which go to the controller with
// the selected rows; a double click goes to the entry, a name is renamed in place (F2 or a slow
// second click), and regions are reordered by dragging rows. The region list plays a region on
// a player of its own.

#include <functional>
#include <memory>
#include <string>

#include <QTreeWidget>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;

namespace sonetto {

class LCutListAudio;
class LPreviewSoundPlayer;
class MainDialog;

class LMarkListWindow : public QWidget {
    Q_OBJECT
public:
    // Fills the list again from the controller.
    virtual void Refill() = 0;
    // The menu's enabled state and texts follow the controller.
    void RefreshMenu();

protected:
    LMarkListWindow(QWidget* parent, MainDialog& controller, const char* title);
    void AddMenuCommand(QMenu* menu, int id);
    // The report list under the menu bar with its headers, the Help item, renaming and opening
    // an entry by double click; fills it.
    void SetUpList(QMenuBar* bar, QMenu* menu, QAction* rename, QTreeWidget* list,
                   const QStringList& headers, std::function<void(size_t)> open,
                   std::function<void(size_t, const std::string&)> renamed);
    void ReportSelection();
    void closeEvent(QCloseEvent* event) override;
    virtual void Closed() = 0;

    MainDialog& m_controller;
    QTreeWidget* m_list;
    std::vector<std::pair<int, QAction*>> m_actions;
    bool m_filling = false;
};

class BookMarkDlg final : public LMarkListWindow {
    Q_OBJECT
public:
    BookMarkDlg(QWidget* parent, MainDialog& controller);
    void Refill() override;

private:
    void Closed() override;
};

class RegionDlg final : public LMarkListWindow {
    Q_OBJECT
public:
    RegionDlg(QWidget* parent, MainDialog& controller);
    ~RegionDlg() override;
    void Refill() override;
    // Plays the audio, or stops when playing; "&Play" reads "Stop" meanwhile.
    void TogglePlayer(const LCutListAudio& audio);

private:
    void Closed() override;
    std::unique_ptr<LPreviewSoundPlayer> m_player;
};

} // namespace sonetto
