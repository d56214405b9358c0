#pragma once
// The discrete Fourier transform of the analysis views, of order m (size N = 2^m), on FFTW in
// double precision. X[k] = (1/N) * sum x[n] * e^(-2*pi*i*k*n/N), in natural order: the 1/N
// scaling is ours, FFTW's own transforms are unscaled.
//
// A plan is made once per kind and size for the whole program, under a lock (FFTW's planner is not
// thread-safe), with FFTW_ESTIMATE so that the same input always gives the same bits; each
// transform object fetches its plans when it is made and runs them on its own aligned buffers
// through FFTW's new-array calls, so that objects on several threads transform at once.

#include <cstddef>
#include <cstdint>
#include <span>

namespace sonetto {

class LFFTTransform {
public:
    static constexpr int kMinOrder = 1;
    static constexpr int kMaxOrder = 20;

    // An order outside kMinOrder ... kMaxOrder is limited to that range.
    explicit LFFTTransform(int order);
    ~LFFTTransform();
    LFFTTransform(const LFFTTransform&) = delete;
    LFFTTransform& operator=(const LFFTTransform&) = delete;

    int GetOrder() const { return m_order; }
    int32_t GetSize() const { return m_size; }

    // The complex transform in place: re and im hold N values each.
    void Transform(std::span<double> re, std::span<double> im);

    // The transform of N real values (the imaginary parts 0): |X[k]| for k = 0 ... N/2 - 1 into
    // `magnitudes`. The input buffer is the object's own (RealInput), so that FFTW reads it
    // aligned; it is left undefined afterwards.
    std::span<double> RealInput() { return {m_real, static_cast<size_t>(m_size)}; }
    void RealMagnitudes(std::span<double> magnitudes);

private:
    int m_order;
    int32_t m_size;
    double* m_real = nullptr;    // N reals
    double* m_complex = nullptr; // N complex values (re, im interleaved)
    void* m_realPlan = nullptr;
    void* m_complexPlan = nullptr;
};

// The periodic Hamming window of size N: 0.54 - 0.46 * cos(2 * pi * i / N), i = 0 ... N - 1.
void LHammingWindow(std::span<double> weights);

} // namespace sonetto
