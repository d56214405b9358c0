/*
 * Keeps a document's positions in order and runs its ring of undo and redo entries. Capture copies
 * the present state into an entry and Restore moves an entry's state back; RecordUndo, Undo and
 * Redo combine them with a step of m_undoIndex, which marks the newest undo entry. RecordUndo has
 * to run before the document is changed, as it saves the state it finds.
 */
#include "document/LSEFile.h"

#include <algorithm>

#include "base/LPath.h"
#include "base/LTrace.h"

namespace sonetto {

std::string LSEFile::GetDisplayName() const {
    if (path.empty())
        return "Untitled " + std::to_string(untitledNumber);
    return std::string(LPathFileName(path));
}

void LSEFile::SetSelection(int32_t a, int32_t b, int32_t newCursor) {
    selectionStart = std::min(a, b);
    selectionEnd = std::max(a, b);
    cursor = newCursor;
}

void LSEFile::ClampSelection() {
    const int32_t length = audio.GetEndSample();
    selectionStart = std::clamp(selectionStart, 0, length);
    selectionEnd = std::clamp(selectionEnd, 0, length);
}

void LSEFile::ClampPositions() {
    ClampSelection();
    cursor = std::clamp(cursor, 0, audio.GetEndSample());
}

void LSEFile::ShowWhole() {
    viewStart = 0;
    viewEnd = audio.GetEndSample();
}

// A view of 100 to 300 with the cursor at 350 becomes 150 to 350. A cursor exactly at viewEnd does
// not move the view.
void LSEFile::ShowCursor() {
    const int32_t length = viewEnd - viewStart;
    if (length <= 0)
        return;
    if (cursor > viewEnd) {
        viewEnd = cursor;
        viewStart = cursor - length;
    } else if (cursor < viewStart) {
        viewStart = cursor;
        viewEnd = cursor + length;
    }
}

const std::string& LSEFile::GetUndoName() const {
    static const std::string kNone;
    const LSEUndoEntry& entry = m_undo[m_undoIndex];
    return entry.redo ? kNone : entry.name;
}

const std::string& LSEFile::GetRedoName() const {
    static const std::string kNone;
    // Redo entries start right after the newest undo entry; an unused slot has redo false and so
    // gives the empty name.
    const LSEUndoEntry& entry = m_undo[Next(m_undoIndex)];
    return entry.redo ? entry.name : kNone;
}

LSEUndoEntry LSEFile::Capture(const std::string& name, bool redo) const {
    LSEUndoEntry entry;
    entry.dirty = dirty;
    entry.audio = audio;
    entry.cursor = cursor;
    entry.selectionStart = selectionStart;
    entry.selectionEnd = selectionEnd;
    entry.viewStart = viewStart;
    entry.viewEnd = viewEnd;
    entry.name = name;
    entry.redo = redo;
    return entry;
}

// Takes the audio out of the entry, so an entry can be restored only once. Callers then overwrite
// or empty the slot. The path, marks and display settings are not part of an entry and stay as
// they are.
void LSEFile::Restore(LSEUndoEntry& entry) {
    dirty = entry.dirty;
    audio = std::move(entry.audio);
    entry.audio = LCutListAudio();
    cursor = entry.cursor;
    selectionStart = entry.selectionStart;
    selectionEnd = entry.selectionEnd;
    viewStart = entry.viewStart;
    viewEnd = entry.viewEnd;
}

void LSEFile::RecordUndo(std::string_view name) {
    m_undoIndex = Next(m_undoIndex);
    // Releases the overwritten entry's segments (the oldest change, or one that was undone).
    m_undo[m_undoIndex] = Capture(std::string(name), false);
    // What was undone cannot come back after a new change.
    for (uint32_t k = Next(m_undoIndex); k != m_undoIndex && m_undo[k].redo; k = Next(k))
        m_undo[k] = LSEUndoEntry();
    // Set after Capture, so the entry holds the flag from before the change and undoing can make
    // the document clean again.
    dirty = true;
}

bool LSEFile::Undo() {
    LSEUndoEntry& entry = m_undo[m_undoIndex];
    // An empty name marks an unused slot, so a change recorded without a name could not be undone.
    if (entry.name.empty() || entry.redo) {
        LTRACE("LSEFile::Undo() Undo called when not available");
        return false;
    }
    // Must be captured before Restore overwrites the document; it goes into the slot only once
    // Restore has emptied that.
    LSEUndoEntry after = Capture(entry.name, true);
    Restore(entry);
    entry = std::move(after);
    // One step back round the ring: index 0 goes to 7.
    m_undoIndex = (m_undoIndex + kUndoEntries - 1) % kUndoEntries;
    return true;
}

bool LSEFile::DropLastChange() {
    LSEUndoEntry& entry = m_undo[m_undoIndex];
    if (entry.name.empty() || entry.redo)
        return false;
    Restore(entry);
    // Emptied rather than turned into a redo entry, so GetRedoName finds nothing here after the
    // step back.
    entry = LSEUndoEntry();
    m_undoIndex = (m_undoIndex + kUndoEntries - 1) % kUndoEntries;
    return true;
}

bool LSEFile::Redo() {
    const uint32_t next = Next(m_undoIndex);
    LSEUndoEntry& entry = m_undo[next];
    if (!entry.redo)
        return false;
    // Stored as an undo entry again, holding the state that a later Undo returns to.
    LSEUndoEntry before = Capture(entry.name, false);
    Restore(entry);
    entry = std::move(before);
    m_undoIndex = next;
    return true;
}

} // namespace sonetto
