#pragma once
// The application controller. It owns the open documents and the active one, the internal
// clipboard, the recent-file list and the untitled numbering, dispatches every command of the
// command table (LCommandTable.h) and every key of the key table (LKeyTable.h), and holds the
// Cm... handlers of the features built so far. It has no widget: it talks to the screen only
// through LMainView (refreshes, child windows) and LUserInterface (message boxes, file dialogs,
// named dialogs, progress windows), and to the system clipboard through LClipboardExchange, so
// every command runs headless in a test.
//
// The handlers live in files per feature: MainDialog.cpp (documents: new, open, close, exit),
// MainDialogLifecycle.cpp (the edit lifecycle and undo), MainDialogEdit.cpp (the edit
// commands), MainDialogClipboard.cpp (cut, copy, paste, the system clipboard),
// MainDialogRecent.cpp (recent files), MainDialogSave.cpp (save and save as),
// MainDialogInput.cpp (command, key and control dispatch, window events), MainDialogMenus.cpp
// (the queries the window renders), MainDialogRecord.cpp (recording), MainDialogEffects.cpp (the
// Effects menu), MainDialogMarks.cpp, MainDialogTags.cpp and MainDialogProject.cpp (bookmarks,
// regions, tags and projects), MainDialogSettings.cpp (the options sheet and the user's key
// macros), MainDialogAnalysis.cpp (the spectrum and temporal analysis views), MainDialogSend.cpp
// (sending the file) and MainDialogSpeech.cpp (text to speech). The transport commands go to the
// player control, which LTransport.h provides.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/LSettings.h"
#include "controller/LClipboardExchange.h"
#include "controller/LMainView.h"
#include "controller/LPlayerControl.h"
#include "controller/LUserInterface.h"
#include "document/LSEFile.h"
#include "process/LProcess.h"
#include "projects/LKeysFile.h"
#include "projects/LMarks.h"

namespace sonetto {

struct LAnalysisViews;
class LFileAssociations;
struct LEffect;
struct LEfRange;

// The texts of the main window's time displays (empty with no document), all in the
// milliseconds form ("0:01:30.250").
struct LDisplayTexts {
    std::string selectionStart;  // control 106
    std::string selectionEnd;    // control 107
    std::string selectionLength; // control 108
    std::string cursor;          // control 109
    std::string fileLength;      // control 130
};

// One recent-file item of the File menu, newest first.
struct LRecentMenuItem {
    int id;            // 1050 + position
    std::string label; // "&1. name\tfolder", a long folder shortened
    int slot;          // 1 ... 11 in the settings section "Recent"
    std::string path;
};

class MainDialog {
public:
    MainDialog(LMainView& view, LUserInterface& ui, LClipboardExchange& clipboard);
    ~MainDialog();
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // The transport's player; nullptr restores the one that does nothing.
    void SetPlayerControl(LPlayerControl* player);

    // --- documents ---
    const std::vector<std::unique_ptr<LSEFile>>& GetFiles() const { return m_files; }
    LSEFile* GetActiveFile() const { return m_active; }
    LCutListAudio& GetClipboard() { return m_clipboard; }
    const LCutListAudio& GetClipboard() const { return m_clipboard; }

    // Opens a file: an open document with this path becomes the active one; otherwise the file
    // is loaded into a new document (AddFileToList). True when the file is open afterwards.
    // `askOnce` lets open-error messages show while it is set; showing one clears it.
    bool LoadFile(const std::string& path, bool& askOnce);
    // A new document: loaded from `path`, or empty ("Untitled %d") with an empty path.
    bool AddFileToList(const std::string& path, bool& askOnce);
    // The untitled number of a new document: the smallest from 1 not used by another untitled
    // document, 1 again when 1 ... 19 are all taken.
    int GetUntitledIdx() const;

