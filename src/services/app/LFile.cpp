/*
 * Works out the program's folders from the environment and creates them on request. A base comes
 * from the XDG variable, else from HomeFolder plus a relative default, and ProductFolder adds the
 * two program levels; an empty string passes through each step to mean that no base is known.
 */
#include "app/LFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/LPath.h"

namespace sonetto {

namespace {

constexpr std::string_view kMakerFolder = "Halvorn Sonics";
constexpr std::string_view kProductFolder = "Sonetto";

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null found, so both are tested. pw_dir points into
    // buffer, and the returned string copies it before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// The base folder named by an XDG variable; a relative value is ignored, as the rules demand.
std::string XdgBaseFolder(const char* variable, std::string_view homeRelative) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    return LPathJoin(home, homeRelative);
}

std::string ProductFolder(const std::string& base) {
    if (base.empty())
        return {};
    return LPathJoin(LPathJoin(base, kMakerFolder), kProductFolder);
}

} // namespace

std::string LFile::GetConfigHome() {
    return XdgBaseFolder("XDG_CONFIG_HOME", ".config");
}

std::string LFile::GetDataHome() {
    return XdgBaseFolder("XDG_DATA_HOME", ".local/share");
}

std::string LFile::GetSharedDataFolderApp() {
    const std::string folder = ProductFolder(XdgBaseFolder("XDG_DATA_HOME", ".local/share"));
    if (!folder.empty())
        CreateFolderPath(folder);
    return folder;
}

std::string LFile::GetConfigFolderApp() {
    return ProductFolder(XdgBaseFolder("XDG_CONFIG_HOME", ".config"));
}

bool LFile::FolderExists(std::string_view path) {
    struct stat info {};
    return stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LFile::CreateFolderPath(std::string_view path, unsigned mode) {
    if (path.empty())
        return false;
    std::string partial;
    partial.reserve(path.size());
    size_t pos = 0;
    // Makes each prefix from the top down: "/a//b" tries "/a", then "/a//b"; the empty prefix
    // before the first slash and "/a/" are skipped.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string_view::npos)
            next = path.size();
        partial.assign(path.substr(0, next));
        pos = next + 1;
        if (partial.empty() || partial.back() == '/')
            continue;
        if (mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST also comes back when a plain file has the name, so only this check proves a folder is
    // there.
    return FolderExists(path);
}

} // namespace sonetto
