#pragma once
// The pump: moves a whole source into a sink in blocks of 8192 frames inside a progress window,
// after making the source deliver the sink's rate and channel count and limiting any source that
// may exceed 16-bit full scale.

#include <string>

#include "process/LProcess.h"
#include "stream/LSoundSource.h"

namespace sonetto {

struct LPRSourceToSink {
    std::string caption; // the progress window's first line
    LSoundSource source;
    LSoundSink sink; // may be empty, which fails
};

// 0 when the whole source went into the sink, 1 when the user cancelled (the sink keeps the
// blocks written so far; the caller decides), 2 when the source has failed, the sink is missing
// or unusable, the converted source still differs from the sink's format, or the sink reports a
// failed write. In the first three cases nothing is written.
LProcessResult Process(LProgressDialog& dialog, LPRSourceToSink& record);

} // namespace sonetto
