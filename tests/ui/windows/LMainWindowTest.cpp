/*
 * Builds a real LMainWindow and drives it as a user or a controller would, with mouse, key and
 * drop events, triggered actions and direct calls. What the window gives back is caught in two
 * ways: handlers such as onCommand or onKeyDown are set to lambdas that record into local
 * variables, and the window's state is read directly. Handlers are set before the input is sent,
 * and recorded lists are mostly compared whole, so an extra, missing or reordered call fails the
 * test. The placement test also goes through the settings store, writing values before a window
 * exists and reading them back after it has closed.
 */
#include "windows/LMainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "controller/LCommandTable.h"
#include "support/LTempSettings.h"
#include "ui/LUiTestApp.h"
#include "views/LDBEdit.h"
#include "windows/LHelp.h"

namespace sonetto {
namespace {

// Shared ground of the tests. A window is a local of the test body, so it is destroyed before the
// fixture; whatever it stores while closing is written while the temporary settings still exist.
class MainWindow : public ::testing::Test {
protected:
    // A QWidget can't be made without a QApplication, so the application is fetched here, before a
    // test body builds its window. The settings member is constructed before this body runs.
    MainWindow() { test::UiApp(); }
    test::LTempSettings settings;
};

// Texts of a menu from top to bottom, separators as "-".
std::vector<std::string> Items(const QMenu* menu) {
    // Submenus appear only by their title, as the walk doesn't go down into them. The text is the
    // raw one, with its "&" and, after a tab, the key.
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

TEST_F(MainWindow, EveryCommandIsInTheMenusWithTextKeyAndDescription) {
    LMainWindow window;
    const auto tops = window.menuBar()->actions();
    std::vector<std::string> titles;
    for (const QAction* top : tops)
        titles.push_back(top->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "Effec&ts", "&Control", "&Tool",
                                                "&Bookmark", "&Window", "&Help"}));
    // The id serves twice: as the number to look the action up by and as the tail of its object
    // name, such as "id1001".
    struct Case {
        int id;
        const char* text;
        const char* description;
    };
    // Texts are compared to the last character, so the blank before the tab in "Undo " counts. An
    // empty description demands an empty status tip, not just any.
    const Case cases[] = {
        {1001, "&New File...\tCtrl+N", "Creates a new audio file."},
        {1048, "E&xit\tAlt+F4", "Quit"},
        {2001, "Undo \tCtrl+Z", "Reverses (undo) the last action."},
        {2006, "&Delete\tDelete", ""},
        {2029, "Split into two at this point",
         "Splits the current file into two files at the current poistion."},
        {3011, "Play Repeat\tShift+F9", "Repeats playing the current selection."},
        {4020, "VST Plugins...", ""},
        {5001, "Zoom In\tCtrl+Plus", "Zooms in."},
        {8003, "Open Bookmark List\tCtrl+Shift+B",
         "Set a specified bookmark at the current position."},
        {6000, "&Help Contents\tF1", "Displays the manual."},
    };
    for (const Case& c : cases) {
        QAction* action = window.Action(c.id);
        // ASSERT rather than EXPECT: a missing action must end the test here, before the lines
        // below use the pointer.
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->text().toStdString(), c.text);
        EXPECT_EQ(action->statusTip().toStdString(), c.description);
        // Other tests find widgets and actions by such names through findChild, so this form must
        // be kept.
        EXPECT_EQ(action->objectName(), QString("id%1").arg(c.id));
    }
    // Every id of the command table is present once.
    const int ids[] = {1001, 1002, 1011, 1003, 1004, 1005, 1012, 1018, 1009, 1013, 1014, 1015, 1016,
                       1006, 1007, 1008, 1019, 1010, 1048, 2001, 2002, 2003, 2004, 2025, 2005, 2026,
                       2006, 2007, 2022, 2023, 2027, 2008, 2009, 2010, 2011, 2012, 2013, 2029, 2014,
                       2028, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2030, 2031, 2032, 3001, 3002,
                       3004, 3003, 3005, 3011, 3006, 3007, 3008, 3009, 3010, 4001, 4002, 4011, 4003,
                       4004, 4005, 4018, 4006, 4007, 4013, 4021, 4008, 4022, 4009, 4010, 4014, 4015,
                       4016, 4012, 4017, 4019, 4020, 7001, 7005, 7009, 7010, 7002, 7004, 7003, 8001,
                       8003, 8004, 8000, 8005, 5009, 5010, 5011, 5012, 5001, 5002, 5003, 5004, 5005,
                       5007, 5008, 5040, 6000, 6013};
    for (int id : ids)
        EXPECT_NE(window.Action(id), nullptr) << id;
}

