/*
 * Connects the application controller with the Qt windows in both directions. Callbacks and
 * signals of the windows go into the controller, which calls back here to open windows, refresh
 * displays and run dialogs. m_windows maps each document to its sub-window and is the test of
 * whether a document still has one. m_activating is set while this code itself changes the active
 * window, so that the change is not reported to the controller as the user's. Player, list windows
 * and views depend on the controller or its documents, which fixes the order of teardown.
 */
#include "windows/LQtMainView.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <variant>

#include "app/LSingleInstance.h"
#include "base/LTrace.h"
#include "controller/LTransport.h"
#include "controller/MainDialog.h"
#include "devices/LRecordTarget.h"
#include "devices/LSoundLevels.h"
#include "dialogs/LEffectDialogs.h"
#include "dialogs/LFormatDialogs.h"
#include "dialogs/LMarkDialogs.h"
#include "dialogs/LMarkListWindows.h"
#include "dialogs/LPluginDialogs.h"
#include "dialogs/LRecordDlg.h"
#include "dialogs/LSendDialogs.h"
#include "dialogs/LSettingsDialogs.h"
#include "dialogs/LSmallDialogs.h"
#include "stream/LSoundTime.h"
#include "views/LDBDisplay.h"
#include "views/LDBEdit.h"
#include "views/LPreviewSoundPlayer.h"
#include "views/LSEFFTDlg.h"
#include "views/LSEFileWindow.h"
#include "views/LSEPlainWindow.h"
#include "views/LSETFFTDlg.h"
#include "windows/LArtwork.h"
#include "windows/LHelp.h"
#include "windows/LMainWindow.h"

namespace sonetto {
namespace {

using UI = LQtUserInterface;

// None leaves the switch by break and shares the final return with a value that matches no case.
UI::Icon QtIcon(LMessageIcon icon) {
    switch (icon) {
    case LMessageIcon::Information:
        return UI::Icon::Information;
    case LMessageIcon::Question:
        return UI::Icon::Question;
    case LMessageIcon::Exclamation:
        return UI::Icon::Exclamation;
    case LMessageIcon::Error:
        return UI::Icon::Error;
    case LMessageIcon::None:
        break;
    }
    return UI::Icon::None;
}

// A plain Ok button is the result for Ok and for a value that matches no case.
UI::Buttons QtButtons(LMessageButtons buttons) {
    switch (buttons) {
    case LMessageButtons::OkCancel:
        return UI::Buttons::OkCancel;
    case LMessageButtons::YesNo:
        return UI::Buttons::YesNo;
    case LMessageButtons::YesNoCancel:
        return UI::Buttons::YesNoCancel;
    case LMessageButtons::Ok:
        break;
    }
    return UI::Buttons::Ok;
}

// Copies the request field by field into the form m_ui takes. Of the result only filterIndex is
// copied back into the request, by AskOpenFiles and AskSaveFile.
UI::FileRequest QtRequest(const LFileDialogRequest& request) {
    UI::FileRequest qt;
    qt.title = request.title;
    qt.folder = request.folder;
    qt.fileName = request.fileName;
    qt.defaultExtension = request.defaultExtension;
    for (const LFileFilter& filter : request.filters)
        qt.filters.push_back({filter.text, filter.pattern});
    qt.filterIndex = request.filterIndex;
    qt.multiSelect = request.multiSelect;
    qt.mustExist = request.mustExist;
    return qt;
}

// Turns a typed time into a frame number. The rate must be that of the document, because the same
// time is a different frame at another rate.
int32_t FramesOf(const std::string& text, int32_t rate) {
    LSoundTime time;
    time.SetText(text);
    return time.GetSamples(rate);
}

// Closing a file window asks the controller first (the save-changes prompt); the window goes
// only when the controller destroys the document.
class CloseGuard final : public QObject {
public:
    // The guard is a child of the window it watches and is deleted with it.
    CloseGuard(QObject* parent, std::function<void()> ask)
        : QObject(parent), m_ask(std::move(ask)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close)
            return false;
        // The event is refused and also filtered out, so the sub-window never acts on it. The
        // timer has the guard as its context: if the window is deleted before the timer fires, the
        // question is dropped.
        event->ignore();
        // Not inside the window's own event: the controller may destroy it.
        QTimer::singleShot(0, this, m_ask);
        return true;
    }

private:
    std::function<void()> m_ask;
};

} // namespace

