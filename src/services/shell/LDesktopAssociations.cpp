/*
 * Makes the program the desktop's handler for audio file extensions, and undoes it. An extension
 * is turned into MIME types and their aliases; the program's desktop entry is rewritten to list
 * them, and the user's mimeapps.list is loaded into memory, edited and saved whole. Registering
 * first stores each default it replaces in the program's settings, which is what restoring later
 * reads and deletes. The context verb uses the same desktop entry and the added associations but
 * leaves the defaults alone. Files are written through one replace-by-rename helper, and the
 * desktop's caches are refreshed after the list is saved.
 */
#include "shell/LDesktopAssociations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <QMimeType>
#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/LFile.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "programs/LComponents.h"
#include "programs/LRunProgram.h"
#include "shell/LMimeAppsList.h"

namespace sonetto {

namespace {

using List = LMimeAppsList;
const std::string kOurs(LDesktopAssociations::kDesktopId);
// What SettingsReadKeyText gives for a missing backup (no stored value can hold this byte).
constexpr std::string_view kNoBackup = "\x01";

// A file that cannot be opened gives an empty string, so a user without a mimeapps.list starts
// from an empty list.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces a file whole: a temporary file beside it, then a rename, with the old file's mode.
bool ReplaceText(const std::string& path, const std::string& text) {
    const std::string folder(LPathFolder(path));
    if (!LFile::CreateFolderPath(folder, 0755))
        return false;
    struct stat old {};
    // A file that does not exist yet gets 0644. The mode has to be set explicitly because mkostemp
    // creates its file readable and writable by the owner alone.
    const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode) == 0;
    // write may take fewer bytes than asked, so the loop goes on from what was accepted. A result
    // of zero counts as failure, which keeps the loop from spinning without progress.
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the final name is not switched to contents that
    // have not reached the disk.
    ok = ok && fsync(fd) == 0;
    // close stands on the left of && so that the descriptor is released even after an earlier
    // failure, and an error it reports still stops the rename.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        // On failure the temporary file goes and the file at the path keeps its old contents.
        unlink(temporary.c_str());
        LTRACE("LDesktopAssociations cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// ".WAV" gives "wav"; nothing for an extension that cannot be one.
std::optional<std::string> ExtensionName(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    // Callers rely on a returned name being 1 to 32 characters of lower-case letters, digits, '_',
    // '-' and '+'. It is put unescaped into a MIME type, a glob pattern, an XML text and a file
    // name, so widening the set means escaping it in each of those places.
    if (extension.empty() || extension.size() > 32)
        return std::nullopt;
    std::string name;
    for (const char c : extension) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+';
        if (!plain)
            return std::nullopt;
        name.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return name;
}

// The name begins with "audio/", so IsAudioType accepts it and an extension the system does not
// know is still handled as audio. For "abc" it is "audio/x-sonetto-abc".
std::string OwnType(const std::string& name) {
    return "audio/x-sonetto-" + name;
}

// The names the desktop may look a type up by: the type and its aliases ("audio/vnd.wave" is also
// "audio/x-wav" and "audio/wav"), so every reader finds the line.
std::vector<std::string> NamesOf(const std::string& type) {
    std::vector<std::string> names = {type};
    const QMimeType found = QMimeDatabase().mimeTypeForName(QString::fromStdString(type));
    if (found.isValid()) {
        const std::string canonical = found.name().toStdString();
        if (canonical != type)
            names.push_back(canonical);
        for (const QString& alias : found.aliases())
            if (alias.toStdString() != type)
                names.push_back(alias.toStdString());
    }
    // The type asked for stays first; the rest is sorted so that unique, which drops adjacent
    // equals only, removes every repeat. The list has at least one element, so begin() + 1 is
    // valid even when the database does not know the type.
    std::sort(names.begin() + 1, names.end());
    names.erase(std::unique(names.begin() + 1, names.end()), names.end());
    return names;
}

List LoadMimeApps() {
    List list;
    list.Parse(ReadText(LDesktopAssociations::MimeAppsPath()));
    return list;
}

bool SaveMimeApps(const List& list) {
    return ReplaceText(LDesktopAssociations::MimeAppsPath(), list.Serialize());
}

// Only the front of the list counts: with another program's id before ours the answer is false, as
// it is when there is no value.
bool FirstIsOurs(const std::optional<std::string>& value) {
    if (!value)
        return false;
    const std::vector<std::string> ids = List::SplitList(*value);
    return !ids.empty() && ids.front() == kOurs;
}

// Adds Sonetto to (or takes it off) a type's [Added Associations] list.
void SetAdded(List& list, const std::string& type, bool added) {
    // An id already present keeps its position, and a new one goes to the front. Ids of other
    // programs are kept in both directions, and the key is removed once our id was the last one in
    // it.
    std::vector<std::string> ids = List::SplitList(list.Get(List::kAdded, type).value_or(""));
    const bool present = std::find(ids.begin(), ids.end(), kOurs) != ids.end();
    if (added && !present) {
        ids.insert(ids.begin(), kOurs);
        list.Set(List::kAdded, type, List::JoinList(ids));
    } else if (!added && present) {
        std::erase(ids, kOurs);
        if (ids.empty())
            list.Remove(List::kAdded, type);
        else
            list.Set(List::kAdded, type, List::JoinList(ids));
    }
}

// The values of our desktop entry that registering keeps: the types it lists.
std::vector<std::string> EntryTypes() {
    // Only the main group is read: a MimeType line under another "[...]" header is ignored,
    // because each header sets the flag anew. A missing entry gives no types. The 9 is the length
    // of "MimeType=".
    std::vector<std::string> types;
    std::ifstream in(LDesktopAssociations::DesktopEntryPath());
    std::string line;
    bool main = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[')
            main = line == "[Desktop Entry]";
        else if (main && line.rfind("MimeType=", 0) == 0)
            types = List::SplitList(std::string_view(line).substr(9));
    }
    return types;
}

std::string EntryExecOf(const std::string& programPath) {
    return LDesktopExecArgument(programPath);
}

// Writes Sonetto's desktop entry for the program, listing `types` besides those it lists already.
bool WriteDesktopEntry(const std::string& programPath, const std::vector<std::string>& types,
                       std::string_view verbText) {
    const std::string exec = EntryExecOf(programPath);
    if (exec.empty())
        return false;
    // The entry is one file shared by all extensions and is written anew each time, so the types
    // already in it must be carried over; otherwise registering "flac" would drop the types listed
    // for "wav". The action has one name too, so the verb text written last applies to every type.
    std::vector<std::string> all = EntryTypes();
    for (const std::string& type : types)
        if (std::find(all.begin(), all.end(), type) == all.end())
            all.push_back(type);
    std::string verb(verbText.empty() ? LDesktopAssociations::kVerbText : verbText);
    // A line break in the text would end the Name line and let the rest be read as further keys,
    // so control characters become spaces.
    for (char& c : verb)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.4\n"
                       "Name=Sonetto\n"
                       "GenericName=Audio Editor\n"
                       "Comment=Record, edit and convert audio files\n"
                       "Exec=" +
                       exec +
                       " %F\n"
                       "Icon=sonetto\n"
                       "Terminal=false\n"
                       "Categories=AudioVideo;Audio;AudioVideoEditing;\n"
                       "MimeType=" +
                       List::JoinList(all) +
                       "\n"
                       "StartupWMClass=sonetto\n"
                       "Actions=EditWithSonetto;\n"
                       "\n"
                       "[Desktop Action EditWithSonetto]\n"
                       "Name=" +
                       verb +
                       "\n"
                       "Exec=" +
                       exec + " -runedit %f\n";
    return ReplaceText(LDesktopAssociations::DesktopEntryPath(), text);
}

// Describes Sonetto's own type of an extension the system does not know, for every program.
bool WriteOwnType(const std::string& name, std::string_view description) {
    // The description goes into XML text, so the markup characters are escaped and control
    // characters left out. Bytes from 0x80 up pass unchanged, which keeps UTF-8 text whole. If
    // nothing remains, the comment falls back to the name, as in "abc audio".
    std::string comment;
    for (const char c : description) {
        if (c == '<')
            comment += "&lt;";
        else if (c == '>')
            comment += "&gt;";
        else if (c == '&')
            comment += "&amp;";
        else if (static_cast<unsigned char>(c) >= 0x20)
            comment.push_back(c);
    }
    const std::string folder = LPathJoin(LFile::GetDataHome(), "mime");
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        OwnType(name) +
        "\">\n"
        "    <comment>" +
        (comment.empty() ? name + " audio" : comment) +
        "</comment>\n"
        "    <glob pattern=\"*." +
        name +
        "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    if (!ReplaceText(LPathJoin(folder, "packages/sonetto-" + name + ".xml"), text))
        return false;
    // The package file is already in place here, so a missing or failing tool is not an error for
    // the caller; a failure is only logged.
    std::string ignored;
    if (!LFindOnPath("update-mime-database").empty() &&
        !RunAndCollectOutput({"update-mime-database", folder}, 30000, ignored))
        LTRACE("LDesktopAssociations update-mime-database failed");
    return true;
}

// Tells the desktop that the associations changed (its cache of desktop entries by type).
void TellTheDesktop() {
    std::string ignored;
    if (!LFindOnPath("update-desktop-database").empty() &&
        !RunAndCollectOutput(
            {"update-desktop-database", "-q", LPathJoin(LFile::GetDataHome(), "applications")},
            30000, ignored))
        LTRACE("LDesktopAssociations update-desktop-database failed");
}

bool SameExec(const std::string& programPath) {
    // This must match, character for character, the main Exec line WriteDesktopEntry produces. An
    // entry written for a program at another path therefore does not match, and neither does the
    // action's line, which ends in "-runedit %f".
    const std::string wanted = "Exec=" + EntryExecOf(programPath) + " %F";
    std::ifstream in(LDesktopAssociations::DesktopEntryPath());
    std::string line;
    while (std::getline(in, line))
        if (line == wanted)
            return true;
    return false;
}

} // namespace

// Quotes and escapes one argument for an Exec line in two passes: first the Exec rules, then those
// of the file's strings. "/opt/my app" only gains surrounding quotes, while a$b becomes "a\$b" in
// the first pass and "a\\$b" in the second. An empty result means the argument cannot be written,
// since it holds a control character; an empty argument gives a pair of quotes instead, so callers
// can tell the two apart.
std::string LDesktopExecArgument(std::string_view argument) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = argument.empty();
    for (const char c : argument) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return {};
        if (kReserved.find(c) != std::string_view::npos)
            quote = true;
    }
    std::string unescaped;
    if (quote)
        unescaped.push_back('"');
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            unescaped.push_back('\\');
        unescaped.push_back(c);
        // A percent sign starts a field code such as %F, so a literal one is doubled. This is
        // independent of quoting: "50%" becomes 50%% without quotes.
        if (c == '%')
            unescaped.push_back('%');
    }
    if (quote)
        unescaped.push_back('"');
    // The Exec value is a string of the file format, whose own escape doubles every backslash.
    std::string written;
    for (const char c : unescaped) {
        if (c == '\\')
            written.push_back('\\');
        written.push_back(c);
    }
    return written;
}

