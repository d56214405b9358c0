#pragma once
// Where the program keeps its files on this system, after the XDG base directory rules: settings
// under $XDG_CONFIG_HOME (default ~/.config), data folders under $XDG_DATA_HOME (default
// ~/.local/share), each in "Halvorn Sonics/Sonetto". Every call looks at the environment again, so
// a test that points the variables at a temporary folder gets that folder from then on.

#include <string>
#include <string_view>

namespace sonetto {

class LFile {
public:
    // The program's shared data folder, "$XDG_DATA_HOME/Halvorn Sonics/Sonetto", each folder of the
    // path created when missing (private to the user). Returns the path even when a folder cannot
    // be created: the files put there then fail with their own messages. Empty only when neither
    // the variable nor a home folder is known.
    static std::string GetSharedDataFolderApp();

    // The folder of the settings file, "$XDG_CONFIG_HOME/Halvorn Sonics/Sonetto"; not created here.
    // Empty when neither the variable nor a home folder is known.
    static std::string GetConfigFolderApp();

    // The XDG base folders themselves ("$XDG_CONFIG_HOME", "$XDG_DATA_HOME", or their defaults
    // under the home folder), for files the desktop shares (mimeapps.list, desktop entries); not
    // created here. Empty when neither the variable nor a home folder is known.
    static std::string GetConfigHome();
    static std::string GetDataHome();

    // Creates a folder and every missing folder above it with the given permission bits. True when
    // the folder exists afterwards.
    static bool CreateFolderPath(std::string_view path, unsigned mode = 0700);

    static bool FolderExists(std::string_view path);
};

} // namespace sonetto