TEST_F(MainWindow, CommandsNotBuiltAreDisabledAndTheContextMenuFollowsTheMenuBar) {
    LMainWindow window;
    // No controller is attached and nothing has been enabled yet: these are the states a fresh
    // window starts with.
    EXPECT_TRUE(window.Action(cmd::kExit)->isEnabled());
    EXPECT_TRUE(window.Action(cmd::kHelpContents)->isEnabled());
    EXPECT_TRUE(window.Action(cmd::kCascade)->isEnabled());
    EXPECT_FALSE(window.Action(cmd::kCut)->isEnabled());
    EXPECT_FALSE(window.Action(4004)->isEnabled());
    window.SetCommandEnabled(cmd::kCut, true);
    EXPECT_TRUE(window.Action(cmd::kCut)->isEnabled());
    // The call has to return while the menu is open, as the test goes on to read the menu and
    // closes it itself.
    window.ShowContextMenu(QPoint(10, 10));
    QAction* contextCut = nullptr;
    // The item is found by the command id held in its data. An action without data gives 0 here.
    for (QAction* action : window.ContextMenu()->actions())
        if (action->data().toInt() == cmd::kCut)
            contextCut = action;
    ASSERT_NE(contextCut, nullptr);
    EXPECT_TRUE(contextCut->isEnabled());
    window.ContextMenu()->close();
    // Items of the right-click menu: edit items, Effects, Set Bookmark, Add Region.
    const auto items = Items(window.ContextMenu());
    // Only the two ends are pinned; items between them may change without failing this.
    EXPECT_EQ(items.front(), "Undo \tCtrl+Z");
    EXPECT_EQ(items.back(), "Add Region\tCtrl+R");
}

TEST_F(MainWindow, CommandsAndControlNoticesReachTheHandlers) {
    LMainWindow window;
    window.show();
    std::vector<int> commands;
    std::vector<std::pair<int, int>> notices;
    // Returning true tells the window that the command was handled. For Exit this is what keeps it
    // open.
    window.onCommand = [&](int id) {
        commands.push_back(id);
        return true;
    };
    window.onControl = [&](int control, int code) { notices.emplace_back(control, code); };
    window.Action(cmd::kExit)->trigger(); // taken by the handler: the window stays
    // Cut starts disabled, and trigger() on a disabled QAction emits nothing, so it must be
    // enabled first.
    window.SetCommandEnabled(cmd::kCut, true);
    window.Action(cmd::kCut)->trigger();
    EXPECT_EQ(commands, (std::vector<int>{cmd::kExit, cmd::kCut}));
    EXPECT_TRUE(window.isVisible());

    // A click is a press and a release, yet button 111 reports once. Button 115 reports both
    // halves, so they are sent separately.
    QTest::mouseClick(window.Button(111), Qt::LeftButton);
    QTest::mousePress(window.Button(115), Qt::LeftButton);
    QTest::mouseRelease(window.Button(115), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget*>("id106"), Qt::LeftButton);
    // The range is set before the click at the left end of the bar. The two calls together may
    // produce just one change notice, because the list below is compared whole.
    window.Volume()->SetRange(-36, 12);
    QTest::mouseClick(window.Volume(), Qt::LeftButton, {},
                      QPoint(window.Volume()->BarRect().left(), 5));
    EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{111, kNotifyClicked},
                                                         {115, kNotifyHoldDown},
                                                         {115, kNotifyHoldUp},
                                                         {106, kNotifyClicked},
                                                         {102, kNotifyChange}}));
    // The check of Play shows only what the controller says.
    EXPECT_FALSE(window.Button(111)->isChecked());
    // The earlier click on 111 left it unchecked; this call is what sets the check, and it leaves
    // 113 alone.
    window.SetTransportState(true, false, false);
    EXPECT_TRUE(window.Button(111)->isChecked());
    EXPECT_FALSE(window.Button(113)->isChecked());
}