std::string LDesktopAssociations::MimeAppsPath() {
    return LPathJoin(LFile::GetConfigHome(), "mimeapps.list");
}

std::string LDesktopAssociations::DesktopEntryPath() {
    return LPathJoin(LPathJoin(LFile::GetDataHome(), "applications"), kDesktopId);
}

std::string LDesktopAssociations::ProgramPath() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // failure gives an empty string.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

bool LDesktopAssociations::IsAudioType(std::string_view type) {
    return type.rfind("audio/", 0) == 0;
}

std::vector<std::string> LDesktopAssociations::TypesOf(std::string_view extension) {
    const std::optional<std::string> name = ExtensionName(extension);
    if (!name)
        return {};
    std::vector<std::string> types;
    const QList<QMimeType> found =
        QMimeDatabase().mimeTypesForFileName(QString::fromStdString("file." + *name));
    for (const QMimeType& type : found)
        types.push_back(type.name().toStdString());
    // The result is empty only for an extension ExtensionName refuses. Callers use that as their
    // validity test, and Register dereferences the name on the strength of it.
    if (types.empty())
        types.push_back(OwnType(*name));
    // The audio types first: they are what the extension is registered for.
    std::stable_partition(types.begin(), types.end(),
                          [](const std::string& type) { return IsAudioType(type); });
    return types;
}

