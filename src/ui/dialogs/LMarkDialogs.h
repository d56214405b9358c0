#pragma once
// The dialogs of tags, bookmarks and regions: "LTextEditDlg" (a name under a prompt), "Edit Audio
// Tags" (LAudioTagDataEditor), "Select to Bookmark", "Export Region(s)" (29), "Assemble Option"
// (33) and "Assemble Region(s)" (34). Each runs modal on its values record and fills it on OK.

#include <QWidget>

#include "controller/LUserInterface.h"

namespace sonetto {

bool RunMarkDialog(QWidget* owner, LTextEditValues& values);
bool RunMarkDialog(QWidget* owner, LAudioTagValues& values);
bool RunMarkDialog(QWidget* owner, LSelectToBookmarkValues& values);
bool RunMarkDialog(QWidget* owner, LExportRegionsValues& values);
bool RunMarkDialog(QWidget* owner, LAssembleRegionsValues& values);

// The genre list's starting row for a GENRE value: the last name equal to it without regard to
// case, else the first ("Blues").
int GenreRowFor(const std::string& genre);

} // namespace sonetto
