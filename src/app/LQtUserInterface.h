#pragma once
// The Qt side of the controller's user interface: message boxes with the program's texts and
// titles, the open and save dialogs, and the small value dialogs by name. The controller calls
// these and never sees a widget; tests of the controller use a scripted stand-in instead.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/LFileFilters.h"

class QWidget;

namespace sonetto {

enum class LAnswer { kOk, kYes, kNo, kCancel };
enum class LMessageIcon { kNone, kInformation, kQuestion, kExclamation, kError };
enum class LButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };

// What a file dialog starts with and what it gives back.
struct LFileDialogRequest {
    std::string title;
    std::string folder;        // initial folder; empty: the current one
    std::string fileName;      // initial name (save)
    std::string defaultSuffix; // added to a typed name without extension ("wav", "mp3")
    std::span<const LFileFilter> filters;
    int filterIndex = 1; // from 1
    bool multiple = false;
};

struct LFileDialogResult {
    std::vector<std::string> paths; // empty: cancelled
    std::string folder;             // the folder of the chosen files
    int filterIndex = 1;            // the filter in use at OK, from 1
};

class LQtUserInterface {
public:
    // `owner` parents every box and dialog (the main window); may be null.
    explicit LQtUserInterface(QWidget* owner) : m_owner(owner) {}

    LAnswer Ask(std::string_view text, std::string_view title, LButtons buttons,
                LMessageIcon icon) const;
    void ShowMessage(std::string_view text, std::string_view title,
                     LMessageIcon icon = LMessageIcon::kInformation) const;

    LFileDialogResult OpenFiles(const LFileDialogRequest& request) const;
    LFileDialogResult SaveFile(const LFileDialogRequest& request) const;

    QWidget* Owner() const { return m_owner; }

    // The Qt form of a filter list ("Wave Files (*.wav) (*.wav)"); the dialogs hide the second
    // pattern group, so the text shows as written.
    static std::string QtFilter(const LFileFilter& filter);

private:
    QWidget* m_owner;
};

} // namespace sonetto
