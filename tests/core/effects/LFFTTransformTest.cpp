// The transform engine against a direct DFT in double precision: 1/N scaling, natural order, the
// sign of the exponent, for every size the views use and more.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "effects/LFFTTransform.h"

namespace sonetto {
namespace {

// X[k] = (1/N) sum x[n] e^(-2 pi i k n / N), term by term, with the angle reduced exactly.
std::vector<std::complex<double>> DirectDft(const std::vector<double>& re,
                                            const std::vector<double>& im) {
    const size_t n = re.size();
    std::vector<double> c(n), s(n);
    for (size_t m = 0; m < n; ++m) {
        c[m] = std::cos(2 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(n));
        s[m] = std::sin(2 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(n));
    }
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        double sumRe = 0, sumIm = 0;
        for (size_t j = 0, m = 0; j < n; ++j, m = (m + k) % n) {
            sumRe += re[j] * c[m] + im[j] * s[m];
            sumIm += im[j] * c[m] - re[j] * s[m];
        }
        out[k] = {sumRe / static_cast<double>(n), sumIm / static_cast<double>(n)};
    }
    return out;
}

TEST(FFTTransform, MatchesTheDirectTransformForEveryOrder) {
    std::mt19937 random(20);
    std::uniform_real_distribution<double> value(-524272.0, 524272.0);
    for (int order = 5; order <= 12; ++order) {
        SCOPED_TRACE(order);
        const size_t n = size_t{1} << order;
        std::vector<double> re(n), im(n);
        for (size_t i = 0; i < n; ++i) {
            re[i] = value(random);
            im[i] = value(random) * 0.5;
        }
        // A strong tone on top, so that the peak is well defined.
        for (size_t i = 0; i < n; ++i)
            re[i] += 1e6 * std::cos(2 * std::numbers::pi * 3 * static_cast<double>(i) /
                                    static_cast<double>(n));
        const auto expected = DirectDft(re, im);
        LFFTTransform transform(order);
        ASSERT_EQ(transform.GetSize(), int32_t(n));
        std::vector<double> outRe = re, outIm = im;
        transform.Transform(outRe, outIm);

        // The real-input path gives the magnitudes of the first half for the real part alone.
        const auto expectedReal = DirectDft(re, std::vector<double>(n, 0.0));
        std::copy(re.begin(), re.end(), transform.RealInput().begin());
        std::vector<double> magnitudes(n / 2);
        transform.RealMagnitudes(magnitudes);

        double peak = 0, error = 0, realPeak = 0, realError = 0;
        for (size_t k = 0; k < n; ++k) {
            peak = std::max(peak, std::abs(expected[k]));
            error =
                std::max(error, std::abs(expected[k] - std::complex<double>(outRe[k], outIm[k])));
        }
        for (size_t k = 0; k < n / 2; ++k) {
            realPeak = std::max(realPeak, std::abs(expectedReal[k]));
            realError = std::max(realError, std::abs(std::abs(expectedReal[k]) - magnitudes[k]));
        }
        EXPECT_LE(error, 1e-9 * peak);
        EXPECT_LE(realError, 1e-9 * realPeak);
    }
}

TEST(FFTTransform, ToneLandsOnItsBinWithOneOverNScaling) {
    // cos(2 pi 5 n / N) has X[5] = X[N - 5] = 1/2 and nothing else.
    LFFTTransform transform(6);
    std::vector<double> re(64), im(64, 0.0);
    for (size_t i = 0; i < 64; ++i)
        re[i] = std::cos(2 * std::numbers::pi * 5 * static_cast<double>(i) / 64);
    transform.Transform(re, im);
    for (size_t k = 0; k < 64; ++k) {
        const double expected = (k == 5 || k == 59) ? 0.5 : 0.0;
        EXPECT_NEAR(re[k], expected, 1e-12) << k;
        EXPECT_NEAR(im[k], 0.0, 1e-12) << k;
    }
    // sin has X[5] = -i/2: the exponent's sign is negative.
    for (size_t i = 0; i < 64; ++i) {
        re[i] = std::sin(2 * std::numbers::pi * 5 * static_cast<double>(i) / 64);
        im[i] = 0;
    }
    transform.Transform(re, im);
    EXPECT_NEAR(im[5], -0.5, 1e-12);
    EXPECT_NEAR(im[59], 0.5, 1e-12);
}

TEST(FFTTransform, HammingWindowIsPeriodic) {
    std::vector<double> w(4096);
    LHammingWindow(w);
    EXPECT_DOUBLE_EQ(w[0], 0.08);
    EXPECT_DOUBLE_EQ(w[2048], 1.0);
    EXPECT_DOUBLE_EQ(w[1], w[4095]) << "symmetric about N / 2, not about (N - 1) / 2";
}

} // namespace
} // namespace sonetto
