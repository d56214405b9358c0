#pragma once
// The audio of one document: an ordered list of segments, each a range of one cut (or a stretch of
// silence) with a gain of its own. Edits rewrite the list and never touch audio; new audio comes
// in through the document writer (LCutListAudioSink), which makes the document one segment over a
// fresh cut, and the document reader (LCutListAudioSource) turns any document into a source.
//
// A document is a plain value: the open file, its undo entries, the clipboard and temporary copies
// all hold documents by value. Copies share cuts (each segment holds one reference on its cut in
// the cut tank) and never share segment records.
//
// All positions and lengths are frames. Positions before 0 or past the end are legal everywhere:
// deletes clip to the document, inserts and copies pad with silence. A document's length never
// exceeds 2^31 - 1 frames and it never holds more than kMaxSegments segments; the primitives that
// could grow it past either refuse (return false, nothing changes), and CheckGrowth lets a command
// refuse with a message before it starts.

#include <cstddef>
#include <cstdint>

#include "base/LList.h"
#include "document/LAudioCutTank.h"
#include "stream/LSampleFormat.h"
#include "stream/LSoundSource.h"

namespace sonetto {

// One range of a cut. It holds one reference on its cut for as long as it lives; copying takes
// another one, and a moved-from segment is silent.
class LCutSegment {
public:
    // An empty silent segment.
    LCutSegment() = default;
    // Takes its own reference on `cut`.
    LCutSegment(uint16_t cut, int32_t length, int32_t gain, int32_t offset);
    static LCutSegment Silence(int32_t length) { return {kSilentCut, length, kGainUnity, 0}; }

    LCutSegment(const LCutSegment& other);
    LCutSegment& operator=(const LCutSegment& other);
    LCutSegment(LCutSegment&& other) noexcept;
    LCutSegment& operator=(LCutSegment&& other) noexcept;
    ~LCutSegment();

    uint16_t GetCut() const { return m_cut; }
    bool IsSilent() const { return m_cut == kSilentCut; }

    int32_t length = 0;        // frames this segment contributes
    int32_t gain = kGainUnity; // 8.24 fixed point
    int32_t offset = 0;        // first frame of the range inside the cut

private:
    uint16_t m_cut = kSilentCut;
};

// Whether a document may grow by an edit.
enum class LGrowth {
    Ok,
    TooLong,         // the result would be longer than 2^31 - 1 frames
    TooManySegments, // the result would hold more than kMaxSegments segments
};

// The message that refuses an edit for the reason given (empty for LGrowth::Ok).
const char* GrowthMessage(LGrowth growth);

class LCutListAudio {
public:
    using Segments = LList<LCutSegment>;

    // Enough for any document a person edits; a bound on memory and on the time of every edit.
    static constexpr size_t kMaxSegments = size_t{1} << 20;

    // An empty document: 44100 Hz, one channel, no segments.
    LCutListAudio() = default;
    LCutListAudio(int32_t sampleRate, uint8_t channels);

    int32_t GetSampleRate() const { return m_sampleRate; }
    uint8_t GetChannels() const { return m_channels; }
    // A rate <= 0 becomes 44100 and 0 channels become 1.
    void SetFormat(int32_t sampleRate, uint8_t channels);
    bool HasFormatOf(const LCutListAudio& other) const {
        return m_sampleRate == other.m_sampleRate && m_channels == other.m_channels;
    }

    const Segments& GetSegments() const { return m_segments; }
    size_t GetSegmentCount() const { return m_segments.GetCount(); }
    void AddSegment(LCutSegment segment) { m_segments.AddTail(std::move(segment)); }
    // Frees every segment (releasing their cuts); the format stays.
    void Clear() { m_segments.Clear(); }

    // The length in frames: the sum of the segments' lengths.
    int32_t GetEndSample() const;

    // Whether adding `frames` frames in `segments` more segments keeps the document within its
    // bounds.
    LGrowth CheckGrowth(int64_t frames, int64_t segments) const;
    // Whether EfPasteOver (s, e, clip) keeps the document within its bounds.
    LGrowth CheckPasteOver(int32_t s, int32_t e, const LCutListAudio& clip) const;

    // Makes `destination` exactly the frames [s, e) of this document in its format, padded with
    // silence where the range lies outside it. Nothing happens when s > e ("LCutListAudio::EfCopy
    // sStart > sEnd").
    void EfCopy(int32_t s, int32_t e, LCutListAudio& destination) const;
    // EfCopy, then EfDelete (s, e).
    void EfCut(int32_t s, int32_t e, LCutListAudio& destination);
    // Removes the frames [max(s, 0), e); nothing when e < s or e < 0 ("LCutListAudio::EfDelete
    // sStart > sEnd").
    void EfDelete(int32_t s, int32_t e);
    // EfDelete (0, n) when n > 0.
    void EfDeleteBefore(int32_t n);
    // EfDelete (n, length).
    void EfDeleteAfter(int32_t n);
    // Keeps only [s, e).
    void EfTrim(int32_t s, int32_t e);
    // Inserts n frames of silence before frame p. The part before frame 0 is dropped; inserting
    // past the end pads the gap with silence as well.
    bool EfInsertSilence(int32_t p, int32_t n);
    // Replaces [s, e) by silence of the same length.
    bool EfSilence(int32_t s, int32_t e);
    // Inserts copies of the clip's segments before frame p; past the end the gap is silence, and
    // for p < 0 the clip is followed by -p frames of silence.
    bool EfPaste(int32_t p, const LCutListAudio& clip);
    // EfDelete (s, e), then EfPaste (s, clip). Refused as a whole when the result would be too
    // long.
    bool EfPasteOver(int32_t s, int32_t e, const LCutListAudio& clip);
    // Copies [s, e) and pastes the copy n times at s, so the range then occurs n + 1 times.
    bool EfRepeat(int32_t s, int32_t e, int32_t n);
    // Scales the gain of the frames [s, e) (clipped to the document) by percent / 100; nothing
    // when e < s ("LCutListAudio::EfAmplify sStart > sEnd") or percent is 100.
    void EfAmplify(int32_t s, int32_t e, int32_t percent);
    // Scales every segment's gain by percent / 100, saturating at 0x7FFFFFFF.
    void EfAmplifyAll(int32_t percent);

    // A reader of this document as it is now (later edits do not disturb it).
    LSoundSource OpenSource() const;
    // A writer that, when its last handle goes, makes this document the audio written to it in
    // the writer's format (unless writing failed: then the document keeps its content).
    LSoundSink OpenSink(int32_t sampleRate, uint8_t channels);

private:
    // Splits the segment at `it` after `frames` frames; returns the second half.
    Segments::Iterator SplitAt(Segments::Iterator it, int32_t frames);

    int32_t m_sampleRate = 44100;
    uint8_t m_channels = 1;
    Segments m_segments;
};

} // namespace sonetto
