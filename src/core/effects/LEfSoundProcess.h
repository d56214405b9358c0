#pragma once
// The parts every effect pass shares: the head of every effect record, the effect pump
// (Process(LEfSoundProcess)), the new cut a pass writes and then pastes over its range
// (ReplaceRange), and the generic apply of the streaming effects (ApplyEffect: the document's
// reader wrapped by a processor, pumped into a new cut).
//
// Effect sources start cold at the range start: filters, delay lines and level detectors hold
// nothing from before the range, and the output is exactly as long as the range. A range that
// holds no frame (sEnd <= sStart) changes nothing. The document changes only after a pass that
// is complete and whose every frame reached the disk; a cancelled or failed pass leaves it as it
// was and its cut files deleted.

#include <cstdint>
#include <functional>
#include <string_view>

#include "document/LCutListAudio.h"
#include "process/LProcess.h"
#include "stream/LSoundProcessor.h"
#include "stream/LSoundSource.h"

namespace sonetto {

// The three fields every effect record begins with, in this order.
struct LEfRange {
    LCutListAudio* audio = nullptr; // the document
    int32_t sEnd = 0;               // frame after the range
    int32_t sStart = 0;             // first frame of the range

    bool IsEmpty() const { return sEnd <= sStart; }
    int32_t Frames() const { return IsEmpty() ? 0 : sEnd - sStart; }
};

// The record of the effect pump.
struct LEfSoundProcess {
    LSoundSource source;
    LSoundSink sink; // may be empty: the frames are read and dropped
    int32_t sEnd = 0;
    int32_t sStart = 0;
};

// Seeks the source to sStart and moves sEnd - sStart frames into the sink in blocks of 8192
// (progress line 1 "Please wait...", the bar at done / total, cancel asked before every block and
// once more when all are done). 0 when every frame went in, at once for an empty range. 1 when
// cancelled (the frames so far are in the sink). 2 when the source has failed, the sink is
// unusable or has other channels than the source, or a write failed (the rest is not read).
LProcessResult Process(LProgressDialog& dialog, LEfSoundProcess& record);

// The frame of every pass that rewrites a range: 2 without a document, 0 at once for an empty
// range; otherwise `pass` writes the range's new audio into the sink it is given (the writer of a
// new cut in the document's format) and returns its result. A pass that returned 0 and whose
// frames all reached the disk replaces the range with the cut and gives 0. A writer that failed
// (no cut, a full disk) is shown with ShowError and gives 2. Any other result is returned as it
// is. Whatever the result but 0, the document is left as it was and the cut's files go.
LProcessResult ReplaceRange(LProgressDialog& dialog, const LEfRange& range,
                            const std::function<LProcessResult(LSoundSink sink)>& pass);

// The generic apply of the streaming effects: progress line 0 `text`; the whole document's reader
// wrapped by the processor and pumped over the range into a new cut, which then replaces the
// range. The processor must keep the document's format.
LProcessResult ApplyEffect(LProgressDialog& dialog, const LEfRange& range,
                           LSoundProcessor& processor, std::string_view text);

} // namespace sonetto
