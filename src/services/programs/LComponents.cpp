/*
 * Finds the program that serves a component and, when there is none, offers to install its
 * package. LProcessGetComponentPath drives it: it locates the program, runs the installation if
 * nothing was found, then locates again, and that second look decides the result. Locating tries
 * the path stored in the settings first and the built-in table after it. Nothing found is
 * remembered here, so each call looks at the disk and the settings anew.
 */
#include "programs/LComponents.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/LUserInterface.h"
#include "process/LProcess.h"
#include "programs/LRunProgram.h"

namespace sonetto {

namespace {

// Adapter rows name the ffmpeg package because the adapters come with this program and what can be
// missing is ffmpeg. The array size must follow the rows: a count too high leaves an empty row at
// the end.
constexpr std::array<LComponentInfo, 10> kComponents = {{
    {"mp3el", "lame", "lame", false},
    {"oggenc", "oggenc", "vorbis-tools", false},
    {"oggdec", "oggdec", "vorbis-tools", false},
    {"flacenc", "flac", "flac", false},
    {"flacdec", "flac", "flac", false},
    {"aacdec", "faad", "faad", false},
    {"aacenc", "sonetto-aacenc", "ffmpeg", true},
    {"shndec", "sonetto-shndec", "ffmpeg", true},
    {"actdec", "sonetto-actdec", "ffmpeg", true},
    {"ffmpeg", "ffmpeg", "ffmpeg", false},
}};

// How long PackageKit may take to fetch and install a package.
constexpr int kInstallTimeLimitMs = 10 * 60 * 1000;

// Asking for a leading slash means a relative path stored in the settings is passed over instead
// of depending on the current folder.
bool IsRunnable(const std::string& path) {
    return !path.empty() && path.front() == '/' && ::access(path.c_str(), X_OK) == 0;
}

std::string SectionOf(std::string_view name) {
    return "Components\\" + std::string(name);
}

std::string LocateProgram(const LComponentInfo& info) {
    if (!info.adapter)
        return LFindOnPath(info.program);
    // The adapters run ffmpeg; without it they cannot serve.
    if (LFindOnPath("ffmpeg").empty())
        return {};
    // With the program in /usr/bin, sonetto-aacenc is looked for there, then in
    // /usr/libexec/sonetto, and last on PATH. An unknown program folder leaves only PATH.
    const std::string folder = LProgramFolder();
    if (!folder.empty()) {
        for (const std::string& candidate :
             {LPathJoin(folder, info.program),
              LPathJoin(folder, "../libexec/sonetto/" + std::string(info.program))}) {
            if (IsRunnable(candidate))
                return candidate;
        }
    }
    return LFindOnPath(info.program);
}

} // namespace

// The pointer leads into the constant table, so it stays valid and is not to be freed. Case does
// not matter: "MP3EL" finds the mp3el row.
const LComponentInfo* LFindComponentInfo(std::string_view name) {
    for (const LComponentInfo& info : kComponents)
        if (LEqualsNoCase(info.name, name))
            return &info;
    return nullptr;
}

std::string LFindOnPath(std::string_view program) {
    if (program.empty())
        return {};
    // A name with a slash is not searched for: it is returned as it is when it can be run,
    // otherwise the result is empty.
    if (program.find('/') != std::string_view::npos) {
        const std::string path(program);
        return IsRunnable(path) ? path : std::string();
    }
    const char* env = std::getenv("PATH");
    const std::string_view paths = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= paths.size()) {
        // The last entry has no colon after it, so its end is the text's length. For "/bin:/opt"
        // (9 characters) the entries end at 4 and 9; start then becomes 10 and the loop stops.
        const size_t end = std::min(paths.find(':', start), paths.size());
        const std::string_view folder = paths.substr(start, end - start);
        // An empty entry or a relative one would depend on the current folder: not used.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = LPathJoin(folder, program);
            if (IsRunnable(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string LProgramFolder() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(LPathFolder(std::string_view(buffer, static_cast<size_t>(n))));
}

std::string LComponentLocate(std::string_view name) {
    const std::string stored = SettingsReadKeyText(SectionOf(name), keys::Components::kPath, "");
    // A stored path wins without a look at the table, so it also works for a name the table does
    // not have, and an adapter set this way is not checked for ffmpeg.
    if (IsRunnable(stored))
        return stored;
    if (!stored.empty())
        LTRACE("LComponentLocate the stored path of %.*s cannot be run", int(name.size()),
               name.data());
    const LComponentInfo* info = LFindComponentInfo(name);
    return info ? LocateProgram(*info) : std::string();
}

std::string LComponentMissingMessage(std::string_view name) {
    std::string text = "Sonetto cannot install the required install-on-demand component \"" +
                       std::string(name) + "\".";
    // For an adapter such as aacenc the text names ffmpeg as the program, since that is what the
    // package brings. An unknown name gets the first sentence alone.
    if (const LComponentInfo* info = LFindComponentInfo(name))
        text += " Please install the Debian package \"" + std::string(info->package) +
                "\" (it provides the program \"" +
                std::string(info->adapter ? std::string_view("ffmpeg") : info->program) +
                "\") and try again.";
    return text;
}

LProcessResult ProcessInstallOnDemand(LProgressDialog& dialog, std::string_view name,
                                      LUserInterface* ui) {
    const LComponentInfo* info = LFindComponentInfo(name);
    const std::string pkcon = LFindOnPath("pkcon");
    if (!info || pkcon.empty()) {
        LTRACE("ProcessInstallOnDemand no PackageKit for %.*s", int(name.size()), name.data());
        return LProcessResult::kFailed;
    }
    const std::string package(info->package);
    // Without a user interface no question is asked and the installation starts at once.
    if (ui) {
        const LAnswer answer = ui->ShowMessage(
            "The component \"" + std::string(name) + "\" needs the Debian package \"" + package +
                "\", which is not installed. Do you want to install it now?",
            "Install-on-Demand", LMessageIcon::Question, LMessageButtons::YesNo);
        if (answer != LAnswer::Yes)
            return LProcessResult::kCancelled;
    }
    dialog.SetText(0, "Running install-on-demand");
    dialog.SetText(1, package);
    return ProcessRunCommandLineProcess(dialog, {pkcon, "--noninteractive", "install", package},
                                        kInstallTimeLimitMs);
}

LProcessResult LProcessGetComponentPath(LProgressDialog& dialog, std::string_view name,
                                        std::string& path, LUserInterface* ui) {
    path = LComponentLocate(name);
    if (!path.empty())
        return LProcessResult::kDone;
    // Only a cancel ends the step here. A failed installation is not reported by itself: the
    // second search decides, so a program that is there after all is still used.
    if (ProcessInstallOnDemand(dialog, name, ui) == LProcessResult::kCancelled)
        return LProcessResult::kCancelled;
    path = LComponentLocate(name);
    if (!path.empty())
        return LProcessResult::kDone;
    dialog.ShowError(LComponentMissingMessage(name));
    return LProcessResult::kFailed;
}

} // namespace sonetto
