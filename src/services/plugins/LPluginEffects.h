#pragma once
// The two plug-in passes: the temporary document (a copy of the selection) read through the
// plug-in's effect source and written back into itself by the pump, which limits the plug-in's
// output to full scale. A plug-in that cannot be run fails the pass before anything is written,
// with "Applying VST effect FAILED." (or the LV2 text) and the reason.

#include <string>
#include <string_view>

#include "document/LCutListAudio.h"
#include "process/LProcess.h"

namespace sonetto {

inline constexpr std::string_view kVSTFailedText = "Applying VST effect FAILED.";
inline constexpr std::string_view kLV2FailedText = "Applying LV2 effect FAILED.";

struct ProcessApplyVSTEffect {
    LCutListAudio* document = nullptr; // the temporary document
    std::string path;
};

struct ProcessApplyLV2Effect {
    LCutListAudio* document = nullptr;
    std::string uri;
};

// 0 when the whole document went through the plug-in; 1 when cancelled; 2 when the plug-in could
// not be run, or the pump or the writer failed. Only a result of 0 changes the document. A hang
// inside one of the plug-in's blocks cannot be cancelled: the scan's test run is the guard.
LProcessResult Process(LProgressDialog& dialog, ProcessApplyVSTEffect& record);
LProcessResult Process(LProgressDialog& dialog, ProcessApplyLV2Effect& record);

} // namespace sonetto
