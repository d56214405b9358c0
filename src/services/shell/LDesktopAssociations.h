#pragma once
// Making Sonetto the program that opens audio file types, and undoing it, the freedesktop way:
//   - a file extension stands for its MIME types (QMimeDatabase); an extension the system does not
//     know gets a type of Sonetto's own ("audio/x-sonetto-vox"), described in
//     $XDG_DATA_HOME/mime/packages;
//   - registering writes Sonetto's desktop entry ($XDG_DATA_HOME/applications/sonetto.desktop,
//     with the program's path and the types) and puts it as the type's line of
//     [Default Applications] in $XDG_CONFIG_HOME/mimeapps.list. The line it replaces is kept in
//     the settings section "FileTypesBackup" first; registering again keeps that first backup, so
//     restoring brings back the other program, never Sonetto itself;
//   - restoring puts the backup back, but only while the default is still Sonetto (a program the
//     user chose since stays);
//   - the "Edit with" verb is the entry's "Edit with Sonetto" action plus the type's
//     [Added Associations] line, which lists Sonetto under the file manager's "Open With".
// A type that is not audio (".raw" is also a camera image type, ".asf" a video type) only ever
// joins "Open With": Sonetto never becomes its default. Extensions that share a type (".aif" and
// ".aiff", ".mp3" and ".mpga") are registered and restored together, since the type is what the
// desktop stores. Every other line of mimeapps.list stays as it was; the file is replaced whole
// (temporary file, then rename).
//
// LDesktopFileAssociations hands these to the options dialog's file-type page (the controller's
// LFileAssociations); every call reads the files anew.

#include <string>
#include <string_view>
#include <vector>

#include "controller/LFileAssociations.h"

namespace sonetto {

class LDesktopAssociations {
public:
    static constexpr std::string_view kDesktopId = "sonetto.desktop";
    static constexpr std::string_view kVerbText = "Edit with Sonetto";

    // The MIME types of an extension (".wav", any case), the system's own names; Sonetto's own type
    // for one the system does not know. Nothing for an extension that cannot be one (blanks, "/").
    static std::vector<std::string> TypesOf(std::string_view extension);
    static bool IsAudioType(std::string_view type);

    // Makes Sonetto (`programPath`) the opener of the extension's audio types and lists it for the
    // others. False when a file could not be written (nothing is half-written).
    static bool Register(std::string_view extension, std::string_view description,
                         const std::string& programPath);
    // True when every audio type of the extension opens with this program (or, for an extension
    // without audio types, when it is listed under "Open With").
    static bool IsRegistered(std::string_view extension, const std::string& programPath);
    // Gives the extension's types back to the programs they had before; a type without a backup,
    // or whose default is no longer Sonetto, stays as it is.
    static bool Restore(std::string_view extension);

    // The "Edit with" verb for the extension's types, and its removal.
    static bool AddContextVerb(std::string_view extension, std::string_view verbText,
                               const std::string& programPath);
    static bool RemoveContextVerb(std::string_view extension);

    // This program's own path (what the desktop entry starts).
    static std::string ProgramPath();
    // Where the files are: $XDG_CONFIG_HOME/mimeapps.list and Sonetto's desktop entry.
    static std::string MimeAppsPath();
    static std::string DesktopEntryPath();
};

// An argument of a desktop entry's Exec line, quoted as the Desktop Entry rules ask: in double
// quotes when it holds a reserved character (blank, quote, "$", ...), with "\"", "`", "$" and "\"
// escaped inside, "%" doubled, and the backslashes of that written once more as the string
// escape of the file's format. Empty for an argument with a control character, which an Exec line
// cannot carry.
std::string LDesktopExecArgument(std::string_view argument);

// The options dialog's file associations for this program, on the desktop's files.
class LDesktopFileAssociations final : public LFileAssociations {
public:
    bool IsRegistered(std::string_view extension) override {
        return LDesktopAssociations::IsRegistered(extension, LDesktopAssociations::ProgramPath());
    }
    bool Register(std::string_view extension, std::string_view description) override {
        return LDesktopAssociations::Register(extension, description,
                                              LDesktopAssociations::ProgramPath());
    }
    bool Restore(std::string_view extension) override {
        return LDesktopAssociations::Restore(extension);
    }
    bool AddContextVerb(std::string_view extension, std::string_view verb) override {
        return LDesktopAssociations::AddContextVerb(extension, verb,
                                                    LDesktopAssociations::ProgramPath());
    }
    bool RemoveContextVerb(std::string_view extension, std::string_view /*verb*/) override {
        return LDesktopAssociations::RemoveContextVerb(extension);
    }
};

} // namespace sonetto
