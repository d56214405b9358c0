// MainDialog: the options sheet (File > Settings...) and the user's key macros.
#include <algorithm>

#include "base/LTrace.h"
#include "controller/LMacroCommands.h"
#include "controller/LSettingsSheet.h"
#include "controller/MainDialog.h"
#include "devices/LSoundDevice.h"

namespace sonetto {

namespace {

constexpr std::string_view kShutDownTitle = "Shut Down Required";
constexpr std::string_view kShutDownMessage =
    "Sonetto will now close because you changed the audio working folder.\n\nPlease re-run "
    "Sonetto to start with the new folders.";
constexpr std::string_view kKeptRunningMessage =
    "Sonetto keeps running with the audio working folder it started with. The new folder is used "
    "the next time Sonetto starts.";

} // namespace

void MainDialog::CmSetting() {
    LSettingsSheet sheet(m_macroKeys, m_ui, m_associations);
    sheet.InitDialog(LSoundPlayDevice::GetTexts());
    LDialogValues values = LSettingsValues{&sheet};
    (void)m_ui.RunDialog(values); // what OK accepted is stored already
    // The playback options act at once; the folder of the cut files only at the next start.
    if (!sheet.RestartRequired())
        return;
    m_ui.ShowMessage(kShutDownMessage, kShutDownTitle, LMessageIcon::Information,
                     LMessageButtons::Ok);
    // Ending the program here would throw away unsaved changes: the ordinary close checks ask.
    if (CanClose()) {
        CloseMainWindow();
        return;
    }
    m_ui.ShowMessage(kKeptRunningMessage, kShutDownTitle, LMessageIcon::Information,
                     LMessageButtons::Ok);
}

void MainDialog::LoadMacroKeys() {
    if (ReadKeysFile(KeysFilePath(), m_macroKeys) == LKeysFileState::kWrongVersion)
        LTRACE("MainDialog::LoadMacroKeys keys.dat is damaged; no macros");
}

bool MainDialog::IsMacroKey(uint32_t keyCode) const {
    return std::any_of(m_macroKeys.begin(), m_macroKeys.end(),
                       [keyCode](const LSEMacroKeys& e) { return e.keyCode == keyCode; });
}

bool MainDialog::ProcessMacroKeyDown(uint32_t keyCode) {
    const auto entry =
        std::find_if(m_macroKeys.begin(), m_macroKeys.end(),
                     [keyCode](const LSEMacroKeys& e) { return e.keyCode == keyCode; });
    if (entry == m_macroKeys.end())
        return false;
    // A dialog that a macro's command opened may pass keys on to here.
    if (m_macroRunning)
        return true;
    const std::vector<LSECommand> commands = entry->commands;
    m_macroRunning = true;
    for (const LSECommand& command : commands) {
        if (!IsMacroCommand(command.id)) {
            LTRACE("MainDialog::ProcessMacroKeyDown skips command %u", command.id);
            continue;
        }
        ExecuteCommand(static_cast<int>(command.id));
        if (m_closing)
            break;
    }
    m_macroRunning = false;
    return true;
}

} // namespace sonetto
