/*
 * Builds the editor's main window and passes what the user does in it on to callbacks set from
 * outside. Menu and toolbar actions share one dispatch, which offers a command to its callback
 * first and falls back to the few commands the window runs itself. Keys are caught by an event
 * filter on the whole application, before the focused widget sees them, and converted to key
 * codes. Setters carry state the other way, into actions, buttons, time fields and the status bar.
 * The menus must be built before the toolbar, which reuses their actions.
 */
#include "windows/LMainWindow.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "controller/LCommandTable.h"
#include "views/LDBDisplay.h"
#include "views/LDBEdit.h"
#include "windows/LArtwork.h"
#include "windows/LHelp.h"
#include "windows/LKeyCodes.h"
#include "windows/LSplashWindow.h"
#include "windows/LTransportButtons.h"

namespace sonetto {
namespace {

// A toolbar button: the id of the menu action it shares, the name of its image, and its tooltip.
struct ToolSpec {
    int id;
    const char* image;
    const char* tooltip;
};

constexpr ToolSpec kToolBar[] = {
    {1001, "NewFileBitmap", "New File"},
    {1002, "FileOpen", "Open File"},
    {1004, "FileSave", "Save File"},
    {2001, "Undo", "Undo"},
    {2002, "Cut", "Cut"},
    {2003, "Copy", "Copy"},
    {2004, "Paste", "Paste"},
    {2006, "Delete", "Delete"},
};

struct TimeSpec {
    int id;
    const char* tooltip;
    const char* caption; // at the box's left
};

// The position in this table is also the index into m_times, so the setters that use fixed indexes
// and the click test in eventFilter depend on this order.
constexpr TimeSpec kTimes[] = {
    {106, "Selected Region Start", "Start:"},
    {107, "Selected Region End", "End:"},
    {108, "Selected Region Length", "Length:"},
    {109, "Current Time", "Cursor:"},
    {130, "File Length", "File:"},
};

// A caption at the left of a control, in a row of the main window.
void AddCaptioned(QWidget* parent, QHBoxLayout* row, const char* caption, QWidget* control) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    label->setContentsMargins(6, 0, 2, 0);
    row->addWidget(label);
    row->addWidget(control);
}

// The status bar's cycle of information lines.
const char* const kInformationLines[] = {
    "Drag in the wave view to select; Shift+click extends the selection.",
    "Space switches between playing and scrubbing; Esc stops.",
    "Hold the Left or Right arrow key to rewind or fast-forward.",
    "Press F1 for the manual.",
};

// Tells whether a widget wants plain keys for itself, so that letters and the space bar type text
// instead of running commands. A combo box counts only when it is editable.
bool TakesTyping(const QWidget* widget) {
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

// A single ampersand in a menu text marks the access key and disappears; "R&B" must be passed as
// "R&&B" to show as written.
QString EscapeMnemonics(QString text) {
    return text.replace('&', "&&");
}

} // namespace

// The size is cut first, so the upper limit of each clamp is never below its lower one. On a 1920
// by 1080 desktop at 0,0, a window of 800 by 600 wanted at 1800,100 lands at 1120,100.
QRect LPlaceOnDesktop(const QRect& wanted, const QRect& desktop) {
    const int w = std::min(wanted.width(), desktop.width());
    const int h = std::min(wanted.height(), desktop.height());
    const int x = std::clamp(wanted.x(), desktop.left(), desktop.left() + desktop.width() - w);
    const int y = std::clamp(wanted.y(), desktop.top(), desktop.top() + desktop.height() - h);
    return {x, y, w, h};
}

LMainWindow::LMainWindow() {
    setObjectName("LMMWC");
    setWindowIcon(LAppIcon());
    setAcceptDrops(true);
    SetCaption({});

    // The toolbar takes its actions from this map, so it has to be filled before BuildToolBar
    // runs.
    m_actions = LBuildMainMenu(menuBar(), this);
    for (auto& [id, action] : m_actions) {
        // The window's own commands work without a callback, so they start enabled; the others
        // wait for SetCommandEnabled.
        action->setEnabled(IsOwnCommand(id));
        connect(action, &QAction::triggered, this, [this, id = id] { Dispatch(id); });
        connect(action, &QAction::hovered, this, [this] {
            // The description shows for 5 seconds before the information lines go on.
            m_informationTimer.start(5000);
        });
    }
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName("ContextMenu");
    // These are separate actions with the same ids; ShowContextMenu brings their enabled state up
    // to date before each showing.
    m_contextActions = LBuildContextMenu(m_contextMenu, this);
    for (auto& [id, action] : m_contextActions)
        connect(action, &QAction::triggered, this, [this, id = id] { Dispatch(id); });
    // Rebuilding right before the menu opens means window titles and the active window need no
    // tracking in between.
    if (QMenu* windowMenu = LWindowMenu(menuBar()))
        connect(windowMenu, &QMenu::aboutToShow, this, [this] { RebuildWindowList(); });

    BuildToolBar();
    BuildControls();
    BuildStatusBar();

    // Single shot, because each line shown starts the timer again, and hovering over a menu item
    // can put the next line off.
    m_informationTimer.setSingleShot(true);
    connect(&m_informationTimer, &QTimer::timeout, this, [this] { NextInformationLine(); });
    m_informationTimer.start(500);

    // On the application object the filter sees events of all widgets, which is why FilterKey
    // tests the window and the focus itself.
    qApp->installEventFilter(this);
}

LMainWindow::~LMainWindow() {
    // Done before the members go, since the filter reads them and events can still be sent while
    // child widgets are destroyed.
    qApp->removeEventFilter(this);
}

void LMainWindow::BuildToolBar() {
    QToolBar* bar = addToolBar("Toolbar");
    bar->setObjectName("Toolbar");
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    for (const ToolSpec& tool : kToolBar) {
        // Throws if the id has no menu item, so each toolbar entry must also be in the menu bar
        // table. Sharing the action makes one enable call serve both places.
        QAction* action = m_actions.at(tool.id);
        action->setIcon(LArtwork(tool.image));
        action->setToolTip(tool.tooltip);
        bar->addAction(action);
    }
}

void LMainWindow::BuildControls() {
    auto* central = new QWidget(this);
    central->setObjectName("MainClient");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // The callback is looked up at the moment of the click, so it may be set or replaced after the
    // window has been built.
    const auto notify = [this](int id, int code) {
        if (onControl)
            onControl(id, code);
    };
    for (const LTransportButton& spec : kTransportButtons)
        m_buttons.push_back(LMakeTransportButton(central, spec, notify));
    // Record goes into the same list as the transport buttons, so Button() finds it as well.
    m_buttons.push_back(LMakeTransportButton(central, kRecordButton, notify));
    for (QToolButton* button : m_buttons)
        row->addWidget(button);
    m_volume = new LDBEdit(central);
    m_volume->setObjectName("id102");
    m_volume->setToolTip("Volume");
    m_volume->setMinimumWidth(110);
    connect(m_volume, &LDBEdit::changed, this, [this](int) {
        if (onControl)
            onControl(102, kNotifyChange);
    });
    AddCaptioned(central, row, "Volume:", m_volume);
    m_meter = new LDBDisplay(central);
    m_meter->setObjectName("id101");
    m_meter->SetLevels({kDBOff});
    m_meter->SetScaleShown(true);
    m_meter->setMinimumWidth(120);
    row->addSpacing(6);
    // The stretch factor hands the spare width of the row to the meter.
    row->addWidget(m_meter, 1);
    layout->addLayout(row);

    // The time displays in a row of their own, each with its caption.
    auto* times = new QHBoxLayout;
    times->setSpacing(2);
    for (size_t i = 0; i < std::size(kTimes); ++i) {
        auto* label = new QLabel(central);
        label->setObjectName(QString("id%1").arg(kTimes[i].id));
        label->setToolTip(kTimes[i].tooltip);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        // Room for the text the field shows, to the millisecond.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance("0:00:00.000") + 8);
        label->setAlignment(Qt::AlignCenter);
        // A QLabel has no click signal, so eventFilter watches for the mouse release on these two
        // fields.
        if (kTimes[i].id == 106 || kTimes[i].id == 107) {
            label->setCursor(Qt::PointingHandCursor);
            label->installEventFilter(this);
        }
        m_times[i] = label;
        AddCaptioned(central, times, kTimes[i].caption, label);
    }
    times->addStretch(1);
    layout->addLayout(times);

    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName("MDICLIENT");
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The stretch factor lets the area of the file windows take the height that the two rows above
    // leave free.
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);
}