TEST_F(MainWindow, KeysReachTheDispatchAsKeyCodes) {
    LMainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    window.setFocus();
    std::vector<uint32_t> downs, ups;
    window.onKeyDown = [&](uint32_t code) {
        downs.push_back(code);
        return true;
    };
    window.onKeyUp = [&](uint32_t key) {
        ups.push_back(key);
        return true;
    };
    // Keys go where a real keyboard would send them, to the focused child, or to the window if
    // nothing has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, Qt::Key_Escape);
    QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    // Press and release are sent apart so that the repeat event can fall between them.
    QTest::keyPress(target, Qt::Key_Left);
    // a held key repeating is not handed on again
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(target, &repeat);
    QTest::keyRelease(target, Qt::Key_Left);
    // The modifier keys themselves arrive too (Shift takes the anchor); leave them out here.
    const auto withoutModifierKeys = [](std::vector<uint32_t> codes) {
        std::erase_if(codes, [](uint32_t code) {
            // The low 16 bits hold the key and the bits above the modifiers: 0x40010 masked gives
            // 0x10, which is dropped, while 0x20058 gives 0x58 and stays.
            const uint32_t key = code & 0xFFFF;
            return key == 0x10 || key == 0x11 || key == 0x12;
        });
        return codes;
    };
    downs = withoutModifierKeys(downs);
    ups = withoutModifierKeys(ups);
    // Downs carry modifier bits: Ctrl 0x20000 plus Shift 0x40000 plus F 0x46 makes 0x60046. Left
    // was sent twice, once as a repeat, but 0x25 stands here once.
    EXPECT_EQ(downs, (std::vector<uint32_t>{0x1B, 0x20058, 0x60046, 0x2006B, 0x25}));
    // Ups are the bare keys: Ctrl+X went down as 0x20058 and comes up as 0x58.
    EXPECT_EQ(ups, (std::vector<uint32_t>{0x1B, 0x58, 0x46, 0x6B, 0x25}));

    // While the volume's number field has the focus, typing stays there; Esc still goes on.
    downs.clear();
    auto* field = window.Volume()->findChild<QLineEdit*>("id100");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_Escape);
    // Delete is missing because the field kept it for editing; only Esc came through.
    EXPECT_EQ(downs, (std::vector<uint32_t>{0x1B}));
}

TEST_F(MainWindow, AMacroOnAMnemonicKeyComesAsAKeyDown) {
    LMainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    window.setFocus();
    std::vector<uint32_t> downs;
    window.onKeyDown = [&](uint32_t code) {
        downs.push_back(code);
        return true;
    };
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    // Alt+F opens the File menu, unless the user bound a macro to it.
    window.isMacroKey = [](uint32_t code) { return code == 0x10046; };
    QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Searched for rather than compared whole, since the Alt key itself may arrive as well.
    EXPECT_NE(std::find(downs.begin(), downs.end(), 0x10046u), downs.end());
    // An empty function must be accepted and means that no key is a macro key.
    window.isMacroKey = nullptr;
    downs.clear();
    QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
    EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the mnemonic works as before";
    EXPECT_EQ(std::find(downs.begin(), downs.end(), 0x10046u), downs.end());
    // An open popup takes the keyboard and mouse, so it is closed before the test ends.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

TEST_F(MainWindow, RecentItemsStandBeforeExit) {
    LMainWindow window;
    // Each item is an action id with its finished menu text; the window adds neither number nor
    // "&".
    window.SetRecentItems({{1050, "&1./a/newest.wav"}, {1051, "&2./a/middle.wav"}});
    const auto items = Items(LFileMenu(window.menuBar()));
    // Taking the last four is valid only if the menu has at least four items.
    const std::vector<std::string> tail(items.end() - 4, items.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"&1./a/newest.wav", "&2./a/middle.wav", "-",
                                              "E&xit\tAlt+F4"}));
    // The action named id1061 comes and goes with the recent list: present here, gone once the
    // list is empty.
    EXPECT_NE(window.findChild<QAction*>("id1061"), nullptr);
    int opened = 0;
    // The handler receives the action id, not the path; turning 1051 back into a file is left to
    // the receiver.
    window.onOpenRecent = [&](int id) { opened = id; };
    window.findChild<QAction*>("id1051")->trigger();
    EXPECT_EQ(opened, 1051);
    EXPECT_EQ(window.findChild<QAction*>("id1051")->statusTip(), "Open the recent closed file.");
    // Without recent files there is no separator of their own before Exit.
    window.SetRecentItems({});
    // Old actions must be gone as soon as the call returns. With deleteLater they would still be
    // found here, as no event loop runs in between.
    EXPECT_EQ(window.findChild<QAction*>("id1050"), nullptr);
    EXPECT_EQ(window.findChild<QAction*>("id1061"), nullptr);
}

