#pragma once
// The counted handles through which every source and sink is held.

#include "base/LRef.h"
#include "stream/LSoundSinkBase.h"
#include "stream/LSoundSourceBase.h"

namespace sonetto {

// A source handle is never empty: a new or reset handle holds a fresh empty source (LSRCNull),
// so code that forgets to assign a real source reads silence and fails every state check instead
// of touching nothing.
class LSoundSource {
public:
    LSoundSource();
    // Takes a new source; a null pointer is reported and replaced by the empty source.
    explicit LSoundSource(LSoundSourceBase* source);
    template <class T> LSoundSource(const LRef<T>& source) : LSoundSource(source.Get()) {}

    void Reset();

    LSoundSourceBase* Get() const { return m_ref.Get(); }
    LSoundSourceBase* operator->() const { return m_ref.Get(); }
    LSoundSourceBase& operator*() const { return *m_ref; }

private:
    LRef<LSoundSourceBase> m_ref;
};

// A sink handle may hold nothing.
using LSoundSink = LRef<LSoundSinkBase>;

} // namespace sonetto
