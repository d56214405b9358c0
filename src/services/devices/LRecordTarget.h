#pragma once
// What the record dialog records into and plays from: two documents in the format of the document
// being recorded into, the head H and the take T. Together they are the dialog's timeline, which
// starts as a copy of the document. A recording at a position keeps what lies before the position
// as the head and makes the take the new recording; reading merges the head back in front of the
// take.
//
// The recording the dialog hands back is the timeline from the earliest position a take began at
// to its end: everything before that position is the document's own audio, unchanged. MainDialog::
// CmRecord puts it over the document from that position to the end of the selection (or the
// cursor). Before any take there is no recording at all, so a dialog that closes without recording
// changes nothing, whatever it answers.

#include <cstdint>

#include "devices/LPlayerOwner.h"
#include "document/LCutListAudio.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LRecordTarget : public LPlayerOwner {
public:
    // The timeline a copy of `document`'s segments (H empty, both in its format); the dialog
    // starts recording at `startFrame`.
    explicit LRecordTarget(const LCutListAudio& document, int32_t startFrame = 0);

    // Merges, then a reader over the timeline.
    LSoundSource GetSource() override;
    // Merges, keeps the timeline's frames before `milliseconds` (converted at the rate) as the
    // head, and returns a writer that makes T the new recording when its last handle goes. The
    // start position in milliseconds means the start frame itself, so a take there begins exactly
    // where the document's audio is to be replaced.
    LSoundSink GetSink(int32_t milliseconds);

    // T = H followed by T; H empty afterwards.
    void Merge();

    // Where the dialog starts recording, in milliseconds (the start frame, rounded down).
    int32_t GetStartPosition() const;
    int32_t GetStartFrame() const { return m_startFrame; }
    // Whether a take has begun (a writer was handed out).
    bool HasTake() const { return m_hasTake; }
    // The earliest frame a take began at (meaningful once there is a take).
    int32_t GetTakeStart() const { return m_takeStart; }
    // Merges, then the recording: the timeline from the earliest take's start to its end. Empty
    // without a take.
    LCutListAudio GetRecording();

    const LCutListAudio& GetHead() const { return m_head; }
    const LCutListAudio& GetTake() const { return m_take; }
    int32_t GetSampleRate() const { return m_take.GetSampleRate(); }
    uint8_t GetChannels() const { return m_take.GetChannels(); }

private:
    LCutListAudio m_head;
    LCutListAudio m_take;
    int32_t m_startFrame = 0;
    bool m_hasTake = false;
    int32_t m_takeStart = 0;
};

} // namespace sonetto
