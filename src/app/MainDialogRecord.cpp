// MainDialog: recording into the active document through the record dialog.
#include "app/MainDialog.h"
#include "devices/LRecordTarget.h"

namespace sonetto {

void MainDialog::CmRecord() {
    if (!m_active) {
        CmNew();
        if (!m_active)
            return;
    }
    CmStop();
    // The dialog records into its own target; the document changes only if it keeps a recording.
    LRecordTarget target(m_active->audio);
    if (m_ui.RunRecordDialog(target) == 0 || !m_active)
        return;
    LSEFile& file = *m_active;
    const LCutListAudio& take = target.GetTake();
    const int32_t start = file.selectionStart;
    if (RefuseGrowth(file.audio.CheckPasteOver(start, file.selectionEnd, take)))
        return;
    StartModifyCurrentFile("Record");
    file.audio.EfPasteOver(start, file.selectionEnd, take);
    file.SetSelection(start, start + take.GetEndSample(), start);
    file.ShowWhole();
    RefreshActive();
}

} // namespace sonetto
