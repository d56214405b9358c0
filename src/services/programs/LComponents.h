#pragma once
// The outside programs ("components") the program decodes and encodes with, how they are found
// and how a missing one is installed.
//
// A component is known by its short name ("mp3el", "oggdec", ...). Its program is the settings
// value "Path" of the section "Components\<name>" when that names a program that can be run;
// otherwise the program of the table below: the program's own adapters (which run ffmpeg) beside
// the running program or in its "../libexec/sonetto" folder, everything else on PATH. A missing
// program is installed on demand from its Debian package through PackageKit ("pkcon install"),
// which checks the package's signature; nothing is downloaded and run by this program itself.

#include <string>
#include <string_view>

#include "process/LProcess.h"
#include "process/LProgressDialog.h"

namespace sonetto {

class LUserInterface;

struct LComponentInfo {
    std::string_view name;    // "mp3el"
    std::string_view program; // "lame"
    std::string_view package; // "lame"
    bool adapter;             // one of this program's own adapters (they need ffmpeg)
};

// The table's row for a component; nullptr for a name it does not know.
const LComponentInfo* LFindComponentInfo(std::string_view name);

// The component's program as it can be run now (an absolute path), or empty. Never installs.
std::string LComponentLocate(std::string_view name);

// The component's program in `path`: 0 when it is known, possibly after installing it; 1 when the
// user declined or cancelled the installation (nothing shown); 2 when it is still missing (the
// message, naming the package to install, has been shown with the window's ShowError). With a
// user interface the installation is offered with a question first.
LProcessResult LProcessGetComponentPath(LProgressDialog& dialog, std::string_view name,
                                        std::string& path, LUserInterface* ui = nullptr);

// Installs the component's package through PackageKit: 0 when pkcon succeeded, 1 when the user
// declined or cancelled, 2 when PackageKit is not there or the installation failed.
LProcessResult ProcessInstallOnDemand(LProgressDialog& dialog, std::string_view name,
                                      LUserInterface* ui);

// A program found on PATH (an absolute path), or empty.
std::string LFindOnPath(std::string_view program);

// The folder of the running program.
std::string LProgramFolder();

// The message of a component that is still missing.
std::string LComponentMissingMessage(std::string_view name);

} // namespace sonetto