// Members are initialised in the order of their declaration, so m_window has to be declared ahead
// of m_ui and m_progressOwner, which take its pointer here.
LQtMainView::LQtMainView()
    : m_window(std::make_unique<LMainWindow>()), m_ui(m_window.get()),
      m_progressOwner(m_window.get()), m_clipboard([this] {
          // The desktop can ask for the wave data at a time when the controller has already been
          // reset by the destructor; the answer is then no bytes.
          return m_controller ? m_controller->RenderToWindowClipboard() : std::vector<uint8_t>();
      }),
      m_controller(std::make_unique<MainDialog>(*this, *this, *this)) {
    m_controller->SetFileAssociations(&m_associations);
    LMainWindow& w = *m_window;
    // Returning true for each command keeps the window from carrying out its own ones. Arranging
    // the windows, About and closing come back from the controller through ArrangeFileWindows,
    // ShowAbout and CloseMainWindow.
    w.onCommand = [this](int id) {
        m_controller->ExecuteCommand(id);
        return true;
    };
    w.onOpenRecent = [this](int id) { m_controller->ExecuteCommand(id); };
    w.onControl = [this](int control, int code) {
        // The volume control's own changes set the output volume.
        if (control == 102 && code == kNotifyChange)
            m_controller->AdjustPlayVolume(m_window->Volume()->Value());
        else
            m_controller->OnControl(control, code);
    };
    w.onKeyDown = [this](uint32_t code) { return m_controller->OnKeyDown(code, false); };
    w.onKeyUp = [this](uint32_t key) { return m_controller->OnKeyUp(key); };
    w.isMacroKey = [this](uint32_t code) { return m_controller->IsMacroKey(code); };
    w.onDropFiles = [this](const std::vector<std::string>& paths) {
        m_controller->OpenFilesFromOutside(paths);
    };
    // CloseMainWindow sets m_closing, and CanClose with its prompts is then not asked.
    w.onCloseRequest = [this] { return m_closing || m_controller->CanClose(); };
    // Qt also emits this with a null window when none is active, and for the analysis windows;
    // FileOf gives null for both. The other two tests drop activations made by this class and
    // those of the document that is active already, which would otherwise go round in a circle.
    QObject::connect(w.MdiArea(), &QMdiArea::subWindowActivated, &w, [this](QMdiSubWindow* sub) {
        LSEFile* file = FileOf(sub);
        if (file && !m_activating && file != m_controller->GetActiveFile())
            m_controller->EvFileWindowActivated(*file);
    });
    // The transport keeps to a controller that must exist first, so it is made after it and reset
    // before it.
    m_transport = std::make_unique<LTransport>(*m_controller, *this, *this);
    // The macros the user saved work from the first key on.
    m_controller->LoadMacroKeys();
    // Refresh reads the controller and the window, so the first full one comes after both are set
    // up.
    Refresh(kRefreshAll);
}

LQtMainView::~LQtMainView() {
    // Both lists were given a reference to the controller and must be gone before it. Resetting
    // them here also deletes them ahead of the main window, their parent.
    m_bookmarkList.reset();
    m_regionList.reset();
    // The player goes first, then the documents with the controller; their windows stop drawing
    // before that.
    m_transport.reset();
    for (auto& [file, sub] : m_windows)
        if (auto* window = qobject_cast<LSEFileWindow*>(sub->widget()))
            window->StopViews();
    m_controller.reset();
}

// Searches the map from window to document, the reverse of its key. Null means that the window
// shows no document. The cast only restores what CreateFileWindow was given, a document that is
// not const.
LSEFile* LQtMainView::FileOf(QMdiSubWindow* window) const {
    for (const auto& [file, sub] : m_windows)
        if (sub == window)
            return const_cast<LSEFile*>(file);
    return nullptr;
}