TEST_F(MainWindow, PlacementOnTheDesktop) {
    // A fixed desktop keeps these cases independent of the screen the test runs on.
    const QRect desktop(0, 0, 800, 600);
    struct Case {
        QRect wanted, placed;
    };
    const Case cases[] = {
        {{160, 80, 740, 500}, {60, 80, 740, 500}},   // moved left to lie on the desktop
        {{10, 20, 300, 200}, {10, 20, 300, 200}},    // fits as it is
        {{-50, -40, 2000, 300}, {0, 0, 800, 300}},   // too wide: desktop wide, at the left edge
        {{500, 500, 300, 2000}, {500, 0, 300, 600}}, // too high: at the top edge
    };
    // Size is limited first, then position. In the first case 160 + 740 = 900 passes 800, so x
    // becomes 800 - 740 = 60. In the last, 500 + 300 = 800 just touches the edge, which counts as
    // fitting, so x stays 500.
    for (const Case& c : cases)
        EXPECT_EQ(LPlaceOnDesktop(c.wanted, desktop), c.placed);

    SettingsWrite(keys::MainWindow::kMaximized, false);
    SettingsWrite(keys::MainWindow::kX, 30);
    SettingsWrite(keys::MainWindow::kY, 40);
    SettingsWrite(keys::MainWindow::kWidth, 720);
    SettingsWrite(keys::MainWindow::kHeight, 400);
    {
        // The inner block ends the window's life before the settings are read back.
        LMainWindow window;
        window.RestorePlacement();
        EXPECT_FALSE(window.isMaximized());
        EXPECT_EQ(window.geometry().size(), QSize(720, 400));
        // Values differ from the stored ones, so the checks after the block can't pass on what was
        // written above.
        window.setGeometry(50, 60, 730, 410);
        window.close();
    }
    EXPECT_FALSE(SettingsRead(keys::MainWindow::kMaximized));
    EXPECT_EQ(SettingsRead(keys::MainWindow::kX), 50);
    EXPECT_EQ(SettingsRead(keys::MainWindow::kWidth), 730);
    EXPECT_EQ(SettingsRead(keys::MainWindow::kHeight), 410);
}