    // --- the edit lifecycle ---
    void StartModifyCurrentFile(std::string_view name);
    void EndModifyCurrentFile(int32_t position, int32_t preRoll);
    void UpdateUndoMenuItem();
    void DirtyApply();
    // Asks whether to save a changed document; false when the user chose Cancel or chose Yes and
    // the save failed (the caller then keeps the document open).
    bool SaveChanges(LSEFile& file);

    // --- commands (the table's handlers) ---
    void CmNew();
    void CmOpen();
    void CmClose();
    void CmCloseAll();
    void CmExit();
    void CmSave(bool showOptions);
    void CmSaveAs();
    // File > Send...: the current file, as saved, by e-mail (SMTP or the desktop's mail program)
    // or FTP (MainDialogSend.cpp).
    void CmSend();
    // Tool > Text To Speech: typed text spoken into the active document at the cursor, over the
    // selection, as one undo step (MainDialogSpeech.cpp).
    void CmTextToSpeech();
    void CmUndo();
    // Puts back what the last undo took away ("Redo %s"); a new change clears what can be redone.
    void CmRedo();
    void CmCut();
    void CmCopy();
    void CmPaste(bool fromSystemClipboard);
    void CmClear();
    void CmSelectAll();
    void CmSelectToStart();
    void CmSelectToEnd();
    void CmSelectRegion();
    void CmRepeatLoop();
    void CmTrim();
    void CmTrimStart();
    void CmTrimEnd();
    void CmAutoTrim();
    void CmSplit();
    void CmEditSilence();
    void CmInsertSilence(int where); // 0 start, 1 cursor, 2 end
    void CmInsertFile(int where);
    void CmCopyToNew();
    void CmMarkStartHard();
    void CmMarkEndHard();
    void CmSelectMark();
    void CmConvertSampleRate();
    void CmConvertChannel(int channels);
    void ArrangeFileWindows(LArrange how) { m_view.ArrangeFileWindows(how); }
    // The zoom and display commands act on the active file window; the menu checks follow.
    void CmFileWindowCommand(int command);
    void CmHelp() { m_view.ShowHelpContents(); }
    // The transport (LTransport.h, through the player control).
    void CmPlay(bool keepPosition);
    void CmPlaySpeed(int index);
    void CmPlaySpeedNormal() { CmPlaySpeed(1); }
    void CmPlayRepeat() { CmPlaySpeed(8); }
    void CmStop() { m_player->Stop(); }
    void CmStart() { m_player->GoToStart(); }
    void CmEnd() { m_player->GoToEnd(); }
    void CmBack() { m_player->Rewind(); }
    void CmFwd() { m_player->FastForward(); }
    void CmBackFwdStop() { m_player->StopWinding(); }
    void CmScrub() { m_player->Scrub(); }
    // Sets the output device's volume and shows it in the volume control. The control's own
    // changes come here too; neither writes a setting.
    void AdjustPlayVolume(int decibels) { m_player->AdjustVolume(decibels); }
    // Records into the active document (a new one when none is open) through the record dialog,
    // over the selection or at the cursor, as one undo step "Record".
    void CmRecord();
    void CmHelpAbout() { m_view.ShowAbout(); }
    // The Effects menu: each works on the selection (the whole file when nothing is selected) as
    // one undo step, and plays the result from half a second before it when
    // "AutoPlaybackAfterEffects" is set.
    void CmAmplify();
    void CmNormalize();
    void CmFadeIn();
    void CmFadeOut();
    void CmFadeOutAndTrim();
    void CmEnvelope();
    void CmStereoPan();
    void CmReverse();
    void CmDCOffsetCorrection();
    // The plug-in effects (MainDialogPlugins.cpp): the plug-in chosen in its dialog runs over a
    // copy of the selection; only a complete pass records the undo point and replaces the
    // selection.
    void CmVSTPlugin();
    void CmLV2Effects();
    // A recent-file item (1050 ... 1060): stops the player and opens the slot's file.
    void OpenRecentFile(int id);