// Null when the document has no window, or when the sub-window holds a widget of another type;
// callers have to test for it.
LSEFileWindow* LQtMainView::FileWindow(const LSEFile& file) const {
    const auto found = m_windows.find(&file);
    return found == m_windows.end() ? nullptr
                                    : qobject_cast<LSEFileWindow*>(found->second->widget());
}

bool LQtMainView::RunArguments(const std::vector<std::string>& arguments) {
    return m_controller->EvRunArguments(arguments);
}

// A file handed over takes the same route as dropped files, as a list of one path.
void LQtMainView::HandOver(uint32_t message, const std::string& path) {
    if (message == kHandOverOpenFile)
        m_controller->OpenFilesFromOutside({path});
    else
        LTRACE("LQtMainView::HandOver the batch converter is not built yet: %s", path.c_str());
}

// The bits of the argument are tested one by one, so callers can combine them and only the parts
// they name are read again from the controller.
void LQtMainView::Refresh(unsigned what) {
    LMainWindow& w = *m_window;
    const MainDialog& c = *m_controller;
    if (what & kRefreshDisplays) {
        const LDisplayTexts texts = c.GetDisplayTexts();
        w.SetSelectionTexts(QString::fromStdString(texts.selectionStart),
                            QString::fromStdString(texts.selectionEnd),
                            QString::fromStdString(texts.selectionLength),
                            QString::fromStdString(texts.cursor));
        w.SetFileLengthText(QString::fromStdString(texts.fileLength));
        w.SetStatusText(1, QString::fromStdString(c.GetSampleRateStatusText()));
    }
    if (what & kRefreshMenus) {
        // Goes through the items of the menu bar and asks the controller for the state of each, so
        // the controller alone decides what is enabled and checked.
        for (const auto& [id, action] : w.Actions()) {
            w.SetCommandEnabled(id, c.IsCommandEnabled(id));
            w.SetCommandChecked(id, c.IsCommandChecked(id));
            // An empty text means that the controller has no wording of its own for the item,
            // which then keeps the text it has.
            const std::string text = c.GetMenuText(id);
            if (!text.empty())
                w.SetCommandText(id, QString::fromStdString(text));
        }
        if (const LSEFile* file = c.GetActiveFile())
            if (LSEFileWindow* window = FileWindow(*file))
                window->EnableWavDisplayOptions();
        // The modified mark follows the dirty flags, which change with the Save item's state.
        for (const auto& [file, sub] : m_windows)
            sub->setWindowTitle(QString::fromStdString(file->GetTitle()));
        ShowTransportState();
        // The list windows exist only while open, and each has a menu with states that depend on
        // the same conditions.
        if (m_bookmarkList)
            m_bookmarkList->RefreshMenu();
        if (m_regionList)
            m_regionList->RefreshMenu();
    }
    if (what & kRefreshRecent) {
        std::vector<LMainWindow::RecentItem> items;
        for (const LRecentMenuItem& item : c.GetRecentMenuItems())
            items.push_back({item.id, item.label});
        w.SetRecentItems(items);
    }
    if (what & kRefreshCaption)
        w.setWindowTitle(QString::fromStdString(c.GetCaption()));
}

