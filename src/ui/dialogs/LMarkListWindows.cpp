/*
 * Shows the bookmark and region lists as tool windows that act through the controller. The derived
 * constructors fill a menu with AddMenuCommand and end with SetUpList, which wires the list and
 * calls Refill for the first time. Double clicks, renames and drags become controller calls that
 * pass row numbers, and Refill adds the rows in the order the controller gives, so a row number is
 * also an index there. m_filling is true while rows are rebuilt and keeps the list's signals from
 * being taken for user input.
 */
#include "dialogs/LMarkListWindows.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include "base/LPath.h"
#include "controller/LCommandIds.h"
#include "controller/MainDialog.h"
#include "stream/LSoundTime.h"
#include "views/LPreviewSoundPlayer.h"
#include "windows/LHelp.h"

namespace sonetto {

namespace {

QString Time(int32_t milliseconds) {
    return QString::fromStdString(LSoundTime(milliseconds).GetText());
}

// Keeps the part before the first tab, where a menu text puts its shortcut; a text with no tab
// stays whole.
QString MenuText(const MainDialog& controller, int id) {
    QString text = QString::fromStdString(controller.GetMenuText(id));
    return text.section('\t', 0, 0);
}

// A report list whose rows move by dragging; the move goes to the controller, which refills it.
class LRegionTree final : public QTreeWidget {
public:
    explicit LRegionTree(MainDialog& controller) : m_controller(controller) {
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    void dropEvent(QDropEvent* event) override {
        const int from = currentIndex().row();
        QModelIndex target = indexAt(event->position().toPoint());
        // A drop below the last row means the end: with 5 rows, to becomes 4. An empty list gives
        // -1, which the test below stops.
        const int to = target.isValid() ? target.row() : topLevelItemCount() - 1;
        // The view removes the dragged rows itself after a drag that ends as a move. IgnoreAction
        // prevents that, since the controller does the move and the refill. The timer puts the
        // call after the drop has been handled, because the refill deletes the items being
        // dragged.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (from >= 0 && to >= 0)
            QTimer::singleShot(
                0, this, [this, from, to] { m_controller.MoveRegion(size_t(from), size_t(to)); });
    }

private:
    MainDialog& m_controller;
};

} // namespace

LMarkListWindow::LMarkListWindow(QWidget* parent, MainDialog& controller, const char* title)
    : QWidget(parent, Qt::Tool), m_controller(controller) {
    setWindowTitle(title);
    // Closing just hides the window; the object and its list stay for the next time it is shown.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(520, 300);
}

// The pair kept in m_actions lets RefreshMenu enable each item by its id. The menu is refreshed
// after a command because running it can change which commands are allowed.
void LMarkListWindow::AddMenuCommand(QMenu* menu, int id) {
    QAction* action = menu->addAction(MenuText(m_controller, id));
    QObject::connect(action, &QAction::triggered, this, [this, id] {
        m_controller.ExecuteCommand(id);
        RefreshMenu();
    });
    m_actions.emplace_back(id, action);
}

// Has to be called from the derived constructor, after its menu commands are added: Refill is
// implemented by the derived class, which a call from the base constructor would not reach, and
// the refresh it ends in covers the actions added by then.
void LMarkListWindow::SetUpList(QMenuBar* bar, QMenu* menu, QAction* rename, QTreeWidget* list,
                                const QStringList& headers, std::function<void(size_t)> open,
                                std::function<void(size_t, const std::string&)> renamed) {
    QObject::connect(menu->addAction("&Help"), &QAction::triggered, this, [] { LOpenHelp(); });
    m_list = list;
    m_list->setParent(this);
    m_list->setObjectName("id101");
    m_list->setHeaderLabels(headers);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double click is not among the edit triggers, as it opens the row.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    QObject::connect(rename, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* item = m_list->currentItem())
            m_list->editItem(item, 0);
    });
    QObject::connect(m_list, &QTreeWidget::itemSelectionChanged, this,
                     [this] { ReportSelection(); });
    QObject::connect(
        m_list, &QTreeWidget::itemDoubleClicked, this,
        [this, open](QTreeWidgetItem* item) { open(size_t(m_list->indexOfTopLevelItem(item))); });
    // The rename reaches the controller after the edit, which refills the list.
    QObject::connect(m_list, &QTreeWidget::itemChanged, this,
                     [this, renamed](QTreeWidgetItem* item, int) {
                         // Changes made during a refill are not renames. Row and name are copied
                         // now, because the item may be gone when the timer fires.
                         if (!m_filling)
                             QTimer::singleShot(0, this,
                                                [renamed, row = m_list->indexOfTopLevelItem(item),
                                                 name = item->text(0).toStdString()] {
                                                    renamed(size_t(row), name);
                                                });
                     });
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(m_list);
    Refill();
}

void LMarkListWindow::RefreshMenu() {
    for (auto& [id, action] : m_actions)
        action->setEnabled(m_controller.IsCommandEnabled(id));
}

