#pragma once
// Writes a document to a 16-bit PCM WAV file, the way Save and the system clipboard need it until
// the save dispatch of every format exists. The file is written under a temporary name beside
// the target and put in place only when complete, so a failed save never replaces a good file.

#include <string>

#include "app/LProgressDialog.h"
#include "document/LCutListAudio.h"

namespace sonetto {

struct LWaveSave {
    const LCutListAudio* audio = nullptr;
    std::string path;
};

// 0 saved, 1 cancelled, 2 failed: "Unable to create file \"%s\"for saving." (with the progress
// window's ShowError) when the file cannot be made or is not a ".wav" file, or a failed write.
int Process(LProgressDialog& dialog, LWaveSave& record);

} // namespace sonetto