// A string_view need not end in a zero, so the length is passed along with the pointer. An empty
// text takes the standing message away.
void LQtMainView::SetStatusText(std::string_view text) {
    m_window->SetStatusText(0, QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// Routes the signals of one file window to the controller, adding the document they belong to. The
// lambdas hold document and controller by reference; the window is sender and context at once, so
// the connections end with it. The views must be stopped before the document goes, as
// DestroyFileWindow does.
void LQtMainView::Connect(LSEFileWindow& window, LSEFile& file) {
    MainDialog& c = *m_controller;
    QObject::connect(&window, &LSEFileWindow::selectionFinal, &window,
                     [&c, &file](int32_t s, int32_t e, int32_t cursor) {
                         c.EvSelectionFinal(file, s, e, cursor);
                     });
    QObject::connect(&window, &LSEFileWindow::selectionChanging, &window,
                     [&c, &file](int32_t s, int32_t e) { c.EvSelectionChanging(file, s, e); });
    QObject::connect(&window, &LSEFileWindow::selectionMarkerMoved, &window,
                     [&c, &file](int32_t a, int32_t b) { c.EvSelectionMarkerMoved(file, a, b); });
    QObject::connect(&window, &LSEFileWindow::scrolled, &window,
                     [&c, &file](int32_t frame) { c.EvFileWindowScrolled(file, frame); });
    QObject::connect(&window, &LSEFileWindow::displayOptionsChanged, &window,
                     [&c] { c.EvDisplayOptionsChanged(); });
    // Scanning by dragging is reported as a notice of control 104, through the same entry as the
    // notices of the main window's own controls.
    QObject::connect(&window, &LSEFileWindow::dragScan, &window,
                     [&c](int code) { c.OnControl(104, code); });
    QObject::connect(&window, &LSEFileWindow::bookmarkClicked, &window,
                     [&c, &file](int number) { c.EvBookmarkMarkerClicked(file, number); });
    QObject::connect(&window, &LSEFileWindow::contextMenuRequested, &window,
                     [this, &file](QPoint position) {
                         // The context menu is not told which document was clicked, so that
                         // document has to become the active one before the menu opens.
                         if (&file != m_controller->GetActiveFile())
                             m_controller->EvFileWindowActivated(file);
                         m_window->ShowContextMenu(position);
                     });
}

// Builds the view, puts it into a sub-window and enters the pair in m_windows. The caller keeps
// the document, which must live until DestroyFileWindow has been called for it.
void LQtMainView::CreateFileWindow(LSEFile& file) {
    auto* window = new LSEFileWindow(file);
    QMdiSubWindow* sub = m_window->MdiArea()->addSubWindow(window);
    // Closing must not delete the sub-window: it stays until DestroyFileWindow removes it, and
    // m_windows holds its plain pointer until then.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(QString::fromStdString(file.GetTitle()));
    sub->setWindowIcon(LAppIcon());
    // The question arrives later than the close event, when the document may be gone. The address
    // is therefore looked up in m_windows first, and the document is touched only if it is still
    // there.
    sub->installEventFilter(new CloseGuard(sub, [this, &file] {
        if (m_windows.count(&file))
            m_controller->EvFileWindowClose(file);
    }));
    m_windows[&file] = sub;
    Connect(*window, file);
    // Showing the window activates it, and the signal arrives during the call. The flag stops it
    // from reaching the controller, which is still in the middle of opening the document.
    m_activating = true;
    sub->showMaximized();
    m_activating = false;
    window->WavApply();
}

// Takes the window away from a document that is about to go. A document without a window is
// ignored, so a second call does no harm.
void LQtMainView::DestroyFileWindow(LSEFile& file) {
    const auto found = m_windows.find(&file);
    if (found == m_windows.end())
        return;
    QMdiSubWindow* sub = found->second;
    // The entry goes first: from here on FileOf no longer finds the document, and a close question
    // still waiting in the guard comes to nothing.
    m_windows.erase(found);
    if (auto* window = qobject_cast<LSEFileWindow*>(sub->widget()))
        window->StopViews();
    // Removing the active window can activate another one. That change is not reported; the
    // controller chooses the next document itself through ActivateFileWindow.
    m_activating = true;
    m_window->MdiArea()->removeSubWindow(sub);
    m_activating = false;
    // The area has only let go of the window and does not delete it. The deletion waits for the
    // event loop, since this call may come from an event of the same window.
    sub->deleteLater();
}

void LQtMainView::ActivateFileWindow(LSEFile& file) {
    const auto found = m_windows.find(&file);
    if (found == m_windows.end())
        return;
    // The request comes from the controller, so the resulting signal must not be sent back to it.
    m_activating = true;
    m_window->MdiArea()->setActiveSubWindow(found->second);
    m_activating = false;
}

// Brings title and markers of one window in line with the controller. The marker lists are
// replaced as a whole, so removed bookmarks and regions vanish without being tracked, and the
// redraw follows once both are set.
void LQtMainView::RefreshFileWindow(LSEFile& file) {
    const auto found = m_windows.find(&file);
    if (found == m_windows.end())
        return;
    found->second->setWindowTitle(QString::fromStdString(file.GetTitle()));
    if (LSEFileWindow* window = FileWindow(file)) {
        // The window's own lists: what of the main lists belongs to this document.
        window->Markers()->SetBookmarks(m_controller->GetFileBookmarks(file));
        // Only the two times are copied, so the markers do not depend on how long the controller's
        // regions live.
        std::vector<LWaveRegion> regions;
        for (const LRegion* region : m_controller->GetFileRegions(file))
            regions.push_back({region->startMs, region->endMs});
        window->Markers()->SetRegions(std::move(regions));
        window->Redraw();
    }
}

// Closing destroys the dialog, and the next opening builds it again from the controller. Opening
// it while it is open only brings it to the front.
void LQtMainView::ShowBookmarkList(bool open) {
    if (!open) {
        m_bookmarkList.reset();
        return;
    }
    if (!m_bookmarkList)
        m_bookmarkList = std::make_unique<BookMarkDlg>(m_window.get(), *m_controller);
    m_bookmarkList->show();
    m_bookmarkList->raise();
}

void LQtMainView::RefreshBookmarkList() {
    if (m_bookmarkList)
        m_bookmarkList->Refill();
}

// Works as ShowBookmarkList does: the pointer is set exactly while the list is meant to be open,
// and the refresh methods use it as their test.
void LQtMainView::ShowRegionList(bool open) {
    if (!open) {
        m_regionList.reset();
        return;
    }
    if (!m_regionList)
        m_regionList = std::make_unique<RegionDlg>(m_window.get(), *m_controller);
    m_regionList->show();
    m_regionList->raise();
}

void LQtMainView::RefreshRegionList() {
    if (m_regionList)
        m_regionList->Refill();
}

// The player belongs to the region list window; without that window the request is dropped.
void LQtMainView::ToggleRegionListPlayer(const LCutListAudio& audio) {
    if (m_regionList)
        m_regionList->TogglePlayer(audio);
}

// Each arrangement is a command the main window carries out itself. It is run directly, because
// sending it through onCommand would lead back into the controller.
void LQtMainView::ArrangeFileWindows(LArrange how) {
    switch (how) {
    case LArrange::Cascade:
        m_window->RunOwnCommand(5009);
        break;
    case LArrange::TileHorizontal:
        m_window->RunOwnCommand(5010);
        break;
    case LArrange::TileVertical:
        m_window->RunOwnCommand(5011);
        break;
    case LArrange::ArrangeIcons:
        m_window->RunOwnCommand(5012);
        break;
    }
}

// A command for a document that has no window is dropped.
void LQtMainView::FileWindowCommand(LSEFile& file, int command) {
    if (LSEFileWindow* window = FileWindow(file))
        window->RunCommand(command);
}

void LQtMainView::ShowHelpContents() {
    LShowHelp(m_window.get());
}

// Runs the window's own command directly, for the same reason as ArrangeFileWindows.
void LQtMainView::ShowAbout() {
    m_window->RunOwnCommand(6013);
}

void LQtMainView::CloseMainWindow() {
    // Must be set before close(), which asks onCloseRequest while it runs.
    m_closing = true;
    m_window->close();
}

// Derives the three button states from two questions. An open player that is cued gives false,
// true, false, so Scrub is checked and Play is not; one that is open and not cued gives true,
// false, false.
void LQtMainView::ShowTransportState() {
    const bool open = m_controller->IsPlayerOpen();
    const bool cued = m_controller->IsPlayerCued();
    m_window->SetTransportState(open && !cued, cued, !open);
}

// The argument is not used: it could not tell playing from cued, so the state is read from the
// controller instead.
void LQtMainView::ShowPlayerActive(bool) {
    ShowTransportState();
}

// Passes the first count entries of the level array: with a count of 2 these are entries 0 and 1.
void LQtMainView::ShowLevels(const LSoundLevels& levels) {
    m_window->LevelMeter()->SetLevels({levels.level, levels.level + levels.count});
}

void LQtMainView::ShowPlayVolume(int decibels) {
    m_window->Volume()->SetValue(decibels);
}

// Unlike a file window, an analysis window is deleted with its view when it closes, so the pointer
// kept to the view has to be cleared by then. It is not entered in m_windows, and activating it
// therefore leaves the active document alone.
QMdiSubWindow* LQtMainView::AddAnalysisWindow(QWidget* view) {
    QMdiSubWindow* sub = m_window->MdiArea()->addSubWindow(view);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(LAppIcon());
    sub->show();
    return sub;
}

// The first call creates the view; later calls only give the existing one new levels. After a
// close the next call creates it again.
void LQtMainView::ShowSpectrumView(const LSpectrumLevels& levels) {
    if (!m_spectrum) {
        m_spectrum = new LSEFFTDlg;
        // The handler tells the two ways of closing apart. If m_spectrum is still set, the user
        // closed the view and the controller is told; if it is null, CloseSpectrumView did it and
        // the controller knows.
        QObject::connect(m_spectrum, &LSEFFTDlg::closed, m_window.get(), [this] {
            if (!m_spectrum)
                return;
            m_spectrum = nullptr;
            m_controller->EvFFTDlgClosed();
        });
        AddAnalysisWindow(m_spectrum);
    }
    m_spectrum->SetLevels(levels);
}

// The pointer is cleared before the window closes, so that the closed handler takes it for a close
// from this side. The parent of the view is its sub-window, and closing that deletes both.
void LQtMainView::CloseSpectrumView() {
    if (LSEFFTDlg* view = std::exchange(m_spectrum, nullptr))
        if (QWidget* sub = view->parentWidget())
            sub->close();
}

// Fires once, so each further refresh needs a new call. The precise timer type avoids the
// tolerance of some percent that Qt allows its default timers.
void LQtMainView::ScheduleSpectrumRefresh(int milliseconds) {
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, m_window.get(),
                       [this] { m_controller->EvSpectrumRefreshDue(); });
}

// There is at most one temporal view. An open one is closed without a word to the controller and a
// new one is built for the new data, with its signals connected before it is shown.
void LQtMainView::OpenTemporalView(const LTFFTData& data, const LTFFTViewState& state) {
    if (m_temporal)
        CloseTemporalView();
    m_temporal = new LSETFFTDlg(data, state);
    MainDialog& c = *m_controller;
    QObject* context = m_window.get();
    QObject::connect(m_temporal, &LSETFFTDlg::zoomRequested, context,
                     [&c](bool on) { c.EvTFFTZoom(on); });
    QObject::connect(m_temporal, &LSETFFTDlg::brightnessChanged, context,
                     [&c](int position) { c.EvTFFTBrightness(position); });
    QObject::connect(m_temporal, &LSETFFTDlg::gridToggled, context,
                     [&c](bool on) { c.EvTFFTGrid(on); });
    QObject::connect(m_temporal, &LSETFFTDlg::reselectRequested, context,
                     [&c] { c.EvTFFTReselect(); });
    QObject::connect(m_temporal, &LSETFFTDlg::clicked, context,
                     [&c](int32_t frame) { c.EvTFFTUpdated(frame); });
    // As with the spectrum view, a null pointer here means that CloseTemporalView started the
    // close, and EvTFFTDlgClosed is then not called.
    QObject::connect(m_temporal, &LSETFFTDlg::closed, context, [this] {
        if (!m_temporal)
            return;
        m_temporal = nullptr;
        m_controller->EvTFFTDlgClosed();
    });
    AddAnalysisWindow(m_temporal);
}

void LQtMainView::RefreshTemporalView() {
    if (m_temporal)
        m_temporal->Sync();
}

// The view sits in the sub-window that AddAnalysisWindow made. m_activating is not needed here,
// because FileOf finds no document for that window.
void LQtMainView::ActivateTemporalView() {
    if (!m_temporal)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_temporal->parentWidget()))
        m_window->MdiArea()->setActiveSubWindow(sub);
}

