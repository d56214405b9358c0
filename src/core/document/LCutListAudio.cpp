/*
 * Carries out edits by splitting, trimming, dropping and inserting segment records, so their cost
 * grows with the number of segments and not with the length of the audio. LCutSegment ties each
 * record to the cut tank: constructing, copying and destroying one changes the cut's count, and
 * losing the last reference deletes files on disk. Copy, delete, insert and paste walk the list,
 * counting positions in 64 bits; the other edits are built from these. Each step shifts the frames
 * behind it, so a compound edit must restate its later positions.
 */
#include "document/LCutListAudio.h"

#include <algorithm>
#include <utility>

#include "base/LTrace.h"
#include "document/LCutListAudioSink.h"
#include "document/LCutListAudioSource.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

namespace {

constexpr int64_t kMaxLength = INT32_MAX;

int32_t Narrow(int64_t v) {
    return ClampToRange(v, INT32_MIN, INT32_MAX);
}

// Frames that EfPaste (p, clip of `clipLength` frames) adds to a document of `length` frames.
int64_t PasteGrowth(int64_t p, int64_t clipLength, int64_t length, bool empty) {
    // Must match what EfPaste inserts, since the growth checks rely on it. With length 100 and a
    // clip of 20 frames, p = 130 adds 50 and p = -10 adds 30. In an empty document EfPaste appends
    // the clip without the silence for a negative p.
    int64_t added = clipLength;
    if (p > length)
        added += p - length; // the gap is filled with silence
    else if (p < 0 && !empty)
        added += -p; // the clip is followed by -p frames of silence
    return added;
}

// The length a document of `length` frames has after EfDelete (s, e).
int64_t LengthAfterDelete(int64_t s, int64_t e, int64_t length) {
    if (e < s || e < 0)
        return length;
    // Clips the range as EfDelete does, without touching the list: length 100 with s = -20 and e =
    // 30 gives 70.
    const int64_t from = std::max<int64_t>(s, 0);
    const int64_t to = std::min(e, length);
    return to > from ? length - (to - from) : length;
}

} // namespace

const char* GrowthMessage(LGrowth growth) {
    switch (growth) {
    case LGrowth::TooLong:
        return "The result would be longer than 2147483647 samples, the longest audio a file can "
               "hold. Nothing has been changed.";
    case LGrowth::TooManySegments:
        return "The result would be made of too many pieces. Save the file, open it again and "
               "repeat the edit. Nothing has been changed.";
    case LGrowth::Ok:
        break;
    }
    return "";
}

// --- LCutSegment -------------------------------------------------------------------------------

LCutSegment::LCutSegment(uint16_t cut, int32_t length_, int32_t gain_, int32_t offset_)
    : length(length_), gain(gain_), offset(offset_), m_cut(cut) {
    LAudioCutTank::Global().IncRef(m_cut);
}

LCutSegment::LCutSegment(const LCutSegment& other)
    : length(other.length), gain(other.gain), offset(other.offset), m_cut(other.m_cut) {
    LAudioCutTank::Global().IncRef(m_cut);
}

LCutSegment& LCutSegment::operator=(const LCutSegment& other) {
    if (this != &other) {
        LAudioCutTank::Global().IncRef(other.m_cut);
        LAudioCutTank::Global().DecRef(m_cut);
        m_cut = other.m_cut;
        length = other.length;
        gain = other.gain;
        offset = other.offset;
    }
    return *this;
}

// The reference changes hands without a visit to the tank. The source must become silent, or its
// destructor would release the same reference again and the files could go while still in use.
LCutSegment::LCutSegment(LCutSegment&& other) noexcept
    : length(other.length), gain(other.gain), offset(other.offset),
      m_cut(std::exchange(other.m_cut, kSilentCut)) {}

LCutSegment& LCutSegment::operator=(LCutSegment&& other) noexcept {
    if (this != &other) {
        LAudioCutTank::Global().DecRef(m_cut);
        m_cut = std::exchange(other.m_cut, kSilentCut);
        length = other.length;
        gain = other.gain;
        offset = other.offset;
    }
    return *this;
}

LCutSegment::~LCutSegment() {
    LAudioCutTank::Global().DecRef(m_cut);
}

// --- LCutListAudio -----------------------------------------------------------------------------

LCutListAudio::LCutListAudio(int32_t sampleRate, uint8_t channels) {
    SetFormat(sampleRate, channels);
}

