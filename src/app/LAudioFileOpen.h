#pragma once
// Opening an audio file as a source, for the controller's loads (open, recent files, drops,
// insert file, the system clipboard). Only WAV files are read here until the open dispatch of
// every format exists; OpenAudioFileSource is the one call to replace then.

#include <string>
#include <vector>

#include "app/LUserInterface.h"
#include "stream/LSoundSource.h"

namespace sonetto {

// A source for the file, never nothing: a file that cannot be used gives an empty source whose
// state says why (4 cannot be opened, 3 damaged, 5 no codec).
LSoundSource OpenAudioFileSource(const std::string& path);

// The message shown for a source that could not be opened, by its state.
std::string AudioOpenErrorMessage(uint8_t state, const std::string& path);

// The file types of the Open dialog, in order ("All Files" first).
const std::vector<LFileFilter>& OpenAudioFileFilters();
// The program's audio file filter ("Audio Files" with every extension it opens).
const LFileFilter& AudioFilesFilter();
// The file types of the Save As dialog, in order.
const std::vector<LFileFilter>& SaveAudioFileFilters();

} // namespace sonetto
