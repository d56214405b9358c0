#include "support/LRecordingMainView.h"

namespace sonetto::test {

bool LRecordingMainView::Refreshed(unsigned what) const {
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
