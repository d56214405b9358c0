#pragma once
// The polyphase windowed-sinc filter of the rate converters: integer taps designed once when a
// converter is made. The output advances exactly M / L input frames per output frame, where L / M
// is the ratio of the output rate to the input rate in lowest terms (44100 -> 48000: L = 160,
// M = 147), so a conversion keeps time over any length. Phase p of L holds the taps for an output
// that lies p / L of a frame after the input frame under the centre tap. Each row sums to about
// 65536, so a dot product is the input scaled by 2^16.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonetto {

// Where the next output frame lies: the buffered input frame under the first tap and the phase
// (0 ... L - 1).
struct LPolyphaseCursor {
    int32_t index = 0;
    int32_t phase = 0;
};

// How a cursor moves through the input, and which row of taps serves a phase. The step M / L is
// kept as a whole part and a remainder, so no output frame needs a division.
struct LPolyphaseStep {
    int32_t phases = 1;    // L
    int32_t whole = 0;     // M / L
    int32_t remainder = 0; // M mod L
    int32_t rows = 1;      // the row spacing: every phase has its own row when rows == phases

    // Moves the cursor on by one output frame: phase + M carried into the index.
    void Advance(int32_t& index, int32_t& phase) const {
        const int32_t room = phases - remainder; // > 0; phase + remainder would reach L from here
        const bool carry = phase >= room;
        phase = carry ? phase - room : phase + remainder;
        index += whole + (carry ? 1 : 0);
    }
    void Advance(LPolyphaseCursor& cursor) const { Advance(cursor.index, cursor.phase); }

    bool SharesRows() const { return rows != phases; }
    // The row of taps for `phase`: the phase itself, or, when the phases outnumber the rows, the
    // row nearest to it (0 ... rows; row `rows` is the offset of one whole frame).
    int32_t RowOf(int32_t phase) const {
        if (!SharesRows())
            return phase;
        return static_cast<int32_t>((int64_t{phase} * 2 * rows + phases) / (int64_t{2} * phases));
    }
};

class LPolyphaseFilter {
public:
    static constexpr int kSourceTaps = 63; // source-side converters
    static constexpr int kSinkTaps = 15;   // sink-side converters
    // Every phase gets its own row up to this many phases, which covers every pair of the rates
    // the program offers and meets (the largest, 11025 -> 192000 and 11025 -> 64000, need 2560).
    // A ratio with a larger denominator (44100 -> 44101 has 44101 phases) keeps its exact step, so
    // it still keeps time, but its phases share kMaxRows + 1 rows spaced 1 / kMaxRows of a frame
    // apart: each output then lies at most 1 / 8192 of an input frame from where its taps were
    // designed for, and the table stays small whatever the rates.
    static constexpr int32_t kMaxRows = 4096;

    // Designs the filter from `inputRate` to `outputRate` (both > 0). A pre-stage filter (the first
    // of two stages of a large down-sampling) gets a wider transition band, since the second stage
    // filters again.
    LPolyphaseFilter(int32_t inputRate, int32_t outputRate, bool preStage, int taps);

    int32_t Phases() const { return m_step.phases; }
    int32_t Step() const { return m_stepFrames; }
    int Taps() const { return m_taps; }
    const LPolyphaseStep& Stepping() const { return m_step; }
    // The rows of taps held: Phases(), or kMaxRows + 1 when the phases share rows.
    int32_t RowCount() const { return m_rowCount; }
    // The cut-off as a fraction of the input Nyquist band, and the Kaiser window's beta.
    double CutOff() const { return m_cutOff; }
    double Beta() const { return m_beta; }
    // The taps of phase `phase` (0 ... Phases() - 1).
    const int32_t* Row(int32_t phase) const { return RowAt(m_step.RowOf(phase)); }
    // The taps of row `row` (0 ... RowCount() - 1).
    const int32_t* RowAt(int32_t row) const {
        return m_coefficients.data() + static_cast<size_t>(row) * static_cast<size_t>(m_taps);
    }

    // The cut-off a stage from `inputRate` to `outputRate` gets: 0.975 when up-sampling, else the
    // rate ratio less the transition band (0.09375 for a pre-stage, 0.046875 otherwise).
    static double CutOffFor(int32_t inputRate, int32_t outputRate, bool preStage);

    // The modified Bessel function of order 0, by its series cut after 7 terms.
    static double BesselI0(double x);

private:
    LPolyphaseStep m_step;
    int32_t m_stepFrames; // M
    int32_t m_rowCount;
    int m_taps;
    double m_cutOff;
    double m_beta;
    std::vector<int32_t> m_coefficients;
};

// How many frames at `toRate` the first `frames` frames at `fromRate` (rates > 0) last: the exact
// product rounded to the nearest frame, halves up (as sox rounds a converted file's length).
// Exact for any 32-bit counts and rates.
int64_t FramesAtRate(int64_t frames, int64_t fromRate, int64_t toRate);
// The first frame at `toRate` that lies at or after frame `frame` at `fromRate`.
int64_t FirstFrameAtRate(int64_t frame, int64_t fromRate, int64_t toRate);

} // namespace sonetto
