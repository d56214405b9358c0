#pragma once
// The editor's screen: the main window and its file windows as the view of the application
// controller. It implements the controller's three seams (the main view, the user interface and
// the desktop clipboard) with the Qt windows, dialogs and clipboard, and hands every command,
// key, control notice, mouse selection and dropped file of the windows to the controller. Its
// transport (LTransport) plays the active document and shows the player's state, levels and
// volume on the main window's controls.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controller/LClipboardExchange.h"
#include "controller/LMainView.h"
#include "controller/LUserInterface.h"
#include "shell/LDesktopAssociations.h"
#include "windows/LQtClipboard.h"
#include "windows/LQtProgressDialog.h"
#include "windows/LQtUserInterface.h"

class QMdiSubWindow;

namespace sonetto {

class BookMarkDlg;
class LMainWindow;
class RegionDlg;
class LSEFFTDlg;
class LSEFileWindow;
class LSETFFTDlg;
class LTransport;
class MainDialog;

class LQtMainView final : public LMainView, public LUserInterface, public LClipboardExchange {
public:
    LQtMainView();
    ~LQtMainView() override;
    LQtMainView(const LQtMainView&) = delete;
    LQtMainView& operator=(const LQtMainView&) = delete;

    LMainWindow& Window() const { return *m_window; }
    MainDialog& Controller() const { return *m_controller; }
    // The window of a document; nullptr when it has none.
    LSEFileWindow* FileWindow(const LSEFile& file) const;

    // The command line of this start (arguments[0] is the program): opens its files; returns
    // whether the splash window is wanted.
    bool RunArguments(const std::vector<std::string>& arguments);
    // A hand-over from a later start (1044 open a file, 1045 a batch file).
    void HandOver(uint32_t message, const std::string& path);

    // LMainView
    void Refresh(unsigned what) override;
    void SetStatusText(std::string_view text) override;
    void CreateFileWindow(LSEFile& file) override;
    void DestroyFileWindow(LSEFile& file) override;
    void ActivateFileWindow(LSEFile& file) override;
    void RefreshFileWindow(LSEFile& file) override;
    void ArrangeFileWindows(LArrange how) override;
    void FileWindowCommand(LSEFile& file, int command) override;
    void ShowHelpContents() override;
    void ShowAbout() override;
    void ShowBookmarkList(bool open) override;
    void RefreshBookmarkList() override;
    void ShowRegionList(bool open) override;
    void RefreshRegionList() override;
    void ToggleRegionListPlayer(const LCutListAudio& audio) override;
    void CloseMainWindow() override;
    void ShowPlayerActive(bool playing) override;
    void ShowLevels(const LSoundLevels& levels) override;
    void ShowPlayVolume(int decibels) override;
    void ShowSpectrumView(const LSpectrumLevels& levels) override;
    void CloseSpectrumView() override;
    void ScheduleSpectrumRefresh(int milliseconds) override;
    void OpenTemporalView(const LTFFTData& data, const LTFFTViewState& state) override;
    void RefreshTemporalView() override;
    void ActivateTemporalView() override;
    void SetTemporalPosition(int32_t frame) override;
    void CloseTemporalView() override;
    LProgressOwner* GetProgressOwner() override { return &m_progressOwner; }

    // The analysis views while they are open; nullptr otherwise.
    LSEFFTDlg* SpectrumView() const { return m_spectrum; }
    LSETFFTDlg* TemporalView() const { return m_temporal; }

    // LUserInterface
    LAnswer ShowMessage(std::string_view text, std::string_view caption, LMessageIcon icon,
                        LMessageButtons buttons) override;
    bool AskOpenFiles(LFileDialogRequest& request, std::vector<std::string>& paths) override;
    bool AskSaveFile(LFileDialogRequest& request, std::string& path) override;
    bool RunDialog(LDialogValues& values) override;
    std::unique_ptr<LProgressDialog> CreateProgress(std::string title) override;
    int RunRecordDialog(LRecordTarget& target) override;
    std::optional<uint32_t> AskKey() override;

    // LClipboardExchange
    void AnnounceWave() override { m_clipboard.AnnounceWave(); }
    bool GetWave(std::vector<uint8_t>& bytes) override { return m_clipboard.GetWave(bytes); }

private:
    LSEFile* FileOf(QMdiSubWindow* window) const;
    // The owner of a dialog: the dialog open now when there is one (the options sheet opens
    // dialogs of its own), else the main window.
    QWidget* DialogOwner() const;
    void Connect(LSEFileWindow& window, LSEFile& file);
    // Play checked while playing, Scrub while cued; Stop active while the player is open.
    void ShowTransportState();
    // A new child window of the document area for an analysis view, at the default place and size.
    QMdiSubWindow* AddAnalysisWindow(QWidget* view);

    std::unique_ptr<LMainWindow> m_window;
    LQtUserInterface m_ui;
    LQtProgressOwner m_progressOwner;
    LQtClipboard m_clipboard;
    // The options dialog's file types, on the desktop's files; made before the controller that
    // uses it.
    LDesktopFileAssociations m_associations;
    std::unique_ptr<MainDialog> m_controller;
    // Made after the controller and gone before it: it installs itself as the controller's player.
    std::unique_ptr<LTransport> m_transport;
    std::map<const LSEFile*, QMdiSubWindow*> m_windows;
    std::unique_ptr<BookMarkDlg> m_bookmarkList;
    std::unique_ptr<RegionDlg> m_regionList;
    // The analysis views; set to nullptr before the controller closes one, so that only a
    // closing by the user is reported.
    LSEFFTDlg* m_spectrum = nullptr;
    LSETFFTDlg* m_temporal = nullptr;
    bool m_closing = false;
    bool m_activating = false;
};

} // namespace sonetto