    // --- bookmarks and regions (MainDialogMarks.cpp) ---
    const std::vector<LBookmark>& GetBookmarks() const { return m_bookmarks; }
    const std::vector<LRegion>& GetRegions() const { return m_regions; }
    // A file window's own lists, for its marker strip: the positions (ms) of its bookmarks and
    // its regions, in list order.
    std::vector<int32_t> GetFileBookmarks(const LSEFile& file) const;
    std::vector<const LRegion*> GetFileRegions(const LSEFile& file) const;
    void CmSetBookMark();
    void CmSetRegion();
    void CmOpenBookMark();
    void CmOpenRegionLibrary();
    void CmAssembleRegions();
    void CmSaveSelectRegionAs();
    // The list windows' menus: 0 go to, 1 select to, 2 delete, 3 delete all; and 0 play or stop,
    // 1 select, 2 delete, 3 delete all, 4 save, 5 copy to new, 6 export to a folder.
    void HandleBookMarkCommand(int command);
    void HandleRegionCommand(int command);
    // Goes to the bookmark / selects the region of the main list at `index` (an index out of
    // range does nothing). An entry whose document is not open does nothing, except a region
    // whose file exists: that file is opened.
    void EvGoToBookMark(size_t index);
    void EvSelectRegion(size_t index);
    // A click on bookmark `number` (from 1) of a file window's marker strip.
    void EvBookmarkMarkerClicked(const LSEFile& file, int number);
    // The list windows: open state, the rows selected in them, renames and the regions' order.
    bool IsBookmarkListOpen() const { return m_bookmarkListOpen; }
    bool IsRegionListOpen() const { return m_regionListOpen; }
    void EvBookmarkListClosed();
    void EvRegionListClosed();
    void SetBookmarkListSelection(std::vector<size_t> rows);
    void SetRegionListSelection(std::vector<size_t> rows);
    void RenameBookMark(size_t index, const std::string& name);
    void RenameRegion(size_t index, const std::string& name);
    // Moves the region at `from` to the row `to` (the list window's drag).
    void MoveRegion(size_t from, size_t to);

    // --- tags (MainDialogTags.cpp) ---
    // The current file's tags in the "Edit Audio Tags" dialog, written into the file on OK.
    void CmEditTags();

    // --- projects and bookmark list files (MainDialogProject.cpp) ---
    const std::string& GetProjectPath() const { return m_projectPath; }
    void CmOpenProject();
    void CmSaveProject();
    void CmSaveProjectAs();
    void CmCloseProject();
    // Runs the save / load in a progress window ("Saving Project", "Loading Project"). Loading
    // the open project again does nothing; loading another asks to close the current one first.
    bool SaveProject(const std::string& path);
    bool LoadProject(const std::string& path);
    // "Save changes to current project?" and, unless cancelled, closing everything. Documents
    // with unsaved changes are asked about first unless `documentsAsked` (the exit's check has).
    bool SaveChangesToProject(bool documentsAsked = false);
    // The active document's bookmark list file, written after a save and read after an open.
    void SaveBookMarkList(const LSEFile& file);
    void LoadBookMarkList(LSEFile& file);
    // --- the options sheet and the key macros (MainDialogSettings.cpp) ---
    // File > Settings...: the sheet of LSettingsSheet.h. When its OK changed the working folder,
    // the program ends after the ordinary close checks; when one of them is cancelled it keeps
    // running with the folder it started with, and the new one is used at the next start.
    void CmSetting();
    // The file associations the General page works with; nullptr (the default) shows them
    // disabled.
    void SetFileAssociations(LFileAssociations* associations) { m_associations = associations; }
    // Reads the macros of "keys.dat" into the key list, once at start-up: a missing or damaged
    // file leaves no macros, without a message (the Keys page reports a damaged one).
    void LoadMacroKeys();
    const LSEMacroKeysList& GetMacroKeys() const { return m_macroKeys; }
    // Runs the first macro of the key code, each command completing (with any dialog it opens)
    // before the next; true when the key is a macro's (it is consumed then, also by a macro
    // without commands). The walk goes over a copy of the macro's ids, so a command that changes
    // the list cannot change what runs; ids outside the macro command table are skipped, a macro
    // key pressed while a macro runs starts nothing, and the walk ends when a command closes the
    // window.
    bool ProcessMacroKeyDown(uint32_t keyCode);
    // True when a macro is bound to the key code. A key-up whose bare virtual key is one is
    // consumed, so releases are consumed only for macros on keys without Ctrl, Alt and Shift.
    bool IsMacroKey(uint32_t keyCode) const;

