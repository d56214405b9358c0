#pragma once
// The manual: HTML pages shipped with the program, opened in the desktop's browser. They are
// looked for in "help" beside the program (the build tree), then in the installed share folder
// ("../share/sonetto/help" from the program's folder).

#include <functional>
#include <string>
#include <string_view>

class QUrl;
class QWidget;

namespace sonetto {

// The folder of the pages; empty when none is found.
std::string LHelpFolder();

// Opens a page ("index.html", "edit.html#trim"; empty: the contents). False when the pages or
// the browser cannot be found.
bool LOpenHelp(std::string_view page = {});

// Opens a page as LOpenHelp does; when it cannot, says so in a box over `parent` (where the pages
// are, when it is the browser that is missing).
void LShowHelp(QWidget* parent, std::string_view page = {});

// Replaces the way pages are opened (tests); an empty function goes back to the browser.
void LSetHelpOpener(std::function<bool(const QUrl&)> opener);

} // namespace sonetto