// The steps run from what others depend on to what depends on it: the type's description, the
// desktop entry, the backups, then the list that names the entry. A failure returns at once, so
// mimeapps.list stays unwritten, though earlier steps are not undone.
bool LDesktopAssociations::Register(std::string_view extension, std::string_view description,
                                    const std::string& programPath) {
    const std::vector<std::string> types = TypesOf(extension);
    if (types.empty() || LDesktopExecArgument(programPath).empty())
        return false;
    const std::string name = *ExtensionName(extension);
    // This holds when the database knows no type for the extension, and also when it reports our
    // own type from an earlier registration; the description is then written again.
    if (types.front() == OwnType(name) && !WriteOwnType(name, description))
        return false;
    std::vector<std::string> listed;
    for (const std::string& type : types)
        for (const std::string& alias : NamesOf(type))
            listed.push_back(alias);
    if (!WriteDesktopEntry(programPath, listed, kVerbText))
        return false;
    List list = LoadMimeApps();
    for (const std::string& type : types) {
        for (const std::string& alias : NamesOf(type)) {
            SetAdded(list, alias, true);
            if (!IsAudioType(type))
                continue;
            // The current default is stored only if it is not ours and no backup exists, so
            // registering twice cannot overwrite the user's choice. With "other.desktop;" as
            // default that text is stored; with none, an empty string is, which Restore takes as
            // "remove the line". An alias met again under a second type already reads as ours and
            // is skipped.
            const std::optional<std::string> current = list.Get(List::kDefaults, alias);
            if (!FirstIsOurs(current) &&
                SettingsReadKeyText(keys::FileTypesBackup::kSection, alias, kNoBackup) ==
                    kNoBackup &&
                !SettingsWriteText(keys::FileTypesBackup::kSection, alias, current.value_or("")))
                return false; // no default is replaced without its backup
            list.Set(List::kDefaults, alias, kOurs + ";");
        }
    }
    if (!SaveMimeApps(list))
        return false;
    TellTheDesktop();
    return true;
}

