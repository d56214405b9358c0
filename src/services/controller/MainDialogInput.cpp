// MainDialog: dispatch of commands, keys and the main window's controls, and the events of the
// file windows.
#include <algorithm>

#include "app/LRunArguments.h"
#include "base/LTrace.h"
#include "controller/LCommandTable.h"
#include "controller/LKeyTable.h"
#include "controller/MainDialog.h"

namespace sonetto {

void MainDialog::ExecuteCommand(int id) {
    // Recent-file ids are handled before the command table is searched. An id found in neither, or
    // one without a handler, does nothing.
    if (IsRecentCommand(id)) {
        OpenRecentFile(id);
        return;
    }
    const LCommand* command = FindCommand(id);
    if (command && command->handler)
        command->handler(*this);
}

void MainDialog::CmFileWindowCommand(int command) {
    if (!m_active)
        return;
    m_view.FileWindowCommand(*m_active, command);
    m_view.Refresh(kRefreshMenus);
}

void MainDialog::OnControl(int control, int notification) {
    const LControlAction* action = FindControlAction(control, notification);
    if (!action)
        return;
    // An entry with a command id goes through ExecuteCommand, the same path as a key bound to that
    // command; its own handler is used only when the id is 0.
    if (action->command)
        ExecuteCommand(action->command);
    else if (action->handler)
        action->handler(*this);
}

// True means the key is used up; false leaves it to the ordinary path. Keys are tried first
// against the user's macros and then against the fixed bindings.
bool MainDialog::OnKeyDown(uint32_t keyCode, bool repeat) {
    // A held key repeating takes the ordinary path (the menu's shortcuts).
    if (repeat)
        return false;
    // Keys bound by the user to a macro are handled before these.
    if (ProcessMacroKeyDown(keyCode))
        return true;
    const LKeyBinding* binding = FindKeyBinding(keyCode);
    if (!binding)
        return false;
    switch (binding->action) {
    case LKeyAction::Command:
        ExecuteCommand(binding->command);
        break;
    case LKeyAction::RecordThenPlay:
        ExecuteCommand(cmd::kRecord);
        ExecuteCommand(cmd::kPlay);
        break;
    case LKeyAction::ScrubOrPlay:
        if (!m_player->IsCued())
            OnControl(112, 0);
        else
            ExecuteCommand(cmd::kPlay);
        break;
    case LKeyAction::PressRewind:
        OnControl(115, 16);
        break;
    case LKeyAction::PressForward:
        OnControl(116, 16);
        break;
    case LKeyAction::ShiftDown:
        // The anchor is the fixed edge of a selection made with Shift held. Repeats were turned
        // away above, so holding Shift does not drag the anchor along with the cursor.
        if (m_active) {
            m_shiftDown = true;
            m_anchor = m_active->cursor;
        }
        break;
    case LKeyAction::SelectCommand:
        // The mode must be on before the command runs, so that a cursor move made through
        // SetCursorPosition extends the selection from m_anchor.
        m_selectionMode = true;
        ExecuteCommand(binding->command);
        break;
    case LKeyAction::SelectRewind:
    case LKeyAction::SelectForward:
        // Without a recorded Shift press there is no fresh anchor, so the key then acts as a plain
        // rewind or forward. The matching 17 is sent by OnKeyUp.
        if (m_shiftDown)
            m_selectionMode = true;
        OnControl(binding->action == LKeyAction::SelectRewind ? 115 : 116, 16);
        break;
    }
    return true;
}

bool MainDialog::OnKeyUp(uint32_t virtualKey) {
    // A released key bound to a user macro is consumed before these.
    if (IsMacroKey(virtualKey))
        return true;
    switch (virtualKey) {
    case vk::kLeft:
    case vk::kF7:
        // The release is sent while selection mode is still on, so a last cursor move it causes
        // still extends the selection.
        OnControl(115, 17);
        m_selectionMode = false;
        return true;
    case vk::kRight:
    case vk::kF8:
        OnControl(116, 17);
        m_selectionMode = false;
        return true;
    case vk::kShift:
        m_shiftDown = false;
        m_selectionMode = false;
        return true;
    case vk::kEnd:
    case vk::kHome:
        m_selectionMode = false;
        return true;
    default:
        return false;
    }
}

void MainDialog::SetCursorPosition(int32_t frame) {
    LSEFile* file = m_active;
    if (!file)
        return;
    // Out-of-range frames land on the nearer end: in a 1000-frame document 1200 becomes 1000 and
    // -5 becomes 0. Callers that need the real position must read file->cursor afterwards.
    file->cursor = std::clamp(frame, 0, file->audio.GetEndSample());
    if (m_selectionMode)
        file->SetSelection(m_anchor, file->cursor, file->cursor);
    file->ShowCursor();
    RefreshActive();
}

void MainDialog::EvDragScan(int code) {
    LSEFile* file = m_active;
    if (!file)
        return;
    switch (code) {
    case 4: // held beyond the right edge: the selection grows forward as the scan goes
    case 6: // beyond the left edge: backward
    {
        // The edge opposite the drag becomes the anchor and the cursor jumps to the moving edge.
        // With 200 to 500 selected and code 4, the anchor is 200 and the cursor 500, so a scan
        // reaching 650 selects 200 to 650. Anchor and mode must be set before SetCursorPosition
        // uses them.
        const bool forward = code == 4;
        m_anchor = forward ? file->selectionStart : file->selectionEnd;
        m_selectionMode = true;
        SetCursorPosition(forward ? file->selectionEnd : file->selectionStart);
        if (forward)
            CmFwd();
        else
            CmBack();
        break;
    }
    case 5:
    case 7:
        // The scan stops before the mode is cleared, so its last position still counts towards the
        // selection.
        CmBackFwdStop();
        m_selectionMode = false;
        break;
    default:
        break;
    }
}

void MainDialog::EvSelectionFinal(LSEFile& file, int32_t selectionStart, int32_t selectionEnd,
                                  int32_t cursor) {
    file.SetSelection(selectionStart, selectionEnd, cursor);
    file.ClampPositions();
    m_view.RefreshFileWindow(file);
    m_view.Refresh(kRefreshDisplays | kRefreshMenus);
    // A window that is not active keeps its new selection, but the player and the active
    // document's cursor are left alone.
    if (&file != m_active)
        return;
    if (IsPlayerOpen()) {
        // During playback an empty selection just moves the player to the cursor, while a real one
        // starts playing anew.
        if (!file.HasSelection())
            m_player->Seek(file.cursor);
        else
            PlayerPlay();
    } else {
        SetCursorPosition(file.cursor);
    }
}

void MainDialog::EvSelectionChanging(LSEFile& file, int32_t selectionStart, int32_t selectionEnd) {
    // Sent while the selection is still changing, so the cursor stays and the menus are not
    // refreshed; EvSelectionFinal does the clamping and the rest.
    file.SetSelection(selectionStart, selectionEnd, file.cursor);
    m_view.RefreshFileWindow(file);
    m_view.Refresh(kRefreshDisplays);
}

void MainDialog::EvSelectionMarkerMoved(LSEFile& file, int32_t a, int32_t b) {
    file.SetSelection(a, b, file.cursor);
    file.ClampSelection();
    m_view.RefreshFileWindow(file);
    m_view.Refresh(kRefreshDisplays | kRefreshMenus);
}

void MainDialog::EvFileWindowActivated(LSEFile& file) {
    // Playback stops even when the window was already the active one.
    PlayerStop();
    if (&file != m_active)
        MakeActive(&file);
    else
        m_view.Refresh(kRefreshAll);
}

void MainDialog::EvFileWindowScrolled(LSEFile& file, int32_t frame) {
    if (&file != m_active)
        return;
    SetCursorPosition(frame);
    // Seeks to the cursor, not to `frame`, because SetCursorPosition may have clamped it.
    m_player->Seek(file.cursor);
}

bool MainDialog::EvFileWindowClose(LSEFile& file) {
    // CmClose works on the active document, so this one has to be active first.
    if (&file != m_active)
        MakeActive(&file);
    CmClose();
    // The document may be destroyed by now, so only its address is compared. True means it is
    // gone, false that it is still held.
    return std::none_of(m_files.begin(), m_files.end(),
                        [&](const auto& held) { return held.get() == &file; });
}

bool MainDialog::EvRunArguments(const std::vector<std::string>& arguments) {
    const LRunArguments run = ParseRunArguments(arguments);
    bool opened = false;
    for (const LRunArguments::Open& open : run.opens) {
        if (open.project) {
            // LoadProject stands on the left of the || so that it runs even when something has
            // already been opened.
            opened = LoadProject(open.path) || opened;
            continue;
        }
        bool askOnce = true;
        LoadFile(open.path, askOnce);
        opened = true;
    }
    if (run.batch)
        LTRACE("MainDialog::EvRunArguments the batch converter is not built yet: %s",
               run.batchFile.c_str());
    m_view.Refresh(kRefreshAll);
    return run.ShowSplash(opened);
}

void MainDialog::OpenFilesFromOutside(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Checked again for each path, so playback under way before any of the loads is stopped.
        if (IsPlayerOpen())
            PlayerStop();
        bool askOnce = true;
        LoadFile(path, askOnce);
        m_view.Refresh(kRefreshAll);
    }
}

} // namespace sonetto
