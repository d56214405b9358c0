// MainDialog: the plug-in effects of the Effects menu, "LV2 Effects..." and "VST Plugins...". They
// start as every effect does (EffectDocument) and depart from the skeleton in one point: the
// plug-in runs over a copy of the selection in a document of its own, and the undo point is
// recorded and the selection replaced only after a complete pass, so a plug-in that fails or is
// cancelled leaves no undo entry.
#include "controller/LCommandIds.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "effects/LEffectTable.h"
#include "plugins/LPluginEffects.h"
#include "plugins/LPluginForms.h"

namespace sonetto {

template <class Record>
void MainDialog::RunPluginEffect(const LEffect& effect, LSEFile& file, Record record) {
    const int32_t start = file.selectionStart, end = file.selectionEnd;
    LCutListAudio copy;
    file.audio.EfCopy(start, end, copy);
    record.document = &copy;
    if (RunInProgress(m_ui, m_view, std::string(effect.progressTitle), record) !=
        LProcessResult::kDone)
        return;
    if (RefuseGrowth(file.audio.CheckPasteOver(start, end, copy)))
        return;
    StartModifyCurrentFile(effect.undoName);
    file.audio.EfPasteOver(start, end, copy);
    EndModifyCurrentFile(start, file.audio.GetSampleRate() / 2);
}

void MainDialog::CmVSTPlugin() {
    const LEffect& effect = EffectOf(cmd::kVSTPlugins);
    LSEFile* file = EffectDocument(effect);
    if (!file)
        return;
    LVSTPluginForm form(m_ui);
    form.Open();
    LDialogValues values = LVSTPluginValues{&form};
    if (!m_ui.RunDialog(values) || form.SelectedPath().empty())
        return;
    RunPluginEffect(effect, *file, ProcessApplyVSTEffect{nullptr, form.SelectedPath()});
}

void MainDialog::CmLV2Effects() {
    const LEffect& effect = EffectOf(cmd::kLV2Effects);
    LSEFile* file = EffectDocument(effect);
    if (!file)
        return;
    LLV2PluginForm form(m_ui);
    form.Open();
    LDialogValues values = LLV2PluginValues{&form};
    if (!m_ui.RunDialog(values) || form.SelectedUri().empty())
        return;
    RunPluginEffect(effect, *file, ProcessApplyLV2Effect{nullptr, form.SelectedUri()});
}

} // namespace sonetto