// Changes only the labels: no audio is converted, so segments already in the list would be read at
// another speed or with their channels mixed up.
void LCutListAudio::SetFormat(int32_t sampleRate, uint8_t channels) {
    m_sampleRate = UsableSampleRate(sampleRate);
    m_channels = channels ? channels : 1;
}

int32_t LCutListAudio::GetEndSample() const {
    int64_t length = 0;
    for (const LCutSegment& segment : m_segments)
        length += segment.length;
    return Narrow(length);
}

LGrowth LCutListAudio::CheckGrowth(int64_t frames, int64_t segments) const {
    if (GetEndSample() + std::max<int64_t>(frames, 0) > kMaxLength)
        return LGrowth::TooLong;
    if (static_cast<int64_t>(GetSegmentCount()) + std::max<int64_t>(segments, 0) >
        static_cast<int64_t>(kMaxSegments))
        return LGrowth::TooManySegments;
    return LGrowth::Ok;
}

// Needs 0 < frames < it->length, which both callers test, so that neither half is empty. The
// second half takes its own reference on the same cut: 100 frames at offset 500 split after 30
// become 30 at 500 and 70 at 530.
LCutListAudio::Segments::Iterator LCutListAudio::SplitAt(Segments::Iterator it, int32_t frames) {
    LCutSegment second = *it;
    second.offset += frames;
    second.length -= frames;
    it->length = frames;
    return m_segments.AddAfter(it, std::move(second));
}

void LCutListAudio::EfCopy(int32_t s, int32_t e, LCutListAudio& destination) const {
    if (s > e) {
        LTRACE("LCutListAudio::EfCopy sStart > sEnd");
        return;
    }
    const int64_t width = int64_t{e} - s;
    if (width > kMaxLength) {
        LTRACE("LCutListAudio::EfCopy range too long");
        return;
    }
    // Only the segments that overlap the range are copied, cut to it; the result is what copying
    // the whole list and deleting both sides of the range gives.
    LCutListAudio copy(m_sampleRate, m_channels);
    if (s < 0)
        copy.AddSegment(LCutSegment::Silence(Narrow(std::min<int64_t>(-int64_t{s}, width))));
    const int64_t from = std::max<int32_t>(s, 0);
    int64_t p = 0;
    int64_t copied = 0;
    for (const LCutSegment& segment : m_segments) {
        const int64_t lo = std::max(p, from);
        const int64_t hi = std::min<int64_t>(p + segment.length, e);
        if (hi > lo) {
            LCutSegment piece = segment;
            piece.offset = Narrow(piece.offset + (lo - p));
            piece.length = Narrow(hi - lo);
            copy.AddSegment(std::move(piece));
            copied += hi - lo;
        }
        p += segment.length;
        if (p >= e)
            break;
    }
    // What the range still lacks lies past the end. For [-10, 50) of 30 frames the width is 60; 10
    // of silence and 30 copied make 40, so 20 of silence follow.
    const int64_t have = (s < 0 ? std::min<int64_t>(-int64_t{s}, width) : 0) + copied;
    if (have < width)
        copy.AddSegment(LCutSegment::Silence(Narrow(width - have)));
    destination = std::move(copy);
}

void LCutListAudio::EfCut(int32_t s, int32_t e, LCutListAudio& destination) {
    // EfCopy would replace this document by the range, and EfDelete would then take frames out of
    // that.
    if (&destination == this)
        return;
    EfCopy(s, e, destination);
    // Comes after the copy so that destination already holds references on the cuts when the ones
    // here are dropped; otherwise their files could be deleted.
    EfDelete(s, e);
}

void LCutListAudio::EfDelete(int32_t start, int32_t end) {
    if (end < start || end < 0) {
        LTRACE("LCutListAudio::EfDelete sStart > sEnd");
        return;
    }
    const int64_t s = std::max(start, 0);
    int64_t e = end; // moves left as frames are removed
    int64_t p = 0;   // first frame of the current segment in the document as it is now
    // Lowering e by the frames removed keeps it, like p, a position in the shortened document.
    // Deleting [50, 150) from two segments of 100: the first keeps 50 frames, e drops to 100 and p
    // becomes 50; in the second k is 50, so it starts 50 frames later and keeps 50.
    for (auto it = m_segments.First(); it.IsValid();) {
        const int64_t length = it->length;
        if (s >= p + length) { // before the range
            p += length;
            ++it;
            continue;
        }
        if (e >= p + length) { // the range reaches the segment's end
            if (s > p) {
                it->length = Narrow(s - p);
                e -= p + length - s;
                p = s;
                ++it;
            } else {
                e -= length;
                it = m_segments.Remove(it);
            }
            continue;
        }
        // The range ends inside this segment.
        const int64_t k = e - p;
        if (p >= s) {
            it->offset = Narrow(it->offset + k);
            it->length = Narrow(length - k);
        } else {
            // The range starts and ends in this segment, which becomes two. An empty range inside
            // a segment gets here too and splits it without removing a frame.
            LCutSegment tail = *it;
            tail.offset = Narrow(tail.offset + k);
            tail.length = Narrow(length - k);
            it->length = Narrow(s - p);
            m_segments.AddAfter(it, std::move(tail));
        }
        return;
    }
}