bool LDesktopAssociations::IsRegistered(std::string_view extension,
                                        const std::string& programPath) {
    const std::vector<std::string> types = TypesOf(extension);
    if (types.empty() || !SameExec(programPath))
        return false;
    const List list = LoadMimeApps();
    // TypesOf puts audio types first, so the front one tells whether there are any. If so, each
    // audio type must have us as its default and other types are ignored; if not, each type must
    // list us among its added associations, since Register sets no default for those.
    const bool anyAudio = IsAudioType(types.front());
    for (const std::string& type : types) {
        if (anyAudio && IsAudioType(type) && !FirstIsOurs(list.Get(List::kDefaults, type)))
            return false;
        if (!anyAudio) {
            const auto ids = List::SplitList(list.Get(List::kAdded, type).value_or(""));
            if (std::find(ids.begin(), ids.end(), kOurs) == ids.end())
                return false;
        }
    }
    return true;
}

// Undoes the defaults alone: the desktop entry and the added associations stay. Having no backup
// to put back still counts as success, and the list is then not rewritten.
bool LDesktopAssociations::Restore(std::string_view extension) {
    const std::vector<std::string> types = TypesOf(extension);
    if (types.empty())
        return false;
    List list = LoadMimeApps();
    bool changed = false;
    for (const std::string& type : types) {
        if (!IsAudioType(type))
            continue;
        for (const std::string& alias : NamesOf(type)) {
            const std::string backup =
                SettingsReadKeyText(keys::FileTypesBackup::kSection, alias, kNoBackup);
            // No backup means Register replaced nothing under this name, or that an earlier type
            // sharing the alias has already used it up.
            if (backup == kNoBackup)
                continue;
            if (FirstIsOurs(list.Get(List::kDefaults, alias))) {
                if (backup.empty())
                    list.Remove(List::kDefaults, alias);
                else
                    list.Set(List::kDefaults, alias, backup);
                changed = true;
            }
            // Put back or not, the backup is spent: a default the user chose since is theirs.
            SettingsDeleteValue(keys::FileTypesBackup::kSection, alias);
        }
    }
    if (changed && !SaveMimeApps(list))
        return false;
    if (changed)
        TellTheDesktop();
    return true;
}

// Offers the program for the extension without making it the default, so no backup is taken. An
// empty verb text gives the standard one.
bool LDesktopAssociations::AddContextVerb(std::string_view extension, std::string_view verbText,
                                          const std::string& programPath) {
    const std::vector<std::string> types = TypesOf(extension);
    if (types.empty())
        return false;
    std::vector<std::string> listed;
    for (const std::string& type : types)
        for (const std::string& alias : NamesOf(type))
            listed.push_back(alias);
    if (!WriteDesktopEntry(programPath, listed, verbText))
        return false;
    List list = LoadMimeApps();
    for (const std::string& alias : listed)
        SetAdded(list, alias, true);
    if (!SaveMimeApps(list))
        return false;
    TellTheDesktop();
    return true;
}

bool LDesktopAssociations::RemoveContextVerb(std::string_view extension) {
    const std::vector<std::string> types = TypesOf(extension);
    if (types.empty())
        return false;
    List list = LoadMimeApps();
    // The desktop entry keeps its types and its action; only the added associations go. Register
    // makes the same associations, so for an extension without audio types IsRegistered gives
    // false afterwards.
    for (const std::string& type : types)
        for (const std::string& alias : NamesOf(type))
            SetAdded(list, alias, false);
    if (!SaveMimeApps(list))
        return false;
    TellTheDesktop();
    return true;
}

} // namespace sonetto
