#pragma once
// Sound sources deliver frames on request. Readers, decoders, effects, converters and the
// document reader are sources; most effects wrap another source.

#include <cstdint>

#include "base/LRef.h"
#include "stream/LSampleFormat.h"

namespace sonetto {

// Why a source cannot be used; 0 means it can.
enum LSourceState : uint8_t {
    kSourceOk = 0,
    kSourceEmpty = 1,       // the empty source
    kSourceInnerFailed = 2, // the wrapped source had failed when this one was made
    kSourceBadFormat = 3,   // a rate <= 0 or 0 channels was given, or the file is damaged
    kSourceOpenFailed = 4,  // the file could not be opened
    kSourceCodecFailed = 5, // the codec could not be opened or prepared
};

// What a reader had to make of its file to open it, so the open can tell the user.
struct LSourceNotices {
    bool shorterThanHeader = false; // the data ends before the size its header states
    uint8_t mixedFromChannels = 0;  // more than two channels, mixed down to stereo (0: none)
};

class LSoundSourceBase : public LRefCounted {
public:
    // A rate <= 0 becomes 44100 and 0 channels become 1; either marks the source as state 3.
    LSoundSourceBase(int32_t sampleRate, uint8_t channels, int32_t peakBound);

    // Fills exactly frames * channels words, interleaved, and advances the position by `frames`
    // even past the end, where it writes zeros. Callers never ask for more than kBlockFrames.
    virtual void Read(LSample* buffer, int32_t frames) = 0;
    // The current position in frames; it may lie past the end after a read beyond it.
    virtual int32_t GetPositionSample() = 0;
    virtual int32_t GetEndSample() = 0;
    virtual void Seek(int32_t frame);

    int32_t GetSampleRate() const { return m_sampleRate; }
    uint8_t GetChannels() const { return m_channels; }
    int32_t GetPeakBound() const { return m_peakBound; }
    uint8_t GetState() const { return m_state; }
    bool IsOk() const { return m_state == kSourceOk; }
    const LSourceNotices& GetNotices() const { return m_notices; }

    // Change the format a wrapping source announces; an invalid value is refused with state 3.
    void SetSampleRate(int32_t sampleRate);
    void SetChannels(uint8_t channels);

protected:
    void SetPeakBound(int32_t peakBound) { m_peakBound = peakBound; }
    void SetState(uint8_t state) { m_state = state; }
    LSourceNotices& Notices() { return m_notices; }

private:
    int32_t m_sampleRate;
    int32_t m_peakBound;
    uint8_t m_channels;
    uint8_t m_state = kSourceOk;
    LSourceNotices m_notices;
};

} // namespace sonetto
