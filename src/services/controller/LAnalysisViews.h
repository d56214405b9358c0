#pragma once
// What the application controller keeps of its two analysis views (MainDialogAnalysis.cpp).
//
// The spectrum view follows the active document: it is refreshed whenever the cursor is set, the
// document changes or another one becomes active, and it closes when no document is left. While
// the player plays, the refreshes that follow the cursor wait for a tick of the main view, so
// that there are at most 30 a second whatever the rate of position notices.
//
// The temporal view belongs to the document it was computed from: closing that document closes
// it, and its Reselect button and clicks act on that document (making it the active one), with
// positions limited to its present length.

#include "effects/LSpectrumLevels.h"
#include "effects/LTFFTData.h"
#include "effects/LTFFTGraph.h"

namespace sonetto {

class LSEFile;

// The least time between two spectrum refreshes while the player plays: 30 a second at most.
inline constexpr int kSpectrumRefreshMilliseconds = 34;

struct LAnalysisViews {
    bool spectrumOpen = false;
    bool spectrumRefreshPending = false; // a tick has been asked for and has not come yet
    LSpectrumAnalyzer analyzer;
    LSpectrumLevels levels;

    LSEFile* temporalFile = nullptr; // nullptr while the temporal view is closed
    LTFFTData temporal;
    LTFFTViewState temporalState;
};

} // namespace sonetto
