#include "app/InstallDialog.h"

#include "app/LFile.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "base/LTrace.h"

namespace sonetto {

std::string InstallDialog::GetLocalDataFolder(std::string_view name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string_view::npos) {
        LTRACE("InstallDialog::GetLocalDataFolder refused folder name \"%.*s\"",
               static_cast<int>(name.size()), name.data());
        return {};
    }
    std::string folder = SettingsReadText(keys::Folders::kSection, name, "");
    if (!folder.empty()) {
        // The folder was made once; the user or a cleaner may have removed it since, and every
        // file the program keeps there would then fail to be written.
        if (!LFile::FolderExists(folder))
            LFile::CreateFolderPath(folder);
        return folder;
    }
    // The default is not stored: it is worked out from the data home each time, so it follows
    // XDG_DATA_HOME when that changes, and a first run writes nothing into the settings.
    const std::string shared = LFile::GetSharedDataFolderApp();
    if (shared.empty())
        return {};
    folder = LPathJoin(shared, name);
    LFile::CreateFolderPath(folder);
    return folder;
}

} // namespace sonetto