    // --- the analysis views (LAnalysisViews.h) ---
    // The spectrum of the active document's 4096 frames from its cursor: with `show` it opens the
    // spectrum view or refreshes it, without it only an open view is refreshed (and while the
    // player plays, only at the next EvSpectrumRefreshDue).
    void CmFrequencyAnalyze(bool show);
    // The temporal view of the selection (the whole document when nothing is selected), computed
    // under a progress window; an open view is recomputed in place, keeping its zoom, brightness
    // and grid.
    void CmTFFTAnalyze();
    // The main view's tick for a spectrum refresh that waited.
    void EvSpectrumRefreshDue();
    // The views report that they closed.
    void EvFFTDlgClosed();
    void EvTFFTDlgClosed();
    // The temporal view's controls: zoom to 0 - 4000 Hz (on) or the full range, brightness slider
    // position (0 ... 100), grid.
    void EvTFFTZoom(bool on);
    void EvTFFTBrightness(int position);
    void EvTFFTGrid(bool on);
    // Reselect: the analysed document's selection becomes the analysed range (within its length)
    // and that document the active one.
    void EvTFFTReselect();
    // A click in the temporal graph chose this frame of the analysed document: it becomes the
    // active one and the cursor goes there.
    void EvTFFTUpdated(int32_t frame);
    // A document's cursor was placed: the spectrum follows the active document, the temporal
    // position line its own one.
    void RefreshAnalysisViews(const LSEFile& file);
    bool IsSpectrumViewOpen() const;
    const LSpectrumLevels& GetSpectrumLevels() const;
    // The temporal view's document, data and view state; nullptr while it is closed.
    LSEFile* GetTemporalFile() const;
    const LTFFTData& GetTemporalData() const;
    const LTFFTViewState& GetTemporalState() const;

    // The internal clipboard as the bytes of a WAV file, when another program asks for the data
    // announced by Copy; empty when it cannot be made.
    std::vector<uint8_t> RenderToWindowClipboard();
    // Loads the system clipboard's wave data into `target` (left empty when there is none).
    void RenderFromWindowClipboard(LCutListAudio& target);

    // --- dispatch ---
    // Runs the command's handler; nothing for an unknown id or one not built yet.
    void ExecuteCommand(int id);
    // A key-down (code with modifier bits) that is not a repeat; true when it was handled.
    bool OnKeyDown(uint32_t keyCode, bool repeat);
    // A key-up (bare virtual-key code); true when it was handled.
    bool OnKeyUp(uint32_t virtualKey);
    // A notification of one of the main window's own controls.
    void OnControl(int control, int notification);
    // A menu item is highlighted: its description goes to the status bar.

