#pragma once
// The edit state of one open document: its path, positions, dirty flag, audio, marks and the ring
// of its last eight changes. The main window's lifecycle (MainDialog::StartModifyCurrentFile,
// EndModifyCurrentFile, CmUndo, CmRedo) drives it; this class holds the data and the ring
// operations.
//
// An undo entry is a copy of the segment list and of the positions before a change, so undo
// costs a list copy and never copies audio: the cuts are shared. The ring keeps the last eight
// entries; a new entry overwrites the oldest (releasing its segments), and repeated undo walks
// back at most eight changes.
//
// Undo keeps the state it undid in the same ring slot, as a redo entry, and steps back; redo puts
// that state back, turns the slot into an undo entry again and steps forward. So the redo entries
// are the slots right after the newest undo entry, undo and redo entries together never number
// more than eight, and the cuts they hold stay as bounded as before. A new change takes the next
// slot and empties every redo entry after it: what was undone then cannot come back.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/LCutListAudio.h"

namespace sonetto {

struct LSEUndoEntry {
    LCutListAudio audio; // the rate, the channels and a copy of the segments
    bool dirty = false;  // the document's flag before the change
    int32_t cursor = 0;
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    int32_t viewStart = 0;
    int32_t viewEnd = 0;
    std::string name;  // as shown in the Undo (or Redo) item; empty = unused
    bool redo = false; // the state after the change, kept by its undo
};

class LSEFile {
public:
    static constexpr size_t kUndoEntries = 8;

    // A new, empty, clean document without a path.
    LSEFile() = default;
    LSEFile(const LSEFile&) = delete;
    LSEFile& operator=(const LSEFile&) = delete;

    std::string path;         // empty for a document never saved
    std::string previousPath; // the path before the last Save As
    int32_t cursor = 0;
    int32_t selectionStart = 0; // the selection is [start, end); start = end means none
    int32_t selectionEnd = 0;
    int32_t viewStart = 0; // the main view shows [viewStart, viewEnd)
    int32_t viewEnd = 0;
    bool dirty = false;
    bool verticalZoom = false;
    int32_t displayMode = 0; // 0: positive up, negative down; 1: left up, right down
    int32_t untitledNumber = 0;
    LCutListAudio audio;
    int32_t firstMark = 0;
    int32_t secondMark = 0;

    // The file name of the path (without folder), or "Untitled %d" without a path.
    std::string GetDisplayName() const;
    // The title of the document's window: the display name, with "*" after it while the document
    // has changes not saved.
    std::string GetTitle() const { return GetDisplayName() + (dirty ? "*" : ""); }

    bool HasSelection() const { return selectionStart < selectionEnd; }
    // Selection [min(a, b), max(a, b)) and the cursor as given.
    void SetSelection(int32_t a, int32_t b, int32_t newCursor);
    // Selection start and end limited to 0 ... the length, and the cursor as well.
    void ClampPositions();
    // Selection start and end limited to 0 ... the length (the cursor is left alone).
    void ClampSelection();
    // The view covers the whole document.
    void ShowWhole();
    // The view moves, keeping its length, just far enough to show the cursor: a cursor past the
    // view's end becomes the new end, one before its start the new start. A cursor inside the
    // view, or an empty view, leaves it as it is.
    void ShowCursor();

    // Saves an undo entry for the change called `name` in the next ring position and marks the
    // document dirty.
    void RecordUndo(std::string_view name);
    // Restores the newest entry (dirty flag, format, segments, positions), keeps the state it
    // replaces as a redo entry in its place and steps back; false when there is none
    // ("LSEFile::Undo() Undo called when not available").
    bool Undo();
    // Restores the newest entry as Undo does, but keeps nothing to redo: the change it undoes did
    // not complete (a cancelled or failed operation). False when there is none.
    bool DropLastChange();
    // Puts back the state the last undo replaced and steps forward; false when there is none.
    bool Redo();
    // The name of the newest entry; empty when there is nothing to undo.
    const std::string& GetUndoName() const;
    // The name of the change Redo would bring back; empty when there is none.
    const std::string& GetRedoName() const;
    bool CanUndo() const { return !GetUndoName().empty(); }
    bool CanRedo() const { return !GetRedoName().empty(); }
    uint32_t GetUndoIndex() const { return m_undoIndex; }

private:
    static uint32_t Next(uint32_t index) { return (index + 1) % kUndoEntries; }
    // The document's state as an entry, and an entry's state back into the document.
    LSEUndoEntry Capture(const std::string& name, bool redo) const;
    void Restore(LSEUndoEntry& entry);

    std::array<LSEUndoEntry, kUndoEntries> m_undo;
    uint32_t m_undoIndex = 0;
};

} // namespace sonetto
