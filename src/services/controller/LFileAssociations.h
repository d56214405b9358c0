#pragma once
// What the options sheet asks of the desktop's file associations: whether Sonetto opens a file
// extension, making it the opener (and undoing that), and the file manager's "Edit with Sonetto"
// action. The shell layer implements it and hands it to MainDialog::SetFileAssociations; without
// one the General page shows the extension list and the context-menu box disabled and changes
// nothing. Extensions are given with their dot (".wav").

#include <string_view>

namespace sonetto {

class LFileAssociations {
public:
    virtual ~LFileAssociations() = default;

    // True when files of the extension open with Sonetto.
    virtual bool IsRegistered(std::string_view extension) = 0;
    // Makes Sonetto their opener, with `description` as the file type's name; the opener they had
    // is kept so that Restore can bring it back. False when it could not be changed.
    virtual bool Register(std::string_view extension, std::string_view description) = 0;
    // Brings back the opener the extension had before Sonetto took it.
    virtual bool Restore(std::string_view extension) = 0;
    // Adds or removes the file manager's action `verb` ("Edit with Sonetto") for the extension.
    virtual bool AddContextVerb(std::string_view extension, std::string_view verb) = 0;
    virtual bool RemoveContextVerb(std::string_view extension, std::string_view verb) = 0;
};

} // namespace sonetto
