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

void LSEFile::RecordUndo(std::string_view name) {
    m_undoIndex = (m_undoIndex + 1) % kUndoEntries;
    LSEUndoEntry& entry = m_undo[m_undoIndex];
    entry.dirty = dirty;
    entry.audio = audio; // releases the overwritten entry's segments
    entry.cursor = cursor;
    entry.selectionStart = selectionStart;
    entry.selectionEnd = selectionEnd;
    entry.viewStart = viewStart;
    entry.viewEnd = viewEnd;
    entry.name.assign(name);
    dirty = true;
}

bool LSEFile::Undo() {
    LSEUndoEntry& entry = m_undo[m_undoIndex];
    if (entry.name.empty()) {
        LTRACE("LSEFile::Undo() Undo called when not available");
        return false;
    }
    dirty = entry.dirty;
    audio = std::move(entry.audio);
    entry.audio = LCutListAudio();
    cursor = entry.cursor;
    selectionStart = entry.selectionStart;
    selectionEnd = entry.selectionEnd;
    viewStart = entry.viewStart;
    viewEnd = entry.viewEnd;
    entry.name.clear();
    m_undoIndex = (m_undoIndex + kUndoEntries - 1) % kUndoEntries;
    return true;
}

} // namespace sonetto
