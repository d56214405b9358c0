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
// (the queries the window renders), MainDialogRecord.cpp (recording), MainDialogSend.cpp
// (sending the file) and MainDialogSpeech.cpp (text to speech). The transport commands
// go to the player control, which LTransport.h provides.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controller/LClipboardExchange.h"
#include "controller/LMainView.h"
#include "controller/LPlayerControl.h"
#include "controller/LUserInterface.h"
#include "document/LSEFile.h"
#include "process/LProcess.h"

namespace sonetto {

// The texts of the main window's time displays (empty with no document).
struct LDisplayTexts {
    std::string selectionStart;  // control 106, standard form
    std::string selectionEnd;    // control 107
    std::string selectionLength; // control 108, milliseconds form
    std::string cursor;          // control 109
    std::string fileLength;      // control 130
};

// One recent-file item of the File menu, newest first.
struct LRecentMenuItem {
    int id;            // 1050 + position
    std::string label; // "&1.path", a long path shortened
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
    // A recent-file item (1050 ... 1060): stops the player and opens the slot's file.
    void OpenRecentFile(int id);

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
    // show: unless a file was opened and "-runedit" given.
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
    // Plays the active document from its cursor.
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
    // Restores the active document's newest undo entry and refreshes what shows it.
    void RestoreLastChange();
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

    LMainView& m_view;
    LUserInterface& m_ui;
    LClipboardExchange& m_clipboardExchange;
    LPlayerControl m_noPlayer;
    LPlayerControl* m_player = &m_noPlayer;

    std::vector<std::unique_ptr<LSEFile>> m_files;
    LSEFile* m_active = nullptr;
    LCutListAudio m_clipboard; // starts empty, 44100 Hz, one channel
    std::string m_projectPath;
    // The text last spoken, offered again while the program runs.
    std::string m_speechText;

    // Keyboard selection.
    bool m_shiftDown = false;
    bool m_selectionMode = false;
    int32_t m_anchor = 0;
};

} // namespace sonetto
