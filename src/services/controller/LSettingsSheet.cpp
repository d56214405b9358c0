#include "controller/LSettingsSheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/InstallDialog.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/LFileAssociations.h"
#include "controller/LUserInterface.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

namespace {

// The longest cut file name the working folder must still have room for ("65534.aud").
constexpr size_t kCutNameChars = 10;

std::string StoredWorkingFolder() {
    return SettingsRead(keys::Settings::kWorkingFolder,
                        InstallDialog::GetLocalDataFolder("Current"));
}

// A folder in the form folders are compared and stored in: absolute, with "." and ".." and the
// symbolic links of its existing part resolved, without a trailing separator. A relative folder
// counts from the program's current folder.
std::string NormalFolder(const std::string& folder) {
    if (folder.empty())
        return {};
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error);
    if (error)
        return folder;
    path = std::filesystem::weakly_canonical(path, error);
    if (error)
        return folder;
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// True when the cut files can be made in the folder: it exists, a file can be created in it, and
// the longest cut path stays within the paths the program handles.
bool IsUsableWorkingFolder(const std::string& folder) {
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (LPathJoin(folder, std::string(kCutNameChars, 'x')).size() > kMaxPathChars)
        return false;
    // The permission bits do not tell (the superuser, read-only mounts): try it.
    std::string probe = LPathJoin(folder, ".sonetto-probe-XXXXXX");
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

uint8_t UsableChannels(int32_t channels) {
    return channels == 2 ? 2 : 1;
}

} // namespace

// --- General -----------------------------------------------------------------------------------

void LGeneralPage::InitDialog() {
    promptSampleAndChannels = SettingsRead(keys::Settings::kPromptSampleAndChannels);
    addToContextMenu = SettingsRead(keys::Settings::kAddToWEContext);
    defaultSampleRate = SettingsRead(keys::Settings::kDefaultSampleRate);
    defaultChannels = UsableChannels(SettingsRead(keys::Settings::kDefaultChannels));
    for (size_t i = 0; i < kExtensions.size(); ++i) {
        m_registered[i] = m_associations && m_associations->IsRegistered(kExtensions[i]);
        ticked[i] = m_registered[i];
    }
}

void LGeneralPage::CmSetDefaults() {
    const std::optional<LNewFileValues> chosen = RunNewFileDialog(
        m_ui, {std::clamp(defaultSampleRate, kMinUserSampleRate, kMaxUserSampleRate),
               defaultChannels, true});
    if (!chosen)
        return;
    defaultSampleRate = chosen->sampleRate;
    defaultChannels = UsableChannels(chosen->channels);
}

void LGeneralPage::CmOk() {
    if (m_associations) {
        for (size_t i = 0; i < kExtensions.size(); ++i) {
            // An extension another program opens and the user left unticked stays its own.
            if (ticked[i] && !m_registered[i])
                m_associations->Register(kExtensions[i], kFileTypeDescription);
            else if (!ticked[i] && m_registered[i])
                m_associations->Restore(kExtensions[i]);
        }
    }
    SettingsWrite(keys::Settings::kPromptSampleAndChannels, promptSampleAndChannels);
    SettingsWrite(keys::Settings::kDefaultSampleRate,
                  std::clamp(defaultSampleRate, kMinUserSampleRate, kMaxUserSampleRate));
    SettingsWrite(keys::Settings::kDefaultChannels, int32_t(UsableChannels(defaultChannels)));
    // The box is shown disabled without associations: what it shows was not the user's choice.
    if (!m_associations)
        return;
    SettingsWrite(keys::Settings::kAddToWEContext, addToContextMenu);
    for (std::string_view extension : kExtensions) {
        if (addToContextMenu)
            m_associations->AddContextVerb(extension, kContextVerb);
        else
            m_associations->RemoveContextVerb(extension, kContextVerb);
    }
}

// --- Audio Processing --------------------------------------------------------------------------

void LAudioProcessPage::InitDialog(std::vector<std::string> deviceTexts) {
    devices = std::move(deviceTexts);
    const int32_t lastDevice = devices.empty() ? 0 : static_cast<int32_t>(devices.size() - 1);
    soundOutDevice = std::clamp(SettingsRead(keys::Settings::kSoundOutDevice), 0, lastDevice);
    autoTrimThreshold = std::clamp(SettingsRead(keys::Settings::kAutoTrimThreshold),
                                   kThresholdMinimum, kThresholdMaximum);
    workingFolder = StoredWorkingFolder();
    playWhenOpen = SettingsRead(keys::Settings::kPlayWhenOpen);
    autoPlaybackAfterEffects = SettingsRead(keys::Settings::kAutoPlaybackAfterEffects);
    playBookMark = SettingsRead(keys::Settings::kPlayBookMark);
    playRegion = SettingsRead(keys::Settings::kPlayRegion);
    reduceVolWhenRewind = SettingsRead(keys::Settings::kReduceVolWhenRewind);
}

bool LAudioProcessPage::CheckFolder() {
    if (IsUsableWorkingFolder(NormalFolder(workingFolder)))
        return true;
    LTRACE("LAudioProcessPage::CheckFolder refused \"%s\"", workingFolder.c_str());
    m_ui.ShowMessage(kInvalidFolderMessage, "Invalid Folder", LMessageIcon::Exclamation,
                     LMessageButtons::Ok);
    return false;
}

void LAudioProcessPage::CmOk() {
    const std::string folder = NormalFolder(workingFolder);
    if (folder != NormalFolder(StoredWorkingFolder())) {
        SettingsWrite(keys::Settings::kWorkingFolder, folder);
        m_restartRequired = true;
    }
    const int32_t lastDevice = devices.empty() ? 0 : static_cast<int32_t>(devices.size() - 1);
    SettingsWrite(keys::Settings::kSoundOutDevice, std::clamp(soundOutDevice, 0, lastDevice));
    SettingsWrite(keys::Settings::kAutoTrimThreshold,
                  std::clamp(autoTrimThreshold, kThresholdMinimum, kThresholdMaximum));
    SettingsWrite(keys::Settings::kPlayWhenOpen, playWhenOpen);
    SettingsWrite(keys::Settings::kAutoPlaybackAfterEffects, autoPlaybackAfterEffects);
    SettingsWrite(keys::Settings::kPlayBookMark, playBookMark);
    SettingsWrite(keys::Settings::kPlayRegion, playRegion);
    SettingsWrite(keys::Settings::kReduceVolWhenRewind, reduceVolWhenRewind);
}

// --- the sheet ---------------------------------------------------------------------------------

void LSettingsSheet::InitDialog(std::vector<std::string> devices) {
    generalPage.InitDialog();
    audioPage.InitDialog(std::move(devices));
    keysPage.InitDialog();
}

bool LSettingsSheet::CmOk() {
    if (!audioPage.CheckFolder()) {
        m_refused = kAudioProcessing;
        return false;
    }
    if (!keysPage.CmOk()) {
        m_refused = kKeys;
        return false;
    }
    generalPage.CmOk();
    audioPage.CmOk();
    return true;
}

} // namespace sonetto
