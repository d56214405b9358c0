#pragma once
// The installer's side of the program that everything else needs: the named data folders.

#include <string>
#include <string_view>

namespace sonetto {

class InstallDialog {
public:
    // The path of a named data folder ("Current", ...): the path stored in "Folders"/name when
    // the user has set one, else the folder of that name inside the program's shared data folder
    // (LFile::GetSharedDataFolderApp), worked out anew at each call so it follows XDG_DATA_HOME and
    // is never written into the settings. The folder is made when it is missing. Empty for an
    // empty name or one that is not a plain folder name, and when no home folder is known.
    static std::string GetLocalDataFolder(std::string_view name);
};

} // namespace sonetto