void LCutListAudio::EfDeleteBefore(int32_t n) {
    if (n > 0)
        EfDelete(0, n);
}

void LCutListAudio::EfDeleteAfter(int32_t n) {
    EfDelete(n, GetEndSample());
}

void LCutListAudio::EfTrim(int32_t s, int32_t e) {
    if (s >= 1)
        EfDelete(0, s);
    // The first delete moved everything left by s, so the end is now e - s: trimming 100 frames to
    // [20, 50) leaves 80, then [30, 80) goes and 30 remain.
    EfDelete(Narrow(int64_t{e} - std::max(s, 0)), GetEndSample());
}

bool LCutListAudio::EfInsertSilence(int32_t position, int32_t frames) {
    int64_t p = position;
    int64_t n = frames;
    if (p < 0) {
        // With position -5 and 20 frames, 15 go in at frame 0; with 5 frames or fewer nothing is
        // left to insert.
        if (n < -p)
            return true;
        n += p; // the part before frame 0 is dropped
        p = 0;
    }
    if (n <= 0)
        return true;
    const int64_t length = GetEndSample();
    if (CheckGrowth(n + std::max<int64_t>(p - length, 0), 2) != LGrowth::Ok) {
        LTRACE("LCutListAudio::EfInsertSilence the document would grow too long");
        return false;
    }
    int64_t r = p;
    for (auto it = m_segments.First(); it.IsValid(); ++it) {
        if (r < 1) {
            m_segments.AddBefore(it, LCutSegment::Silence(Narrow(n)));
            return true;
        }
        if (r < it->length) {
            const auto second = SplitAt(it, Narrow(r));
            m_segments.AddBefore(second, LCutSegment::Silence(Narrow(n)));
            return true;
        }
        r -= it->length;
    }
    // r is now the gap between the old end and the position, so one segment covers both: 20 frames
    // at 130 in a document of 100 append 50.
    m_segments.AddTail(LCutSegment::Silence(Narrow(n + r)));
    return true;
}

bool LCutListAudio::EfSilence(int32_t s, int32_t e) {
    EfDelete(s, e);
    return EfInsertSilence(s, Narrow(int64_t{e} - s));
}

bool LCutListAudio::EfPaste(int32_t p, const LCutListAudio& clip) {
    if (&clip == this) {
        // Inserting while reading the same list would meet the segments just inserted, so the clip
        // is copied first. The copy shares the cuts and duplicates no audio.
        const LCutListAudio copy = clip;
        return EfPaste(p, copy);
    }
    const int64_t length = GetEndSample();
    const int64_t added = PasteGrowth(p, clip.GetEndSample(), length, m_segments.IsEmpty());
    if (CheckGrowth(added, int64_t(clip.GetSegmentCount()) + 2) != LGrowth::Ok) {
        LTRACE("LCutListAudio::EfPaste the document would grow too long");
        return false;
    }
    int64_t r = p;
    for (auto it = m_segments.First(); it.IsValid(); ++it) {
        if (r <= 0) {
            for (const LCutSegment& segment : clip.m_segments)
                m_segments.AddBefore(it, segment);
            if (p < 0)
                m_segments.AddBefore(it, LCutSegment::Silence(Narrow(-int64_t{p})));
            return true;
        }
        if (it->length > r) {
            const auto second = SplitAt(it, Narrow(r));
            for (const LCutSegment& segment : clip.m_segments)
                m_segments.AddBefore(second, segment);
            return true;
        }
        r -= it->length;
    }
    if (r > 0)
        m_segments.AddTail(LCutSegment::Silence(Narrow(r)));
    for (const LCutSegment& segment : clip.m_segments)
        m_segments.AddTail(segment);
    return true;
}

