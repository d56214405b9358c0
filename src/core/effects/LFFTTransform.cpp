#include "effects/LFFTTransform.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>

namespace sonetto {

namespace {

enum class PlanKind { kComplex, kReal };

// Buffers on 64-byte boundaries, what FFTW's vector code wants. Not fftw_malloc: only FFTW's
// execute calls may run on several threads at once, and transform objects are made on any.
double* AlignedDoubles(size_t count) {
    const size_t bytes = (count * sizeof(double) + 63) / 64 * 64;
    return static_cast<double*>(std::aligned_alloc(64, bytes));
}

// The program's plans, one per kind and order, kept to the end: planning costs far more than a
// transform, and a plan serves any number of transform objects at once. At exit they are handed
// back, with FFTW's own tables.
class PlanCache {
public:
    ~PlanCache() {
        for (auto& [key, plan] : m_plans)
            fftw_destroy_plan(plan);
        fftw_cleanup();
    }
    std::mutex lock;
    fftw_plan& operator[](std::pair<PlanKind, int> key) { return m_plans[key]; }

private:
    std::map<std::pair<PlanKind, int>, fftw_plan> m_plans;
};

fftw_plan SharedPlan(PlanKind kind, int order) {
    static PlanCache plans;
    const std::lock_guard<std::mutex> guard(plans.lock);
    fftw_plan& plan = plans[{kind, order}];
    if (plan)
        return plan;
    const int n = 1 << order;
    const size_t count = static_cast<size_t>(n);
    // Planned on scratch arrays of the alignment every transform object's buffers have too;
    // FFTW_ESTIMATE leaves the arrays alone.
    double* in = AlignedDoubles(2 * count);
    double* out = AlignedDoubles(2 * count);
    if (kind == PlanKind::kComplex) {
        auto* inout = reinterpret_cast<fftw_complex*>(in);
        plan = fftw_plan_dft_1d(n, inout, inout, FFTW_FORWARD, FFTW_ESTIMATE);
    } else {
        plan = fftw_plan_dft_r2c_1d(n, in, reinterpret_cast<fftw_complex*>(out), FFTW_ESTIMATE);
    }
    std::free(out);
    std::free(in);
    return plan;
}

} // namespace

LFFTTransform::LFFTTransform(int order)
    : m_order(std::clamp(order, kMinOrder, kMaxOrder)), m_size(int32_t{1} << m_order) {
    const size_t count = static_cast<size_t>(m_size);
    m_real = AlignedDoubles(count);
    m_complex = AlignedDoubles(2 * count);
    std::fill(m_real, m_real + count, 0.0);
    std::fill(m_complex, m_complex + 2 * count, 0.0);
    // Planned here, so that a transform object may run on another thread than the one that
    // made it without ever entering the planner.
    m_complexPlan = SharedPlan(PlanKind::kComplex, m_order);
    m_realPlan = SharedPlan(PlanKind::kReal, m_order);
}

LFFTTransform::~LFFTTransform() {
    std::free(m_complex);
    std::free(m_real);
}

void LFFTTransform::Transform(std::span<double> re, std::span<double> im) {
    const size_t count = static_cast<size_t>(m_size);
    if (re.size() < count || im.size() < count)
        return;
    auto* data = reinterpret_cast<fftw_complex*>(m_complex);
    for (size_t i = 0; i < count; ++i) {
        data[i][0] = re[i];
        data[i][1] = im[i];
    }
    fftw_execute_dft(static_cast<fftw_plan>(m_complexPlan), data, data);
    const double scale = 1.0 / m_size;
    for (size_t i = 0; i < count; ++i) {
        re[i] = data[i][0] * scale;
        im[i] = data[i][1] * scale;
    }
}

void LFFTTransform::RealMagnitudes(std::span<double> magnitudes) {
    const size_t half = static_cast<size_t>(m_size / 2);
    fftw_execute_dft_r2c(static_cast<fftw_plan>(m_realPlan), m_real,
                         reinterpret_cast<fftw_complex*>(m_complex));
    // Scaling by 1/N, a power of two, is exact: |X / N| = |X| / N to the last bit.
    const double scale = 1.0 / m_size;
    const size_t n = std::min(half, magnitudes.size());
    const double* __restrict from = m_complex;
    double* __restrict to = magnitudes.data();
    for (size_t k = 0; k < n; ++k) {
        const double re = from[2 * k], im = from[2 * k + 1];
        to[k] = std::sqrt(re * re + im * im) * scale;
    }
}

void LHammingWindow(std::span<double> weights) {
    const double n = static_cast<double>(weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
}

} // namespace sonetto
