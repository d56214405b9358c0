// MainDialog: the edit lifecycle every change of a document's audio goes through, and undo.
#include <algorithm>

#include "app/LSettingKeys.h"
#include "controller/MainDialog.h"

namespace sonetto {

void MainDialog::StartModifyCurrentFile(std::string_view name) {
    if (!m_active)
        return;
    m_active->RecordUndo(name);
    DirtyApply();
    UpdateUndoMenuItem();
}

void MainDialog::EndModifyCurrentFile(int32_t position, int32_t preRoll) {
    LSEFile* file = m_active;
    if (!file)
        return;
    file->cursor = position;
    RefreshActive();
    if (SettingsRead(keys::Settings::kAutoPlaybackAfterEffects)) {
        file->cursor = std::max(0, position - std::max(preRoll, 0));
        RefreshActive();
        PlayerPlay();
    }
}

void MainDialog::CmUndo() {
    if (!m_active)
        return;
    PlayerStop();
    if (m_active->Undo())
        ShowRestoredState();
}

void MainDialog::CmRedo() {
    if (!m_active)
        return;
    PlayerStop();
    if (m_active->Redo())
        ShowRestoredState();
}

void MainDialog::RestoreLastChange() {
    // The change did not complete: there is nothing to redo.
    if (m_active && m_active->DropLastChange())
        ShowRestoredState();
}

void MainDialog::ShowRestoredState() {
    UpdateUndoMenuItem();
    DirtyApply();
    RefreshActive();
}

void MainDialog::UpdateUndoMenuItem() {
    // The Undo item's text and the toolbar button follow GetMenuText and IsCommandEnabled.
    m_view.Refresh(kRefreshMenus);
}

void MainDialog::DirtyApply() {
    // Save is enabled exactly when the active document is dirty (IsCommandEnabled).
    m_view.Refresh(kRefreshMenus);
}

int32_t MainDialog::OneSecond() const {
    return m_active ? m_active->audio.GetSampleRate() : 0;
}

} // namespace sonetto
