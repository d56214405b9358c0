// MainDialog: Tool > Text To Speech. The text is rendered into "Synthesized.wav" in the working
// folder, loaded like any file and pasted at the cursor (over the selection) as one undo step.
#include <unistd.h>

#include "app/InstallDialog.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "speech/LTTS.h"

namespace sonetto {

void MainDialog::CmTextToSpeech() {
    if (!m_active) {
        // The new-file prompt first; cancelling it ends the command.
        CmNew();
        if (!m_active)
            return;
    }
    PlayerStop();
    LDialogValues values = LTTSInputValues{m_speechText, LTTSVoices(),
                                           SettingsRead(keys::Settings::kTextToSpeechVoice)};
    if (!m_ui.RunDialog(values))
        return;
    const auto& chosen = std::get<LTTSInputValues>(values);
    m_speechText = chosen.text;
    SettingsWrite(keys::Settings::kTextToSpeechVoice, chosen.voiceIndex);

    const std::string folder =
        SettingsRead(keys::Settings::kWorkingFolder, InstallDialog::GetLocalDataFolder("Current"));
    LTTS speech{chosen.text, LPathJoin(folder, "Synthesized.wav"), chosen.voiceIndex};
    if (RunInProgress(m_ui, m_view, "Synthesize Voice", speech) != LProcessResult::kDone)
        return;
    // Text that gave no sound leaves no file, and nothing changes.
    if (access(speech.outputPath.c_str(), F_OK) != 0)
        return;
    LCutListAudio clip;
    bool askOnce = true;
    if (LoadAudioInto(clip, speech.outputPath, askOnce, "Loading Audio File Source") !=
        LProcessResult::kDone)
        return;
    LSEFile* file = m_active;
    if (!file)
        return;
    const int32_t start = file->HasSelection() ? file->selectionStart : file->cursor;
    const int32_t end = file->HasSelection() ? file->selectionEnd : file->cursor;
    static_cast<void>(PasteClip(start, end, clip, "Text To Speech", "Paste", start));
}

} // namespace sonetto
