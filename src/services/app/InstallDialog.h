#pragma once
// The installer's side of the program that everything else needs: the named data folders.

#include <string>
#include <string_view>

namespace sonetto {

class InstallDialog {
public:
    // The path of a named data folder ("Current", ...). The first call for a name makes the folder
    // inside the program's shared data folder (LFile::GetSharedDataFolderApp) and remembers its
    // path in "Folders"/name; later calls return the remembered path, remaking the folder when it
    // has gone missing. Empty for an empty name or one that is not a plain folder name, and when no
    // home folder is known.
    static std::string GetLocalDataFolder(std::string_view name);
};

} // namespace sonetto
