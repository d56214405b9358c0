// MainDialog: recording into the active document through the record dialog.
#include <algorithm>

#include "controller/MainDialog.h"
#include "devices/LRecordTarget.h"

namespace sonetto {

void MainDialog::CmRecord() {
    if (!m_active) {
        CmNew();
        if (!m_active)
            return;
    }
    CmStop();
    // Over the selection, or at the cursor without one.
    LSEFile& file = *m_active;
    const bool selection = file.HasSelection();
    const int32_t start = selection ? file.selectionStart : file.cursor;
    const int32_t end = selection ? file.selectionEnd : file.cursor;
    // The dialog records into its own copy of the document, from `start` on; the document
    // changes only when the dialog has recorded something, whatever the dialog answers. The
    // recording is the copy from the earliest take on (the dialog may have recorded again from
    // further back), and replaces the document from there to the selection's end.
    LRecordTarget target(file.audio, start);
    target.SetName(file.GetDisplayName());
    if (m_ui.RunRecordDialog(target) == 0 || m_active != &file || !target.HasTake())
        return;
    const LCutListAudio recording = target.GetRecording();
    if (recording.GetEndSample() == 0)
        return;
    const int32_t from = target.GetTakeStart();
    const int32_t to = std::max(from, end);
    if (RefuseGrowth(file.audio.CheckPasteOver(from, to, recording)))
        return;
    StartModifyCurrentFile("Record");
    file.audio.EfPasteOver(from, to, recording);
    file.SetSelection(from, from + recording.GetEndSample(), from);
    file.ShowWhole();
    RefreshActive();
}

} // namespace sonetto
