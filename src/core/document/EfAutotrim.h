#pragma once
// Auto trim: deletes the quiet start and end of a document, judged on the cuts' peak summaries
// (".grf"), never on the audio itself, so it takes the same short time for any length.
//
// The summaries of the segments are laid into one table of 256-frame blocks (gains applied, a
// silent segment's blocks stay 0). The level is the document's own loudest peak byte lowered by
// the threshold in dB. The start is one block before the first block (from block 1 on) with a
// peak above the level, the end one block after the last one, so one block of margin remains on
// each side; without such blocks nothing changes.

#include <cstdint>

#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "process/LProgressDialog.h"

namespace sonetto {

// The operation's record: the document's audio and "Settings"/"AutoTrimThreshold".
struct EfAutotrim {
    LCutListAudio* audio = nullptr;
    int32_t thresholdDb = -20;
};

struct LAutoTrimRange {
    int32_t start = 0;
    int32_t end = 0;
};

// The range auto trim keeps; the threshold is limited to -127 ... 127 dB.
LAutoTrimRange FindAutoTrimRange(const LCutListAudio& audio, int32_t thresholdDb);

// Trims the document to FindAutoTrimRange (progress lines "AutoTrim" and "Please wait...");
// returns 0.
LProcessResult Process(LProgressDialog& dialog, EfAutotrim& record);

} // namespace sonetto
