/*
 * Keeps what a test wants to inspect after driving the controller. Levels and spectra are copied
 * out of the references passed in; Clear empties just the refresh and file-window lists, so
 * counters and the status text run on.
 */
#include "support/LRecordingMainView.h"

#include "devices/LSoundLevels.h"
#include "effects/LSpectrumLevels.h"

namespace sonetto::test {

void LRecordingMainView::ShowLevels(const LSoundLevels& levels) {
    ++levelCount;
    lastLevelChannels = levels.count;
    lastLevel = levels.count ? levels.level[0] : 0;
}

void LRecordingMainView::ShowSpectrumView(const LSpectrumLevels& levels) {
    spectra.emplace_back(levels.levels.begin(), levels.levels.end());
}

bool LRecordingMainView::Refreshed(unsigned what) const {
    // A single refresh must carry all the bits: after refreshes of 1 and 2, asking for 3 gives
    // false.
    for (unsigned done : refreshes)
        if ((done & what) == what)
            return true;
    return false;
}

void LRecordingMainView::Clear() {
    refreshes.clear();
    created.clear();
    destroyed.clear();
    activated.clear();
    redrawn.clear();
    arranged.clear();
}

} // namespace sonetto::test
