/*
 * Supplies the silent empty source and the handle operations that fall back to it.
 */
#include "stream/LSoundSource.h"

#include <algorithm>

#include "stream/LSRCNull.h"

namespace sonetto {

LSRCNull::LSRCNull(uint8_t state) : LSoundSourceBase(11025, 1, kWidePeakBound) {
    SetState(state);
}

void LSRCNull::Read(LSample* buffer, int32_t frames) {
    if (frames > 0)
        std::fill_n(buffer, frames, 0);
}

// A new object per handle, because SetSampleRate and SetChannels change the source and would show
// through every handle sharing it.
LSoundSource::LSoundSource() : m_ref(new LSRCNull) {}

LSoundSource::LSoundSource(LSoundSourceBase* source)
    : m_ref(source ? LRef<LSoundSourceBase>(source) : LRef<LSoundSourceBase>(new LSRCNull)) {
    if (!source)
        LTRACE("LRef<T>::LRef Assigning a NULL object to a LRef object - do a pointer validity "
               "check first!");
}

void LSoundSource::Reset() {
    m_ref = LRef<LSoundSourceBase>(new LSRCNull);
}

} // namespace sonetto
