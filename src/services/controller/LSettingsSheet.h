#pragma once
// The forms of the options sheet (File > Settings...), without widgets: the pages "General" and
// "Audio Processing" with the values their controls show, and the sheet that holds them with the
// "Keys" page (LKeysPage.h). The sheet's dialog (ui/dialogs/LSettingsSheet) shows the forms, puts
// what the user changed back into them and calls CmOk on OK.
//
// Each page reads its values from the settings when the sheet opens (InitDialog) and stores them
// only on OK: a stored value that no control can show (a device past the end of the list, a
// threshold outside the decibel control's range) shows as the nearest value the control has, and
// reaches the settings as such only when OK is pressed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controller/LKeysPage.h"

namespace sonetto {

class LFileAssociations;
class LUserInterface;

// The "General" page: how New File picks its rate and channels, the file extensions Sonetto opens
// and the file manager's "Edit with Sonetto" action.
class LGeneralPage {
public:
    // The extensions the page offers to register, in the order shown.
    static constexpr std::array<std::string_view, 30> kExtensions = {
        ".wav", ".mp3", ".ogg", ".wma", ".aif", ".aiff", ".au",  ".ra",  ".ram", ".flac",
        ".aac", ".gsm", ".vox", ".raw", ".dss", ".dct",  ".m4a", ".mp2", ".sri", ".mpga",
        ".msv", ".dvf", ".act", ".rcd", ".rec", ".shn",  ".asf", ".cda", ".rm",  ".rmj"};
    static constexpr std::string_view kFileTypeDescription = "Sonetto File";
    static constexpr std::string_view kContextVerb = "Edit with Sonetto";
    static constexpr std::string_view kPromptText = "Prompt for Sample Rate and Channels";
    static constexpr std::string_view kUseDefaultText = "Use Default Sample Rate and Channels ";
    static constexpr std::string_view kSetDefaultsText = "Set Default Sample Rate and Channels";
    static constexpr std::string_view kContextMenuText =
        "Add Sonetto to the file manager's context menu";

    // `associations` may be null: the extension list and the context-menu box are then shown
    // disabled and OK leaves them alone.
    LGeneralPage(LUserInterface& ui, LFileAssociations* associations)
        : m_ui(ui), m_associations(associations) {}

    void InitDialog();
    bool AssociationsAvailable() const { return m_associations != nullptr; }
    // "Set Default Sample Rate and Channels": the New File dialog titled "Set Defaults" on the
    // default rate and channels; OK changes what the page will store.
    void CmSetDefaults();
    // Registers the ticked extensions Sonetto does not open yet, restores the unticked ones it
    // does, stores the values and adds or removes the context-menu action on every extension.
    void CmOk();

    // What the controls show.
    bool promptSampleAndChannels = true;
    bool addToContextMenu = true;
    std::array<bool, kExtensions.size()> ticked{};
    // Not shown on the page itself: the values "Set Defaults" edits.
    int32_t defaultSampleRate = 44100;
    uint8_t defaultChannels = 1;

private:
    LUserInterface& m_ui;
    LFileAssociations* m_associations;
    std::array<bool, kExtensions.size()> m_registered{};
};

// The "Audio Processing" page: the playback device, the auto trim threshold, the working folder
// and the automatic playback options.
class LAudioProcessPage {
public:
    // The range of the threshold's decibel control.
    static constexpr int32_t kThresholdMinimum = -60;
    static constexpr int32_t kThresholdMaximum = 0;
    static constexpr std::string_view kInvalidFolderMessage =
        "The working folder that you entered does not exist. Please try again.";

    explicit LAudioProcessPage(LUserInterface& ui) : m_ui(ui) {}

    // Reads the values; `devices` are the entries of the "Sound Play Device:" list (device
    // setting 0 first).
    void InitDialog(std::vector<std::string> devices);
    // The working folder must be a folder that can be written, else kInvalidFolderMessage shows
    // and false keeps the sheet open. Nothing is stored here.
    bool CheckFolder();
    // Stores the values, and the working folder when it is not the stored one: the folder is
    // compared, and stored, in its absolute form with symbolic links resolved.
    void CmOk();
    // After CmOk: the folder changed, so the program must be restarted to use it.
    bool RestartRequired() const { return m_restartRequired; }

    // What the controls show.
    std::vector<std::string> devices;
    int32_t soundOutDevice = 0; // index into `devices`
    int32_t autoTrimThreshold = -20;
    std::string workingFolder;
    bool playWhenOpen = true;
    bool autoPlaybackAfterEffects = true;
    bool playBookMark = false;
    bool playRegion = false;
    bool reduceVolWhenRewind = false;

private:
    LUserInterface& m_ui;
    bool m_restartRequired = false;
};

// The sheet: its three pages, in the order of their tabs.
class LSettingsSheet {
public:
    enum Page { kGeneral = 0, kAudioProcessing = 1, kKeys = 2 };

    LSettingsSheet(LSEMacroKeysList& macroKeys, LUserInterface& ui, LFileAssociations* associations)
        : generalPage(ui, associations), audioPage(ui), keysPage(macroKeys, ui) {}

    // Every page reads its values (the Keys page reads "keys.dat" into the main window's list).
    void InitDialog(std::vector<std::string> devices);
    // OK: the working folder is checked first and "keys.dat" written next, so that a refusal
    // (false: the sheet stays open on RefusedPage) leaves every setting as it was; then the
    // General and Audio Processing values are stored.
    bool CmOk();
    Page RefusedPage() const { return m_refused; }
    // After an accepted OK: the working folder changed.
    bool RestartRequired() const { return audioPage.RestartRequired(); }

    LGeneralPage generalPage;
    LAudioProcessPage audioPage;
    LKeysPage keysPage;

private:
    Page m_refused = kGeneral;
};

} // namespace sonetto
