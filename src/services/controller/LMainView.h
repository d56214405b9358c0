#pragma once
// What the application controller (MainDialog) asks of the main window. The Qt main window
// implements it; tests use a recording fake. Every method has a do-nothing default, so a view
// implements only what it shows.
//
// The window renders from the controller's queries: after Refresh it reads the time displays
// (MainDialog::GetDisplayTexts), the sample-rate part of the status bar
// (GetSampleRateStatusText), the caption (GetCaption), the enabled, checked and text state of
// every menu item and toolbar button (IsCommandEnabled, IsCommandChecked, GetMenuText) and the
// recent-file items (GetRecentMenuItems). It owns one child window per open document; the
// controller tells it when to make, show, activate and remove them.

#include <cstdint>
#include <string_view>

#include "process/LProgressDialog.h"

namespace sonetto {

class LCutListAudio;
class LSEFile;
class LTFFTData;
struct LSoundLevels;
struct LSpectrumLevels;
struct LTFFTViewState;

// What a refresh covers (bit flags).
enum LRefresh : unsigned {
    kRefreshDisplays = 1u << 0, // selection, cursor and length texts; the status bar's rate part
    kRefreshMenus = 1u << 1,    // enabled, checked and text state of menu items and buttons
    kRefreshRecent = 1u << 2,   // the recent-file items of the File menu
    kRefreshCaption = 1u << 3,  // the main window's caption
    kRefreshAll = 0xFu,
};

// How the Window menu arranges the file windows.
enum class LArrange { Cascade, TileHorizontal, TileVertical, ArrangeIcons };

class LMainView {
public:
    virtual ~LMainView() = default;

    virtual void Refresh(unsigned what) { (void)what; }
    // Status bar part 0: a standing message (such as "No sound device: playback is off"). It stays
    // until replaced; the highlighted menu item's description shows over it for a while, and the
    // information lines are not cycled meanwhile. An empty text removes it.
    virtual void SetStatusText(std::string_view text) { (void)text; }

    // Makes the child window of a new document; its caption is the document's display name.
    virtual void CreateFileWindow(LSEFile& file) { (void)file; }
    // Removes it; the document is destroyed right after.
    virtual void DestroyFileWindow(LSEFile& file) { (void)file; }
    // Brings it to the front as the active window.
    virtual void ActivateFileWindow(LSEFile& file) { (void)file; }
    // The document changed: its caption, both wave views (view range, selection, cursor) and the
    // marker strip are drawn again from it.
    virtual void RefreshFileWindow(LSEFile& file) { (void)file; }

    virtual void ArrangeFileWindows(LArrange how) { (void)how; }
    // A view command of the file window (zoom 5001 ... 5005, display mode 5007 / 5008) on the
    // document's window; the window changes the document's view and display options.
    virtual void FileWindowCommand(LSEFile& file, int command) {
        (void)file;
        (void)command;
    }
    // Help > Help Contents: the manual in the desktop's browser.
    virtual void ShowHelpContents() {}
    // Help > About Sonetto: the "LAbout" dialog.
    virtual void ShowAbout() {}

    // The bookmark list window ("Go To Bookmark") and the region list window ("Region List"):
    // opened or closed, and filled again from the controller's lists (GetBookmarks, GetRegions)
    // after a change. Each reports its selected rows, renames, reordering and its closing back.
    virtual void ShowBookmarkList(bool open) { (void)open; }
    virtual void RefreshBookmarkList() {}
    virtual void ShowRegionList(bool open) { (void)open; }
    virtual void RefreshRegionList() {}
    // The region list's own player: plays `audio`, or stops when it is playing.
    virtual void ToggleRegionListPlayer(const LCutListAudio& audio) { (void)audio; }

    // Exit was confirmed: the main window closes.
    virtual void CloseMainWindow() {}

    // The transport: while the player plays, the Play button shows "PlayActiveBitmap" and the
    // Stop button "StopActiveBitmap"; once it has stopped, "PlayBitmap" and "StopBitmap" (Stop at
    // rest, not pressed).
    virtual void ShowPlayerActive(bool playing) { (void)playing; }
    // The level meter shows these levels (one channel at -127 when nothing plays).
    virtual void ShowLevels(const LSoundLevels& levels) { (void)levels; }
    // The volume control (control 102) shows this playback volume in dB.
    virtual void ShowPlayVolume(int decibels) { (void)decibels; }

    // The analysis views, at most one of each, child windows beside the file windows. The
    // spectrum view ("Frequency Analysis") shows these levels; it is made when it is not open.
    virtual void ShowSpectrumView(const LSpectrumLevels& levels) { (void)levels; }
    // Closes it; the view does not report this closing (MainDialog::EvFFTDlgClosed).
    virtual void CloseSpectrumView() {}
    // Calls MainDialog::EvSpectrumRefreshDue once, `milliseconds` from now: refreshes that follow
    // the playing cursor wait for it.
    virtual void ScheduleSpectrumRefresh(int milliseconds) { (void)milliseconds; }
    // Makes the temporal view ("Temporal Frequency Analysis") of the controller's data and view
    // state, which stay where they are until the view is closed.
    virtual void OpenTemporalView(const LTFFTData& data, const LTFFTViewState& state) {
        (void)data;
        (void)state;
    }
    // The data or the view state changed: the temporal view shows them again.
    virtual void RefreshTemporalView() {}
    virtual void ActivateTemporalView() {}
    // The position line moves to this frame of the analysed document.
    virtual void SetTemporalPosition(int32_t frame) { (void)frame; }
    // Closes it without its report (MainDialog::EvTFFTDlgClosed).
    virtual void CloseTemporalView() {}

    // The window disabled while an operation runs in a progress window; none by default.
    virtual LProgressOwner* GetProgressOwner() { return nullptr; }
};

} // namespace sonetto
