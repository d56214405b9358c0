#pragma once
// A processor holds the parameters of one processing step and wraps a source with it. Converters,
// the peak limiter and every effect are processors; they are usually short-lived local objects.

#include "stream/LSoundSource.h"

namespace sonetto {

class LSoundProcessor {
public:
    // A new handle that applies the step to `source`, or `source` itself when nothing needs doing.
    virtual LSoundSource OpenSource(LSoundSource source) = 0;

protected:
    ~LSoundProcessor() = default;
};

} // namespace sonetto