void LMarkListWindow::ReportSelection() {
    if (m_filling)
        return;
    std::vector<size_t> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(size_t(index.row()));
    // selectedRows() does not promise the order from top to bottom, so the rows are sorted before
    // the controller gets them.
    std::sort(rows.begin(), rows.end());
    // inherits() compares the full class name, namespace included; a window of any other class
    // takes the region path.
    if (this->inherits("sonetto::BookMarkDlg"))
        m_controller.SetBookmarkListSelection(rows);
    else
        m_controller.SetRegionListSelection(rows);
    RefreshMenu();
}

void LMarkListWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    Closed();
}

BookMarkDlg::BookMarkDlg(QWidget* parent, MainDialog& controller)
    : LMarkListWindow(parent, controller, "Go To Bookmark") {
    setObjectName("BookMarkDlg");
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu("&Bookmark");
    AddMenuCommand(menu, cmd::kGoToBookmark);
    AddMenuCommand(menu, cmd::kSelectToBookmark);
    QAction* rename = menu->addAction("&Rename");
    AddMenuCommand(menu, cmd::kDeleteBookmark);
    AddMenuCommand(menu, cmd::kDeleteAllBookmarks);
    SetUpList(
        bar, menu, rename, new QTreeWidget, {"Name", "Time", "Times Visited", "Last Visited"},
        [this](size_t row) { m_controller.EvGoToBookMark(row); },
        [this](size_t row, const std::string& name) { m_controller.RenameBookMark(row, name); });
}

void BookMarkDlg::Refill() {
    m_filling = true;
    m_list->clear();
    for (const LBookmark& bookmark : m_controller.GetBookmarks()) {
        // lastVisit counts seconds since the epoch and is shown in local time.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(bookmark.lastVisit);
        auto* item =
            new QTreeWidgetItem({QString::fromStdString(bookmark.name), Time(bookmark.positionMs),
                                 QString::number(bookmark.visits),
                                 QString("%1 %2").arg(when.date().toString(Qt::ISODate),
                                                      when.time().toString("HH:mm:ss"))});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_list->addTopLevelItem(item);
    }
    // The flag has to fall before ReportSelection, which would otherwise return at once. The
    // controller thus learns that clearing the list has dropped the selection.
    m_filling = false;
    ReportSelection();
}

void BookMarkDlg::Closed() {
    m_controller.EvBookmarkListClosed();
}

RegionDlg::RegionDlg(QWidget* parent, MainDialog& controller)
    : LMarkListWindow(parent, controller, "Region List"),
      m_player(std::make_unique<LPreviewSoundPlayer>()) {
    setObjectName("RegionDlg");
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu("&Region");
    AddMenuCommand(menu, cmd::kPlayListRegion);
    AddMenuCommand(menu, cmd::kSelectListRegion);
    QAction* rename = menu->addAction("&Rename");
    AddMenuCommand(menu, cmd::kSaveListRegion);
    AddMenuCommand(menu, cmd::kCopyRegionToNew);
    AddMenuCommand(menu, cmd::kDeleteRegion);
    AddMenuCommand(menu, cmd::kDeleteAllRegions);
    AddMenuCommand(menu, cmd::kExportRegions);
    AddMenuCommand(menu, cmd::kCopyRegionsToCD);
    AddMenuCommand(menu, cmd::kAssembleRegions);
    SetUpList(
        bar, menu, rename, new LRegionTree(controller), {"Name", "Time", "File"},
        [this](size_t row) { m_controller.EvSelectRegion(row); },
        [this](size_t row, const std::string& name) { m_controller.RenameRegion(row, name); });
}

RegionDlg::~RegionDlg() {
    m_player->Stop();
}

void RegionDlg::Refill() {
    m_filling = true;
    m_list->clear();
    for (const LRegion& region : m_controller.GetRegions()) {
        auto* item = new QTreeWidgetItem(
            {QString::fromStdString(region.name),
             QString("%1-%2").arg(Time(region.startMs), Time(region.endMs)),
             QString::fromStdString(std::string(LPathFileName(region.documentPath)))});
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        m_list->addTopLevelItem(item);
    }
    m_filling = false;
    ReportSelection();
}

void RegionDlg::TogglePlayer(const LCutListAudio& audio) {
    // The constructor adds kPlayListRegion to the menu, so the search finds an entry; it has to
    // stay there, as play is used without a test for the end. The label turns to "Stop" when Play
    // reports success.
    const auto play = std::find_if(m_actions.begin(), m_actions.end(),
                                   [](const auto& a) { return a.first == cmd::kPlayListRegion; });
    if (m_player->IsPlaying()) {
        m_player->Stop();
        play->second->setText("&Play");
        return;
    }
    if (m_player->Play(audio.OpenSource()))
        play->second->setText("Stop");
}

void RegionDlg::Closed() {
    m_player->Stop();
    m_controller.EvRegionListClosed();
}

} // namespace sonetto