LGrowth LCutListAudio::CheckPasteOver(int32_t s, int32_t e, const LCutListAudio& clip) const {
    // The paste is measured against the shortened document, so replacing 1000 frames by 1000 is
    // allowed even at the greatest length.
    const int64_t after = LengthAfterDelete(s, e, GetEndSample());
    const int64_t added = PasteGrowth(s, clip.GetEndSample(), after, after == 0);
    if (after + added > kMaxLength)
        return LGrowth::TooLong;
    // Segments are counted before the delete. Three is one more than EfPaste asks for, because
    // deleting inside a single segment leaves two pieces.
    if (GetSegmentCount() + clip.GetSegmentCount() + 3 > kMaxSegments)
        return LGrowth::TooManySegments;
    return LGrowth::Ok;
}

bool LCutListAudio::EfPasteOver(int32_t s, int32_t e, const LCutListAudio& clip) {
    if (&clip == this) {
        const LCutListAudio copy = clip;
        return EfPasteOver(s, e, copy);
    }
    if (CheckPasteOver(s, e, clip) != LGrowth::Ok) {
        LTRACE("LCutListAudio::EfPasteOver the document would grow too long");
        return false;
    }
    EfDelete(s, e);
    return EfPaste(s, clip);
}

bool LCutListAudio::EfRepeat(int32_t s, int32_t e, int32_t n) {
    if (n <= 0)
        return true;
    LCutListAudio copy;
    EfCopy(s, e, copy);
    const int64_t once = copy.GetEndSample();
    // Also the way out when EfCopy rejected the range, since copy then stays empty.
    if (once == 0)
        return true;
    const int64_t length = GetEndSample();
    // The silence for a negative s is counted for every paste, the gap past the end only once, as
    // the first paste fills it. The product stays below 2^63: n is below 2^31 and the bracket
    // below 2^32.
    const int64_t frames =
        int64_t{n} * (once + std::max<int64_t>(-int64_t{s}, 0)) + std::max<int64_t>(s - length, 0);
    if (CheckGrowth(frames, int64_t{n} * (int64_t(copy.GetSegmentCount()) + 2)) != LGrowth::Ok) {
        LTRACE("LCutListAudio::EfRepeat the document would grow too long");
        return false;
    }
    for (int32_t i = 0; i < n; ++i)
        if (!EfPaste(s, copy))
            return false;
    return true;
}

void LCutListAudio::EfAmplify(int32_t s, int32_t e, int32_t percent) {
    if (e < s) {
        LTRACE("LCutListAudio::EfAmplify sStart > sEnd");
        return;
    }
    if (percent == 100)
        return;
    // Only frames the document has are scaled: a range reaching outside it must not make the
    // document longer by the silence a copy pads it with.
    const int32_t length = GetEndSample();
    s = std::clamp(s, 0, length);
    e = std::clamp(e, 0, length);
    if (s == e)
        return;
    LCutListAudio part;
    EfCut(s, e, part);
    part.EfAmplifyAll(percent);
    EfPaste(s, part);
}

void LCutListAudio::EfAmplifyAll(int32_t percent) {
    if (percent == 100) {
        LTRACE("LCutListAudio::EfAmplifyAll GainPercent=%d", percent);
        return;
    }
    // Gains at or above the ceiling go straight to the maximum; for 200 percent it is 1073741800.
    // Below it the division comes first and drops the remainder, so 16777216 at 50 percent gives
    // 8388600, not 8388608.
    const int64_t ceiling = percent >= 101 ? (int64_t{0x7FFFFFFF} / percent) * 100 : 0x7FFFFFFF;
    for (LCutSegment& segment : m_segments) {
        if (segment.gain < ceiling)
            segment.gain =
                ClampToRange((int64_t{segment.gain} / 100) * percent, -0x7FFFFFFF, 0x7FFFFFFF);
        else
            segment.gain = 0x7FFFFFFF;
    }
}

LSoundSource LCutListAudio::OpenSource() const {
    return LSoundSource(new LCutListAudioSource(*this));
}

// The sink keeps a pointer to this document and changes it in its destructor, so the document must
// stay in place until the last handle is gone.
LSoundSink LCutListAudio::OpenSink(int32_t sampleRate, uint8_t channels) {
    return LSoundSink(new LCutListAudioSink(this, sampleRate, channels));
}

} // namespace sonetto
