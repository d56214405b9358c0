#pragma once
// The Qt side of the controller's user interface: message boxes with the program's texts and
// titles, and the open and save dialogs, owned by the main window. Its types mirror the
// controller's interface one to one, so the main window implements that interface by handing each
// call on; the small value dialogs are in LSmallDialogs.h.

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace sonetto {

class LQtUserInterface {
public:
    enum class Icon { None, Information, Question, Exclamation, Error };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct FileFilter {
        std::string text;    // "Wave Files (*.wav)"
        std::string pattern; // "*.wav", several separated by ";"
    };
    struct FileRequest {
        std::string title;
        std::string folder; // where the dialog starts; empty for the dialog's own choice
        std::string defaultExtension;
        std::vector<FileFilter> filters;
        int filterIndex = 1; // from 1; a save dialog reports the chosen one here
        bool multiSelect = false;
        bool mustExist = false;
        std::string fileName; // the name it starts with (a save dialog changes its extension
                              // with the chosen type)
    };

    // `owner` parents every box and dialog (the main window); may be null.
    explicit LQtUserInterface(QWidget* owner) : m_owner(owner) {}

    // Esc or the close box answer No in a Yes/No box and Cancel otherwise.
    Answer ShowMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) const;
    // False on Cancel; the chosen files in `paths`.
    bool AskOpenFiles(FileRequest& request, std::vector<std::string>& paths) const;
    // False on Cancel; the chosen type goes to request.filterIndex. An existing file is not asked
    // about here: the saving step asks with its own text.
    bool AskSaveFile(FileRequest& request, std::string& path) const;

    QWidget* Owner() const { return m_owner; }

    // The Qt form of a filter ("Wave Files (*.wav) (*.wav)"); the dialogs hide the pattern group
    // Qt reads, so the text shows as written.
    static std::string QtFilter(const FileFilter& filter);

private:
    QWidget* m_owner;
};

} // namespace sonetto