    // --- events from the file windows and the system ---
    // A wave view's selection is final (mouse released).
    void EvSelectionFinal(LSEFile& file, int32_t selectionStart, int32_t selectionEnd,
                          int32_t cursor);
    // A wave view's selection is being dragged.
    void EvSelectionChanging(LSEFile& file, int32_t selectionStart, int32_t selectionEnd);
    // A selection marker was dragged: the selection becomes the two frames, ordered.
    void EvSelectionMarkerMoved(LSEFile& file, int32_t a, int32_t b);
    // A file window was activated.
    void EvFileWindowActivated(LSEFile& file);
    // A file window's scroll bar moved to `frame`: the cursor and the player go there.
    void EvFileWindowScrolled(LSEFile& file, int32_t frame);
    // The main wave view's drag-scan notices (control 104): 4 / 6 the pointer is held beyond its
    // right / left edge, so the cursor goes to that end of the selection, the other end becomes
    // the anchor of the keyboard selection, and fast forward / rewind scanning starts (the
    // selection stretches with the cursor); 5 / 7 the pointer is back, and the scan and the
    // selection mode end.
    void EvDragScan(int code);
    // A file window's display options (vertical zoom, display mode) changed: the menu checks
    // follow.
    void EvDisplayOptionsChanged() { m_view.Refresh(kRefreshMenus); }
    // A file window asks to close; false when the user refused.
    bool EvFileWindowClose(LSEFile& file);
    // This start's command line (arguments[0] is the program): opens its audio files in order
    // (projects and the batch converter are not built yet). True when the splash window should
    // show: only when no file was opened, which it would cover.
    bool EvRunArguments(const std::vector<std::string>& arguments);
    // Files arriving by a drop or from a second start: each is opened as from the recent list.
    void OpenFilesFromOutside(const std::vector<std::string>& paths);
    // The window's close request: the save-changes prompts; true when the window may close.
    bool CanClose();
    // Moves the cursor (player positions, keys); with the keyboard selection mode on, the
    // selection follows from the anchor. The view follows a cursor that leaves it.
    void SetCursorPosition(int32_t frame);

    // --- what the window renders ---
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    // The item's text with its key after a tab ("Undo Cut\tCtrl+Z").
    std::string GetMenuText(int id) const;
    std::vector<LRecentMenuItem> GetRecentMenuItems() const;
    LDisplayTexts GetDisplayTexts() const;
    // "Sonetto", or "Sonetto - %s" with a project open.
    std::string GetCaption() const;
    // Status bar part 1: "Sample Rate: %d   %s" ("Mono" or "Stereo"), empty with no document.
    std::string GetSampleRateStatusText() const;
    bool IsSelectionMode() const { return m_selectionMode; }

    // --- the player seam ---
    void PlayerStop();
    // Plays the active document from its cursor, as the playback after an edit or an open does
    // (LPlayerControl::PlayAutomatically).
    void PlayerPlay();
    bool IsPlayerOpen() const;
    bool IsPlayerCued() const { return m_player->IsCued(); }

