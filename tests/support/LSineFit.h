#pragma once
// Measuring a sine: its frequency and level, and the signal-to-noise ratio of a recording of one.
// Header-only and free of the test framework, so the quality benchmark measures with the same code
// the signal tests use.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sonetto::test {

struct LSineFitResult {
    double frequency = 0; // cycles per sample times the rate given
    double amplitude = 0;
    double residualRms = 0; // what is left after taking the fitted sine (and DC) away
    double SnrDb() const { return 20 * std::log10(amplitude / std::sqrt(2.0) / residualRms); }
};

// `frames` frames of a sine of `amplitude` at `frequency`, the same on every channel except for a
// quarter-period shift per channel, so the channels can be told apart.
inline std::vector<int32_t> SineSamples(int32_t frames, double rate, double frequency,
                                        double amplitude, int channels = 1) {
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    const double w = 2 * std::numbers::pi * frequency / rate;
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<int32_t>(
                std::lround(amplitude * std::sin(w * i + c * std::numbers::pi / 2))));
    return out;
}

// One channel of interleaved samples as doubles.
inline std::vector<double> ChannelOf(const std::vector<int32_t>& samples, int channels,
                                     int channel) {
    std::vector<double> out;
    for (size_t i = static_cast<size_t>(channel); i < samples.size();
         i += static_cast<size_t>(channels))
        out.push_back(static_cast<double>(samples[i]));
    return out;
}

inline double Rms(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x)
        sum += v * v;
    return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// The frequency from the first and last rising zero crossings, each placed by linear
// interpolation; close to exact for a clean sine over many periods.
inline double ZeroCrossingFrequency(const std::vector<double>& x, double rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) / (last - first) * rate;
}

namespace detail {

// cos(w i) and sin(w i) for i = 0, 1, 2, ...: a rotation per sample, started afresh from the
// library functions every 256 samples so the error stays near the last bit. The fits call this
// for every sample of every trial frequency, where the library functions would be most of the
// work.
class Oscillator {
public:
    explicit Oscillator(double w) : m_w(w), m_cosW(std::cos(w)), m_sinW(std::sin(w)) {}
    void Next() {
        if (++m_i % 256 == 0) {
            m_c = std::cos(m_w * static_cast<double>(m_i));
            m_s = std::sin(m_w * static_cast<double>(m_i));
        } else {
            const double c = m_c * m_cosW - m_s * m_sinW;
            m_s = m_s * m_cosW + m_c * m_sinW;
            m_c = c;
        }
    }
    double Cos() const { return m_c; }
    double Sin() const { return m_s; }

private:
    double m_w, m_cosW, m_sinW;
    double m_c = 1, m_s = 0;
    size_t m_i = 0;
};

// Least-squares fit of a cos + b sin + c at a fixed frequency; returns the residual power.
inline double FitAt(const std::vector<double>& x, double cyclesPerSample, double* amplitude) {
    double scc = 0, sss = 0, scs = 0, sc = 0, ss = 0, sx = 0, sxc = 0, sxs = 0;
    const double w = 2 * std::numbers::pi * cyclesPerSample;
    const double n = static_cast<double>(x.size());
    Oscillator o(w);
    for (size_t i = 0; i < x.size(); ++i, o.Next()) {
        const double c = o.Cos(), s = o.Sin();
        scc += c * c, sss += s * s, scs += c * s, sc += c, ss += s;
        sx += x[i], sxc += x[i] * c, sxs += x[i] * s;
    }
    // Solve the 3x3 normal equations by Cramer's rule.
    const double m[3][3] = {{scc, scs, sc}, {scs, sss, ss}, {sc, ss, n}};
    const double v[3] = {sxc, sxs, sx};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    double p[3];
    for (int k = 0; k < 3; ++k) {
        double mk[3][3];
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                mk[r][col] = col == k ? v[r] : m[r][col];
        p[k] = det(mk) / d;
    }
    double residual = 0;
    Oscillator r(w);
    for (size_t i = 0; i < x.size(); ++i, r.Next()) {
        const double e = x[i] - p[0] * r.Cos() - p[1] * r.Sin() - p[2];
        residual += e * e;
    }
    if (amplitude)
        *amplitude = std::hypot(p[0], p[1]);
    return residual / n;
}

} // namespace detail

// Fits a sine to `x`: the frequency starts from the zero crossings and is refined by a golden
// section search on the residual, then amplitude and phase come from a least-squares fit.
inline LSineFitResult FitSine(const std::vector<double>& x, double rate) {
    const double f0 = ZeroCrossingFrequency(x, rate) / rate;
    double lo = f0 * (1 - 1e-4), hi = f0 * (1 + 1e-4);
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double fa = detail::FitAt(x, a, nullptr), fb = detail::FitAt(x, b, nullptr);
    for (int i = 0; i < 40; ++i) {
        if (fa < fb) {
            hi = b, b = a, fb = fa;
            a = hi - g * (hi - lo);
            fa = detail::FitAt(x, a, nullptr);
        } else {
            lo = a, a = b, fa = fb;
            b = lo + g * (hi - lo);
            fb = detail::FitAt(x, b, nullptr);
        }
    }
    LSineFitResult result;
    const double f = (lo + hi) / 2;
    result.residualRms = std::sqrt(detail::FitAt(x, f, &result.amplitude));
    result.frequency = f * rate;
    return result;
}

} // namespace sonetto::test
