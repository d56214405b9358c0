#pragma once
// What the record dialog records into and plays from: two documents in the format of the document
// being recorded into, the head H and the take T. A recording at a position keeps what lies before
// the position as the head and makes the take the new recording; reading merges the head back in
// front of the take.
//
// Made by MainDialog::CmRecord with T a copy of the active document and H empty; when the dialog
// closes with a recording, the command pastes T as it stands.

#include <cstdint>

#include "document/LCutListAudio.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LRecordTarget {
public:
    // T a copy of `document`'s segments, H empty, both in its format.
    explicit LRecordTarget(const LCutListAudio& document);

    // Merges, then a reader over T.
    LSoundSource GetSource();
    // Merges, keeps T's frames before `milliseconds` (converted at the rate) as the head, and
    // returns a writer that makes T the new recording when its last handle goes.
    LSoundSink GetSink(int32_t milliseconds);

    // T = H followed by T; H empty afterwards.
    void Merge();

    const LCutListAudio& GetHead() const { return m_head; }
    const LCutListAudio& GetTake() const { return m_take; }
    int32_t GetSampleRate() const { return m_take.GetSampleRate(); }
    uint8_t GetChannels() const { return m_take.GetChannels(); }

private:
    LCutListAudio m_head;
    LCutListAudio m_take;
};

} // namespace sonetto