    // Adds a closed file to the recent list (settings section "Recent").
    void AddRecentFile(const std::string& path);

private:
    // Loads `path` into `target` under a progress window titled `title`; 0, 1 or 2.
    LProcessResult LoadAudioInto(LCutListAudio& target, const std::string& path, bool& askOnce,
                                 const std::string& title);
    // A new document with its window, appended to the list.
    LSEFile& AddNewDocument(std::unique_ptr<LSEFile> file);
    // The bookmarks changed: the file windows' strips and the list window show them again.
    void BookmarksChanged();
    void RegionsChanged();
    // The open document an entry belongs to; nullptr when none is open.
    LSEFile* BookmarkDocument(const LBookmark& bookmark) const;
    LSEFile* RegionDocument(const LRegion& region) const;
    // A save dialog asking "replace it?" (Yes goes on, No shows the dialog again, Cancel ends)
    // for an existing file; false on Cancel.
    bool AskSavePath(LFileDialogRequest& request, std::string& path, std::string_view question,
                     const LSettingText& folder);
    // Writes a region's audio to a file chosen in its save dialog.
    void SaveRegionAs(const LRegion& region);
    void ExportRegions();
    // Save Project As; true when the project was saved under the chosen name.
    bool SaveProjectAs();
    // Removes everything (documents, bookmarks, regions, the project path).
    void CloseEverything();
    void MakeActive(LSEFile* file);
    void DestroyDocument(LSEFile& file);
    // Refreshes the active document's window and the main window's displays and menus.
    void RefreshActive();
    // Refuses (with a message) an edit that would make the active document too big.
    bool RefuseGrowth(LGrowth growth);
    // Saves a document under its path, or through Save As without one; true when saved.
    bool SaveDocument(LSEFile& file, bool showOptions);
    bool SaveDocumentAs(LSEFile& file);
    // Writes audio to a file through the save process of its extension, under a progress window
    // titled `title`; 0, 1 or 2.
    LProcessResult WriteDocument(const LCutListAudio& audio, const std::string& path,
                                 bool showOptions, const std::string& title);
    // The lifecycle of a change that shows the whole document afterwards with the cursor at 0
    // (the trims).
    void ChangeWholeFile(std::string_view name, const std::function<void(LSEFile&)>& change);
    // Restores the active document's newest undo entry after a change that did not complete (so
    // there is nothing to redo), and refreshes what shows it.
    void RestoreLastChange();
    // Refreshes the Undo and Redo items, Save and the views after an undo or redo.
    void ShowRestoredState();
    // The active document with its selection limited to it, when the selection is not empty
    // (Cut and Copy).
    LSEFile* ClampedSelectionFile();
    // Pastes a loaded clip over [start, end) of the active document as one undo step, under a
    // progress window titled `title`, refusing a document that would grow too long; the cursor
    // goes to `cursor` afterwards. False when nothing was pasted.
    bool PasteClip(int32_t start, int32_t end, const LCutListAudio& clip, std::string_view undoName,
                   const std::string& title, int32_t cursor);
    // A new untitled, changed document holding `audio`, made the active one (Split, Copy To New).
    void AddDocumentWith(LCutListAudio audio);
    // The one-second pre-roll of the active document.
    int32_t OneSecond() const;
    // The start of every effect command: the active document with the player stopped and the
    // whole file selected when nothing is; nullptr without a document (or, for an effect that
    // needs two channels, after telling so for a mono one).
    LSEFile* EffectDocument(const LEffect& effect);
    // The rest of it: the undo point, the pass over the selection under the effect's progress
    // window, and on success the completion at the selection start with half a second of
    // pre-roll. A cancelled or failed pass leaves the document as it was (with the undo entry).
    void RunEffect(const LEffect& effect, LSEFile& file,
                   const std::function<LProcessResult(LProgressDialog&, const LEfRange&)>& pass);
    // The whole command of an effect without a dialog.
    void RunEffect(int command,
                   const std::function<LProcessResult(LProgressDialog&, const LEfRange&)>& pass);
    // The rest of a plug-in command once its plug-in is chosen: the pass over a copy of the
    // selection, then the undo point and the paste over the selection.
    template <class Record>
    void RunPluginEffect(const LEffect& effect, LSEFile& file, Record record);
    // The main window is to close: every check has been passed.
    void CloseMainWindow();

    // Closes an analysis view and forgets it (the temporal one stores its settings).
    void CloseSpectrumView();
    void CloseTemporalView();
    void ForgetTemporalView();

    LMainView& m_view;
    LUserInterface& m_ui;
    LClipboardExchange& m_clipboardExchange;
    LPlayerControl m_noPlayer;
    LPlayerControl* m_player = &m_noPlayer;

    std::vector<std::unique_ptr<LSEFile>> m_files;
    LSEFile* m_active = nullptr;
    LCutListAudio m_clipboard; // starts empty, 44100 Hz, one channel
    std::string m_projectPath;
    std::vector<LBookmark> m_bookmarks;
    std::vector<LRegion> m_regions;
    bool m_bookmarkListOpen = false;
    bool m_regionListOpen = false;
    std::vector<size_t> m_bookmarkSelection;
    std::vector<size_t> m_regionSelection;

    // The user's key macros, in the order they were added.
    LSEMacroKeysList m_macroKeys;
    bool m_macroRunning = false;
    bool m_closing = false;
    LFileAssociations* m_associations = nullptr;

    std::unique_ptr<LAnalysisViews> m_analysis;
    // The text last spoken, offered again while the program runs.
    std::string m_speechText;

    // Keyboard selection.
    bool m_shiftDown = false;
    bool m_selectionMode = false;
    int32_t m_anchor = 0;
};

} // namespace sonetto
