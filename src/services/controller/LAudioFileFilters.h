#pragma once
// The file type lists of the Open, Insert File and Save As dialogs.

#include <vector>

#include "controller/LUserInterface.h"

namespace sonetto {

// The file types of the Open dialog, in order ("All Files" first).
const std::vector<LFileFilter>& OpenAudioFileFilters();
// The program's audio file filter ("Audio Files" with every extension it opens).
const LFileFilter& AudioFilesFilter();
// The file types of the Save As dialog, in order.
const std::vector<LFileFilter>& SaveAudioFileFilters();
// The extension a filter's files get: its first pattern's (".aif" for "*.aif;*.aiff"); empty for
// a pattern without one.
std::string FilterExtension(const LFileFilter& filter);

} // namespace sonetto
