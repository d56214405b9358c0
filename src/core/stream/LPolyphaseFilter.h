#pragma once
// The polyphase windowed-sinc filter of the rate converters: L phases of T integer taps, designed
// once when a converter is made. The output advances M / L input frames per output frame; phase p
// of L holds the taps for an output that lies p / L of a frame after the input frame under the
// centre tap. Each row sums to about 65536, so a dot product is the input scaled by 2^16.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonetto {

class LPolyphaseFilter {
public:
    static constexpr int kSourceTaps = 63; // source-side converters
    static constexpr int kSinkTaps = 15;   // sink-side converters
    static constexpr int kMaxPhases = 255;

    // Designs the filter from `inputRate` to `outputRate` (both > 0). A pre-stage filter (the first
    // of two stages of a large down-sampling) gets a wider transition band, since the second stage
    // filters again.
    LPolyphaseFilter(int32_t inputRate, int32_t outputRate, bool preStage, int taps);

    int32_t Phases() const { return m_phases; }
    int32_t Step() const { return m_step; }
    int Taps() const { return m_taps; }
    // The cut-off as a fraction of the input Nyquist band, and the Kaiser window's beta.
    double CutOff() const { return m_cutOff; }
    double Beta() const { return m_beta; }
    // The taps of phase `phase` (0 ... Phases() - 1).
    const int32_t* Row(int32_t phase) const {
        return m_coefficients.data() + static_cast<size_t>(phase) * static_cast<size_t>(m_taps);
    }

    // The cut-off a stage from `inputRate` to `outputRate` gets: 0.975 when up-sampling, else the
    // rate ratio less the transition band (0.09375 for a pre-stage, 0.046875 otherwise).
    static double CutOffFor(int32_t inputRate, int32_t outputRate, bool preStage);

    // The smallest number of phases L (1 ... 255) whose step M / L is within 0.001 of the rate
    // ratio `ratio` = input / output; when none is, the closest (the earliest on ties).
    static int32_t ChoosePhases(double ratio);

    // The modified Bessel function of order 0, by its series cut after 7 terms.
    static double BesselI0(double x);

private:
    int32_t m_phases;
    int32_t m_step;
    int m_taps;
    double m_cutOff;
    double m_beta;
    std::vector<int32_t> m_coefficients;
};

} // namespace sonetto