void LQtMainView::SetTemporalPosition(int32_t frame) {
    if (m_temporal)
        m_temporal->SetPosition(frame);
}

// Clears the pointer before closing, for the reason given at CloseSpectrumView.
void LQtMainView::CloseTemporalView() {
    if (LSETFFTDlg* view = std::exchange(m_temporal, nullptr))
        if (QWidget* sub = view->parentWidget())
            sub->close();
}

// Translates icon and buttons on the way in and the answer on the way out. Whatever is not Ok, Yes
// or No counts as Cancel, the answer that agrees to nothing.
LAnswer LQtMainView::ShowMessage(std::string_view text, std::string_view caption, LMessageIcon icon,
                                 LMessageButtons buttons) {
    switch (m_ui.ShowMessage(text, caption, QtIcon(icon), QtButtons(buttons))) {
    case UI::Answer::Ok:
        return LAnswer::Ok;
    case UI::Answer::Yes:
        return LAnswer::Yes;
    case UI::Answer::No:
        return LAnswer::No;
    case UI::Answer::Cancel:
        break;
    }
    return LAnswer::Cancel;
}

// The dialog works on a copy of the request. The filter chosen in it is copied back even when the
// dialog was cancelled.
bool LQtMainView::AskOpenFiles(LFileDialogRequest& request, std::vector<std::string>& paths) {
    UI::FileRequest qt = QtRequest(request);
    const bool chosen = m_ui.AskOpenFiles(qt, paths);
    request.filterIndex = qt.filterIndex;
    return chosen;
}

