#pragma once
// Sample-rate conversion on the writing side (CD import): a sink that filters what it is given
// with a 15-tap polyphase filter and writes the result to its target at the target's rate.

#include <cstdint>
#include <vector>

#include "stream/LPolyphaseFilter.h"
#include "stream/LPolyphaseKernel.h"
#include "stream/LSoundSource.h"

namespace sonetto {

class LSinkConvertRateBase : public LSoundSinkBase {
public:
    static constexpr int kTaps = LPolyphaseFilter::kSinkTaps; // 15
    static constexpr int kCentreTap = kTaps / 2;              // 7
    static constexpr int kFirstHalf = kCentreTap + 1;         // taps 0..7 form the first sum

    // `target` itself when it already runs at `incomingRate`; an empty handle when `target` is
    // empty or either rate is not positive; otherwise a converter.
    static LSoundSink OpenSink(int32_t incomingRate, LSoundSink target);

    // Announces `incomingRate` and the target's channels; unusable when the target is.
    LSinkConvertRateBase(int32_t incomingRate, LSoundSink target);
    // Writes the tail, then lets the target go, which finishes it in turn.
    ~LSinkConvertRateBase() override;

    // What reaches the target from the start (or from a seek) to the end (or the next seek) is
    // the duration of what was written at the target's rate, to the nearest frame.
    void Write(const LSample* buffer, int32_t frames) override;
    // Writes the tail of what came before, moves the target to the first of its frames at or
    // after the same time, and starts the filter afresh from that frame's exact time.
    void Seek(int32_t frame) override;

private:
    // Filters every output frame whose window lies wholly in the buffer, up to the run's first
    // `limit` frames, then keeps only the frames later windows still need.
    void Filter(int64_t limit);
    // The output frames of the run so far: the duration written since its start, at the target's
    // rate.
    int64_t RunLimit() const;
    void AppendOutput(const LSample* frame);
    void WriteOutput();
    // Appends silence and filters until the run's last output frame is made, so the last input
    // frames reach the target.
    void Drain();
    // Starts a run at input frame `frame`, whose first output frame is target frame
    // `firstOutput`.
    void Restart(int32_t frame, int64_t firstOutput);

    LSoundSink m_target;
    LPolyphaseFilter m_filter;
    std::vector<LSample> m_in;  // (15 + 8192) frames, samples divided by 16
    int32_t m_fill = 0;         // frames in m_in
    LPolyphaseCursor m_cursor;  // the next output's window start in m_in and phase
    std::vector<LSample> m_out; // 8192 frames for the target
    int32_t m_outFrames = 0;
    // The run since the start or the last seek: its first output frame and the output frames made.
    int64_t m_runFirstOutput = 0;
    int64_t m_runOutput = 0;
};

} // namespace sonetto
