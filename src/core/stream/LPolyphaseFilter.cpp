#include "stream/LPolyphaseFilter.h"

#include <cmath>
#include <numbers>
#include <numeric>

namespace sonetto {

namespace {

// a / b rounded toward minus infinity (b > 0).
int64_t FloorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

int64_t FramesAtRate(int64_t frames, int64_t fromRate, int64_t toRate) {
    const int64_t g = std::gcd(fromRate, toRate);
    const int64_t from = fromRate / g, to = toRate / g;
    // frames = q * from + r with 0 <= r < from keeps every product within 64 bits.
    const int64_t q = FloorDivide(frames, from), r = frames - q * from;
    return q * to + (2 * r * to + from) / (2 * from);
}

int64_t FirstFrameAtRate(int64_t frame, int64_t fromRate, int64_t toRate) {
    const int64_t g = std::gcd(fromRate, toRate);
    const int64_t from = fromRate / g, to = toRate / g;
    const int64_t q = FloorDivide(frame, from), r = frame - q * from;
    return q * to + (r * to + from - 1) / from;
}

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

double LPolyphaseFilter::CutOffFor(int32_t inputRate, int32_t outputRate, bool preStage) {
    if (inputRate < outputRate)
        return 0.975;
    const double ratio = static_cast<double>(outputRate) / static_cast<double>(inputRate);
    return ratio - (preStage ? 0.09375 : 0.046875);
}

LPolyphaseFilter::LPolyphaseFilter(int32_t inputRate, int32_t outputRate, bool preStage, int taps)
    : m_taps(taps) {
    // The ratio in lowest terms: L output frames for every M input frames, exactly.
    const int32_t g = std::gcd(inputRate, outputRate);
    const int32_t phases = outputRate / g;
    m_stepFrames = inputRate / g;
    m_step.phases = phases;
    m_step.whole = m_stepFrames / phases;
    m_step.remainder = m_stepFrames % phases;
    m_step.rows = phases <= kMaxRows ? phases : kMaxRows;
    m_rowCount = m_step.SharesRows() ? kMaxRows + 1 : phases;
    m_cutOff = CutOffFor(inputRate, outputRate, preStage);
    m_beta = inputRate < outputRate ? 2.12 : 4.538;

    // Row r serves the output r / rows of a frame after the input frame under the centre tap.
    const int half = taps / 2;
    const double window = static_cast<double>(half + 1) * static_cast<double>(half + 1);
    const double i0Beta = BesselI0(m_beta);
    const double pi = std::numbers::pi;
    const double spacing = m_step.rows;
    m_coefficients.resize(static_cast<size_t>(m_rowCount) * static_cast<size_t>(taps));
    for (int32_t r = 0; r < m_rowCount; ++r) {
        int32_t* row = m_coefficients.data() + static_cast<size_t>(r) * static_cast<size_t>(taps);
        for (int k = 0; k < taps; ++k) {
            const double t = static_cast<double>(k - half) - static_cast<double>(r) / spacing;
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