bool LQtMainView::AskSaveFile(LFileDialogRequest& request, std::string& path) {
    UI::FileRequest qt = QtRequest(request);
    const bool chosen = m_ui.AskSaveFile(qt, path);
    request.filterIndex = qt.filterIndex;
    return chosen;
}

// A dialog opened from within another must belong to that one; owned by the main window, it could
// end up behind the modal dialog that is still waiting.
QWidget* LQtMainView::DialogOwner() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : m_window.get();
}

// Runs the dialog that fits the type held in the variant and writes the results back into the same
// object. In the branches written out here, a cancelled dialog returns false and leaves the values
// as they were. The branches are chosen at compile time, and only the one that fits is compiled
// for a type.
bool LQtMainView::RunDialog(LDialogValues& values) {
    QWidget* owner = DialogOwner();
    return std::visit(
        [owner](auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, LNewFileValues>) {
                LNewFileDlg dialog(owner, v.sampleRate, v.channels, v.setDefaults);
                if (dialog.exec() != QDialog::Accepted)
                    return false;
                v.sampleRate = dialog.SampleRate();
                v.channels = static_cast<uint8_t>(dialog.Channels());
                return true;
            } else if constexpr (std::is_same_v<T, LInsertSilenceValues>) {
                // The same dialog class serves silence and repeats; the kind tells it which number
                // it asks for.
                LNumberDlg dialog(owner, LNumberDlg::Kind::kInsertSilence, v.milliseconds);
                if (dialog.exec() != QDialog::Accepted)
                    return false;
                v.milliseconds = dialog.Value();
                return true;
            } else if constexpr (std::is_same_v<T, LRepeatLoopValues>) {
                LNumberDlg dialog(owner, LNumberDlg::Kind::kRepeatLoop, v.count);
                if (dialog.exec() != QDialog::Accepted)
                    return false;
                v.count = dialog.Value();
                return true;
            } else if constexpr (std::is_same_v<T, LConvertSampleRateValues>) {
                LConvertSampleRateDlg dialog(owner, v.sampleRate);
                if (dialog.exec() != QDialog::Accepted)
                    return false;
                v.sampleRate = dialog.SampleRate();
                return true;
            } else if constexpr (std::is_same_v<T, LSelectRegionValues>) {
                // The preview plays the typed range of the document's copy on its own player,
                // which outlives the dialog.
                LPreviewSoundPlayer player;
                // Only a reference to the values' audio, which stays valid because the dialog runs
                // to its end inside this branch.
                const LCutListAudio& document = v.document;
                // Makes a source for the typed range. Both ends are limited to the document: with
                // 1000 frames, a range from -5 to 1200 becomes 0 to 1000.
                const auto openRange = [&document](int32_t start, int32_t end) {
                    const int32_t length = document.GetEndSample();
                    LCutListAudio range;
                    document.EfCopy(std::clamp(start, 0, length), std::clamp(end, 0, length),
                                    range);
                    return range.OpenSource();
                };
                LSelectRegionDlg dialog(owner, v.sampleRate, FramesOf(v.start, v.sampleRate),
                                        FramesOf(v.end, v.sampleRate), &player, openRange);
                // The dialog started from frames; setting the texts afterwards shows the times as
                // the caller wrote them.
                dialog.SetTexts(QString::fromStdString(v.start), QString::fromStdString(v.end));
                if (dialog.exec() != QDialog::Accepted)
                    return false;
                // The results go back as text, and turning them into frames is left to the caller.
                v.start = dialog.StartText().toStdString();
                v.end = dialog.EndText().toStdString();
                return true;
            } else if constexpr (requires { RunEffectDialog(owner, v); }) {
                // This branch takes the types for which a RunEffectDialog overload exists, so a
                // new effect needs only its overload and no line here.
                return RunEffectDialog(owner, v);
            } else if constexpr (std::is_same_v<T, LTextEditValues> ||
                                 std::is_same_v<T, LAudioTagValues> ||
                                 std::is_same_v<T, LSelectToBookmarkValues> ||
                                 std::is_same_v<T, LExportRegionsValues> ||
                                 std::is_same_v<T, LAssembleRegionsValues>) {
                // These types are named one by one and share the overloads of RunMarkDialog.
                return RunMarkDialog(owner, v);
            } else if constexpr (requires { RunPluginDialog(owner, v); }) {
                return RunPluginDialog(owner, v);
            } else if constexpr (std::is_same_v<T, LSettingsValues> ||
                                 std::is_same_v<T, LSelectKeysMacroValues> ||
                                 std::is_same_v<T, LAddKeysCommandValues>) {
                return RunSettingsDialog(owner, v);
            } else if constexpr (std::is_same_v<T, LSendFileValues> ||
                                 std::is_same_v<T, LPasswordValues> ||
                                 std::is_same_v<T, LTTSInputValues>) {
                return RunSendDialog(owner, v);
            } else {
                // The rest ends here: a type that no earlier branch takes must be accepted by
                // RunFormatDialog, or the code does not compile.
                return RunFormatDialog(owner, v);
            }
        },
        values);
}

// Uses the same owner as RunDialog, so a key can also be asked for from within an open settings
// dialog.
std::optional<uint32_t> LQtMainView::AskKey() {
    return RunKeyChangeDialog(DialogOwner());
}

std::unique_ptr<LProgressDialog> LQtMainView::CreateProgress(std::string title) {
    return std::make_unique<LQtProgressDialog>(std::move(title));
}

int LQtMainView::RunRecordDialog(LRecordTarget& target) {
    int result = 0;
    {
        // The inner block destroys the dialog before the volume is set again, so nothing the
        // dialog does at its end can override it.
        LRecordDlg dialog(m_window.get(), target);
        result = dialog.exec();
    }
    // The dialog set the output volume of its playback device its own way: the main window's
    // volume holds again.
    m_controller->AdjustPlayVolume(m_window->Volume()->Value());
    return result;
}

} // namespace sonetto