TEST_F(MainWindow, CaptionStatusAndCloseRequest) {
    LMainWindow window;
    EXPECT_EQ(window.windowTitle(), "Sonetto");
    window.SetCaption("Interview.snp");
    EXPECT_EQ(window.windowTitle(), "Sonetto - Interview.snp");
    window.SetStatusText(1, "Sample Rate: 44100   Stereo");
    EXPECT_EQ(window.StatusText(1), "Sample Rate: 44100   Stereo");
    window.show();
    bool allow = false;
    // Captured by reference, so setting allow later changes the answer without a new handler.
    window.onCloseRequest = [&] { return allow; };
    window.close();
    EXPECT_TRUE(window.isVisible());
    allow = true;
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindow, DroppedFilesArriveInOrder) {
    LMainWindow window;
    window.show();
    std::vector<std::string> dropped;
    window.onDropFiles = [&](const std::vector<std::string>& paths) { dropped = paths; };
    QMimeData data;
    // The web address is not a local file and must be left out. The names are out of alphabetical
    // order, so a sorted result would fail.
    data.setUrls({QUrl::fromLocalFile("/m/b.wav"), QUrl::fromLocalFile("/m/a.wav"),
                  QUrl("https://example.invalid/x.wav")});
    // As the desktop delivers them: the drag enters, then drops.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_EQ(dropped, (std::vector<std::string>{"/m/b.wav", "/m/a.wav"}));

    // A file manager offering a move (Shift held) still gets a copy: the file stays where it is.
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent offer(QPoint(50, 50), both, &data, Qt::LeftButton, Qt::ShiftModifier);
    // Makes sure that Qt really proposes a move here; otherwise the copy checks below would prove
    // nothing.
    ASSERT_EQ(offer.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(&window, &offer);
    EXPECT_TRUE(offer.isAccepted());
    EXPECT_EQ(offer.dropAction(), Qt::CopyAction);
    QDropEvent moved(QPointF(50, 50), both, &data, Qt::LeftButton, Qt::ShiftModifier);
    // Emptied so that the count of 2 can come only from this second drop.
    dropped.clear();
    QApplication::sendEvent(&window, &moved);
    // The drop action is the answer to the drag's source, which may delete its file after a move.
    EXPECT_EQ(moved.dropAction(), Qt::CopyAction);
    EXPECT_EQ(dropped.size(), 2u);
    // Nothing is taken when only a move is offered.
    QDragEnterEvent moveOnly(QPoint(50, 50), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());
}

TEST_F(MainWindow, HelpWithoutABrowserSaysSoInABox) {
    LMainWindow window;
    // The opener is set by a free function and not on the window, so it outlives this test unless
    // it is reset below.
    LSetHelpOpener([](const QUrl&) { return false; }); // no browser to be started
    QString shown;
    // Set up before Dispatch, since a modal box holds that call until somebody closes it, which
    // accept() does here.
    test::WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // This ASSERT leaves only the lambda, not the test.
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    window.Dispatch(cmd::kHelpContents);
    LSetHelpOpener({});
    // The pages are beside the program in the build tree, or missing; either way it says so.
    EXPECT_TRUE(shown.contains("manual")) << shown.toStdString();
    // With a help folder the opener was tried and failed, so the box must name the browser;
    // without one only the manual is mentioned.
    if (!LHelpFolder().empty()) {
        EXPECT_TRUE(shown.contains("No web browser")) << shown.toStdString();
    }
}

TEST_F(MainWindow, WindowCommandsArrangeTheFileWindows) {
    LMainWindow window;
    window.resize(800, 600);
    window.show();
    for (int i = 0; i < 2; ++i)
        window.MdiArea()->addSubWindow(new QWidget)->show();
    window.Dispatch(cmd::kTileVertical);
    const auto windows = window.MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->geometry().top(), windows[1]->geometry().top());
    // QRect::right() is left + width - 1, so windows that touch without overlapping still pass;
    // bottom() below works the same way.
    EXPECT_LT(windows[0]->geometry().right(), windows[1]->geometry().left());
    window.Dispatch(cmd::kTileHorizontal);
    EXPECT_EQ(windows[0]->geometry().left(), windows[1]->geometry().left());
    EXPECT_LT(windows[0]->geometry().bottom(), windows[1]->geometry().top());
    // The Window menu lists them.
    QMenu* menu = LWindowMenu(window.menuBar());
    // The menu is never opened here, so the signal is emitted by hand to have the window list
    // filled in.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    const auto items = Items(menu);
    // Counts texts that begin with "&", which works only while the menu's fixed items don't begin
    // with one.
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const std::string& text) { return text.rfind("&", 0) == 0; }),
              2);
}

// The menus carry every command of the controller's registry with the registry's text and key,
// and nothing else besides the recent files.
TEST_F(MainWindow, MenusMatchTheCommandRegistry) {
    LMainWindow window;
    for (const LCommand& command : AllCommands()) {
        QAction* action = window.Action(command.id);
        ASSERT_NE(action, nullptr) << command.id;
        // Built from data and size, so the registry's text needs no terminating zero.
        QString expected =
            QString::fromUtf8(command.menuText.data(), qsizetype(command.menuText.size()));
        // The tab is added only when there is a key: "E&xit" with "Alt+F4" becomes
        // "E&xit\tAlt+F4", while a command without a key keeps its bare text.
        if (!command.keyText.empty())
            expected +=
                "\t" + QString::fromUtf8(command.keyText.data(), qsizetype(command.keyText.size()));
        EXPECT_EQ(action->text(), expected) << command.id;
    }
    // The other direction: together with the loop above, this makes the window's ids and the
    // registry's the same set. No recent files are set in this window.
    for (const auto& [id, action] : window.Actions())
        EXPECT_NE(FindCommand(id), nullptr) << id;
}

} // namespace
} // namespace sonetto