void LMainWindow::BuildStatusBar() {
    statusBar()->setObjectName("id110");
    m_statusRate = new QLabel(statusBar());
    m_statusRate->setObjectName("id110part1");
    m_statusRate->setMinimumWidth(200);
    // A permanent widget stays visible at the right while temporary messages come and go beside
    // it.
    statusBar()->addPermanentWidget(m_statusRate);
}

// Null for an id without an item in the menu bar, so callers must test the result.
QAction* LMainWindow::Action(int id) const {
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

// Sets the item in both menus; an id missing from either one is passed over.
void LMainWindow::SetCommandEnabled(int id, bool enabled) {
    if (QAction* action = Action(id))
        action->setEnabled(enabled);
    if (const auto found = m_contextActions.find(id); found != m_contextActions.end())
        found->second->setEnabled(enabled);
}

// The right-click menu has no checkable items, so the menu bar's action is enough. setChecked does
// not emit triggered, so showing a state here does not run the command.
void LMainWindow::SetCommandChecked(int id, bool checked) {
    if (QAction* action = Action(id); action && action->isCheckable())
        action->setChecked(checked);
}

// Lists the commands that can run with no callback set. It has to agree with the cases of
// RunOwnCommand, or an item would be enabled without doing anything.
bool LMainWindow::IsOwnCommand(int id) {
    switch (id) {
    case cmd::kExit:
    case cmd::kHelpContents:
    case cmd::kHelpAbout:
    case cmd::kCascade:
    case cmd::kTileHorizontal:
    case cmd::kTileVertical:
    case cmd::kArrangeIcons:
        return true;
    default:
        return false;
    }
}

// Returns whether the id is one of the window's own, not whether anything changed: tiling with no
// file window open still gives true.
bool LMainWindow::RunOwnCommand(int id) {
    switch (id) {
    case cmd::kExit:
        close();
        return true;
    case cmd::kHelpContents:
        LShowHelp(this);
        return true;
    case cmd::kHelpAbout:
        QMessageBox::about(this, "About Sonetto",
                           "<b>Sonetto</b><br>" + LSplashWindow::VersionText() +
                               "<br><br>An audio editor: record, edit, apply effects and save "
                               "in many formats.");
        return true;
    case cmd::kCascade:
        m_mdi->cascadeSubWindows();
        return true;
    case cmd::kTileHorizontal:
    case cmd::kTileVertical: {
        // Tiling in rows or in columns of equal size.
        const auto windows = m_mdi->subWindowList();
        if (windows.isEmpty())
            return true;
        const QRect area = m_mdi->viewport()->rect();
        const int n = static_cast<int>(windows.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow* window = windows[i];
            // A maximised or minimised file window has to return to its normal state before it can
            // take its place among the tiles.
            window->showNormal();
            // Multiplying before dividing spreads the rounding: three windows in a height of 800
            // start at 0, 266 and 533, each 266 high.
            if (id == cmd::kTileHorizontal)
                window->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
            else
                window->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        }
        return true;
    }
    case cmd::kArrangeIcons:
        // QMdiArea arranges the file windows in a tile pattern of its own, unlike the plain rows
        // or columns above.
        m_mdi->tileSubWindows();
        return true;
    default:
        return false;
    }
}

// The callback goes first, so by returning true it can also replace one of the window's own
// commands.
void LMainWindow::Dispatch(int id) {
    if (onCommand && onCommand(id))
        return;
    RunOwnCommand(id);
}

void LMainWindow::SetCaption(const std::string& projectName) {
    setWindowTitle(projectName.empty()
                       ? QString("Sonetto")
                       : QString("Sonetto - %1").arg(QString::fromStdString(projectName)));
}

// Part 0 is the message area; other parts go to the label at the right. The text for part 0 is
// kept so that NextInformationLine can put it back after a menu description has covered it; an
// empty text lets the information lines run again.
void LMainWindow::SetStatusText(int part, const QString& text) {
    if (part != 0) {
        m_statusRate->setText(text);
        return;
    }
    m_standing = text;
    statusBar()->showMessage(text);
}

// Part 0 reads what is on show now, which can be a menu description or an information line instead
// of the text last set.
QString LMainWindow::StatusText(int part) const {
    return part == 0 ? statusBar()->currentMessage() : m_statusRate->text();
}

void LMainWindow::SetSelectionTexts(const QString& start, const QString& end, const QString& length,
                                    const QString& cursor) {
    m_times[0]->setText(start);
    m_times[1]->setText(end);
    m_times[2]->setText(length);
    m_times[3]->setText(cursor);
}

void LMainWindow::SetFileLengthText(const QString& text) {
    m_times[4]->setText(text);
}

// Controls are known by their object names, so 113 is found as "id113"; null when there is no such
// button.
QToolButton* LMainWindow::Button(int control) const {
    for (QToolButton* button : m_buttons)
        if (button->objectName() == QString("id%1").arg(control))
            return button;
    return nullptr;
}

// Needs buttons 111, 112 and 113 to be in m_buttons, as the results are used directly. Play
// changes both its checked state and its image, button 112 just its checked state, and button 113
// just its image.
void LMainWindow::SetTransportState(bool playing, bool cued, bool closed) {
    Button(111)->setChecked(playing);
    Button(111)->setIcon(LArtwork(playing ? "PlayActiveBitmap" : "PlayBitmap"));
    Button(112)->setChecked(cued);
    // Stopped is the resting state: Stop shows its active image only while there is something to
    // stop.
    Button(113)->setIcon(LArtwork(closed ? "StopBitmap" : "StopActiveBitmap"));
}

void LMainWindow::ShowContextMenu(const QPoint& globalPosition) {
    // The menu bar's actions are the reference; copying from them here also covers the own
    // commands that were enabled in the constructor.
    for (auto& [id, action] : m_contextActions)
        if (QAction* main = Action(id))
            action->setEnabled(main->isEnabled());
    m_contextMenu->popup(globalPosition);
}

void LMainWindow::SetRecentItems(const std::vector<RecentItem>& items) {
    QMenu* file = LFileMenu(menuBar());
    // The exit item is the fixed point: recent files are inserted in front of it.
    QAction* exit = Action(cmd::kExit);
    if (!file || !exit)
        return;
    // The list also holds the separator of the previous call, so that goes too and repeated calls
    // do not pile up separators.
    for (QAction* action : m_recentActions) {
        file->removeAction(action);
        delete action;
    }
    m_recentActions.clear();
    for (const RecentItem& item : items) {
        auto* action = new QAction(QString::fromStdString(item.label), this);
        action->setObjectName(QString("id%1").arg(item.id));
        action->setData(item.id);
        action->setStatusTip(
            QString::fromUtf8(kRecentDescription.data(), qsizetype(kRecentDescription.size())));
        // The id is captured by value, because `item` belongs to the caller's list and may be gone
        // when the item is clicked.
        connect(action, &QAction::triggered, this, [this, id = item.id] {
            if (onOpenRecent)
                onOpenRecent(id);
        });
        // Inserting each one directly before the exit item keeps the given order: A then B reads
        // A, B, separator, exit.
        file->insertAction(exit, action);
        m_recentActions.push_back(action);
    }
    // With no recent files there is no separator either, so the exit item does not get two in a
    // row.
    if (!m_recentActions.empty()) {
        QAction* separator = file->insertSeparator(exit);
        separator->setObjectName(QString("id%1").arg(cmd::kRecentSeparator));
        m_recentActions.push_back(separator);
    }
}

// Changes the menu bar's action, and with it the toolbar button; the right-click menu keeps the
// text it was built with.
void LMainWindow::SetCommandText(int id, const QString& text) {
    QAction* action = Action(id);
    if (!action || action->text() == text)
        return;
    action->setText(text);
    // A toolbar button keeps its own tooltip whatever the menu item reads.
    for (const ToolSpec& tool : kToolBar)
        if (tool.id == id)
            action->setToolTip(tool.tooltip);
}

void LMainWindow::RebuildWindowList() {
    QMenu* menu = LWindowMenu(menuBar());
    if (!menu)
        return;
    // The old entries, including their separator, go first; they point to file windows that may
    // have been closed since.
    for (QAction* action : m_windowListActions) {
        menu->removeAction(action);
        delete action;
    }
    m_windowListActions.clear();
    const auto windows = m_mdi->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListActions.push_back(menu->addSeparator());
    int n = 1;
    for (QMdiSubWindow* window : windows) {
        // The digit becomes the access key, as in "&1 name". The title is filled in last, so a
        // "%1" inside a file name is not mistaken for a placeholder.
        auto* action = new QAction(
            QString("&%1 %2").arg(n++).arg(EscapeMnemonics(window->windowTitle())), this);
        action->setCheckable(true);
        action->setChecked(window == m_mdi->activeSubWindow());
        action->setStatusTip("Activates the selected window.");
        // The window pointer comes from the list read just now, and the entry is replaced the next
        // time the menu opens.
        connect(action, &QAction::triggered, this,
                [this, window] { m_mdi->setActiveSubWindow(window); });
        menu->addAction(action);
        m_windowListActions.push_back(action);
    }
}

// Starts its own next turn first, so the cycle goes on whichever branch is taken. A standing text
// is shown again every 8 seconds; without one the four lines take turns, index 3 being followed by
// 0.
void LMainWindow::NextInformationLine() {
    m_informationTimer.start(8000);
    if (!m_standing.isEmpty()) {
        statusBar()->showMessage(m_standing);
        return;
    }
    statusBar()->showMessage(kInformationLines[m_informationLine]);
    m_informationLine = (m_informationLine + 1) % int(std::size(kInformationLines));
}

void LMainWindow::RestorePlacement() {
    const QRect stored(SettingsRead(keys::MainWindow::kX), SettingsRead(keys::MainWindow::kY),
                       SettingsRead(keys::MainWindow::kWidth),
                       SettingsRead(keys::MainWindow::kHeight));
    QScreen* screen = QGuiApplication::primaryScreen();
    // The available area leaves out task bars and panels. With no screen the stored rectangle
    // serves as its own desktop.
    const QRect desktop = screen ? screen->availableGeometry() : stored;
    // A stored size of nothing (or less) falls back to the default size.
    QRect wanted = stored;
    // Width and height fall back together, so one bad value also replaces the other; the stored
    // position is kept.
    if (wanted.width() <= 0 || wanted.height() <= 0)
        wanted.setSize(
            {keys::MainWindow::kWidth.defaultValue, keys::MainWindow::kHeight.defaultValue});
    const QRect placed = LPlaceOnDesktop(wanted, desktop);
    if (SettingsRead(keys::MainWindow::kMaximized)) {
        // Set before maximising, so that this is the place the window returns to when it is
        // restored.
        setGeometry(placed);
        showMaximized();
    } else {
        setGeometry(placed);
        show();
    }
}

void LMainWindow::StorePlacement() {
    // Only the flag is written: the size of a maximised window would overwrite the normal
    // placement stored earlier.
    if (isMaximized()) {
        SettingsWrite(keys::MainWindow::kMaximized, true);
        return;
    }
    // A minimised window writes nothing, so the next start uses the last placement that was
    // stored.
    if (isMinimized())
        return;
    SettingsWrite(keys::MainWindow::kMaximized, false);
    // This rectangle is without the window frame, just as setGeometry() in RestorePlacement takes
    // it, so the window does not drift by the frame's size from one run to the next.
    QRect frame = geometry();
    if (QScreen* screen = this->screen()) {
        const int right = screen->availableGeometry().right();
        // Moving the right edge shortens the window and leaves x alone: x 1500 and width 600 on a
        // screen ending at 1919 are stored with width 420.
        if (frame.right() > right)
            frame.setRight(right);
    }
    SettingsWrite(keys::MainWindow::kX, frame.x());
    SettingsWrite(keys::MainWindow::kY, frame.y());
    SettingsWrite(keys::MainWindow::kWidth, frame.width());
    SettingsWrite(keys::MainWindow::kHeight, frame.height());
}

void LMainWindow::BringToFront() {
    // Clearing just the minimised bit keeps the others, so a window that was maximised comes back
    // maximised.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // The window's own popups (the splash, open dialogs) stay above it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible())
            child->raise();
}

// Returning true ends the event here and the widget never sees it; whatever is not handled goes on
// to the base class.
bool LMainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        return FilterKey(watched, static_cast<QKeyEvent*>(event));
    // Qt asks this before it matches a key against shortcuts. Claiming a macro key makes it arrive
    // as a key press, which FilterKey then hands to onKeyDown.
    if (type == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this && !QApplication::activeModalWidget() &&
        isMacroKey && isMacroKey(LKeyDownCode(*static_cast<QKeyEvent*>(event)))) {
        event->accept(); // comes as a key-down, not as a shortcut
        return true;
    }
    if (type == QEvent::MouseButtonRelease) {
        // Covers the start and end fields, the first two of kTimes; the release is reported with
        // the control's id, 106 or 107.
        for (int i = 0; i < 2; ++i)
            if (watched == m_times[i] &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (onControl)
                    onControl(kTimes[i].id, kNotifyClicked);
                return true;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Decides whether a key belongs to the command dispatch and, if so, offers it to the key
// callbacks. True means a callback or the F1 fallback took the key; false lets it go on to the
// focused widget.
bool LMainWindow::FilterKey(QObject* watched, QKeyEvent* event) {
    // Qt offers an unaccepted key to each parent in turn; the dispatch takes it at its first
    // receiver only, the focus widget (or the window when nothing has the focus).
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget the window itself counts as the receiver. Modal dialogs and open
    // popups, such as menus, keep their keys.
    if (widget->window() != this || widget != (focus ? focus : this) ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    const int key = event->key();
    // Function keys and Esc type no text, so they reach the dispatch even from within an edit
    // field.
    const bool functionKey = (key >= Qt::Key_F1 && key <= Qt::Key_F24) || key == Qt::Key_Escape;
    if (TakesTyping(QApplication::focusWidget()) && !functionKey)
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (event->isAutoRepeat())
            return false; // a held key repeating takes the ordinary path
        const uint32_t code = LKeyDownCode(*event);
        if (code == 0)
            return false;
        if (onKeyDown && onKeyDown(code))
            return true;
        // The comparison is with the whole code, so Ctrl+F1 (0x20070) does not match. It comes
        // after the callback, which may thus give F1 another use.
        if (code == 0x70) { // F1 without modifiers
            Dispatch(cmd::kHelpContents);
            return true;
        }
        return false;
    }
    // Some platforms send a release between the repeats of a held key; passing those on would end
    // a hold action such as rewinding too early.
    if (event->isAutoRepeat())
        return false;
    const uint32_t code = LKeyUpCode(*event);
    // An unset callback or a key without a number leaves the release to the widget.
    return code != 0 && onKeyUp && onKeyUp(code);
}

void LMainWindow::closeEvent(QCloseEvent* event) {
    // A refusal from the callback keeps the window open and stores nothing. The exit command comes
    // through here too, as it calls close().
    if (onCloseRequest && !onCloseRequest()) {
        event->ignore();
        return;
    }
    StorePlacement();
    event->accept();
}

void LMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Opening a file leaves it where it is: the drop is a copy, whatever the source offers first
    // (a file manager that proposes a move would otherwise take the file away).
    if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

// Qt asks again while the drag moves over the window, so the same test and the same copy action
// are repeated here.
void LMainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void LMainWindow::dropEvent(QDropEvent* event) {
    // Links that are not local files are left out; a mixed drop still opens the files among them,
    // in the order given.
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    if (paths.empty() || !(event->possibleActions() & Qt::CopyAction))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onDropFiles) {
        // Override cursors are stacked, so this one needs exactly one restore after the files have
        // been handled.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        onDropFiles(paths);
        QApplication::restoreOverrideCursor();
    }
}

} // namespace sonetto
