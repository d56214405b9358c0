#include "stream/LPolyphaseFilter.h"

#include <cmath>
#include <numbers>

namespace sonetto {

double LPolyphaseFilter::BesselI0(double x) {
    // sum over k = 0..6 of ((x/2)^(2k)) / (k!)^2, each term formed from the one before.
    const double q = (x / 2) * (x / 2);
    double term = 1.0, sum = 1.0;
    for (int k = 1; k <= 6; ++k) {
        term *= q / (static_cast<double>(k) * static_cast<double>(k));
        sum += term;
    }
    return sum;
}

int32_t LPolyphaseFilter::ChoosePhases(double ratio) {
    int32_t best = 1;
    double bestError = 0;
    for (int32_t i = 1; i <= kMaxPhases; ++i) {
        const double m = std::floor(ratio * i + 0.5);
        const double error = std::fabs(ratio - m / i);
        if (error < 0.001)
            return i;
        if (i == 1 || error < bestError) {
            best = i;
            bestError = error;
        }
    }
    return best;
}

double LPolyphaseFilter::CutOffFor(int32_t inputRate, int32_t outputRate, bool preStage) {
    if (inputRate < outputRate)
        return 0.975;
    const double ratio = static_cast<double>(outputRate) / static_cast<double>(inputRate);
    return ratio - (preStage ? 0.09375 : 0.046875);
}

LPolyphaseFilter::LPolyphaseFilter(int32_t inputRate, int32_t outputRate, bool preStage, int taps)
    : m_taps(taps) {
    const double ratio = static_cast<double>(inputRate) / static_cast<double>(outputRate);
    m_phases = ChoosePhases(ratio);
    m_step = static_cast<int32_t>(std::floor(ratio * m_phases + 0.5));
    // A step of 0 would never move on; the rate processor splits such up-samplings into stages,
    // so this only guards a converter made directly.
    if (m_step < 1)
        m_step = 1;
    m_cutOff = CutOffFor(inputRate, outputRate, preStage);
    m_beta = inputRate < outputRate ? 2.12 : 4.538;

    const int half = taps / 2;
    const double window = static_cast<double>(half + 1) * static_cast<double>(half + 1);
    const double i0Beta = BesselI0(m_beta);
    const double pi = std::numbers::pi;
    m_coefficients.resize(static_cast<size_t>(m_phases) * static_cast<size_t>(taps));
    for (int32_t p = 0; p < m_phases; ++p) {
        int32_t* row = m_coefficients.data() + static_cast<size_t>(p) * static_cast<size_t>(taps);
        for (int k = 0; k < taps; ++k) {
            const double t = static_cast<double>(k - half) - static_cast<double>(p) / m_phases;
            double h;
            if (t == 0) {
                h = std::floor(65536 * m_cutOff + 0.5);
            } else {
                const double x = pi * m_cutOff * t;
                h = 65536 * m_cutOff * std::sin(x) / x *
                    BesselI0(m_beta * std::sqrt(1 - t * t / window)) / i0Beta;
                h = std::round(h); // half away from zero
            }
            row[k] = static_cast<int32_t>(h);
        }
    }
}

} // namespace sonetto
