/*
 * Computes both tables in the constructor, which leaves the two lowest entries at the zero they
 * are initialised with.
 */
#include "document/LDBTablesClass.h"

#include <cmath>

namespace sonetto {

namespace {
int32_t Factor(double ratio) {
    const double v = std::floor(ratio * 16777216.0 + 0.5);
    // Tested before the cast, which is undefined out of range: an amplitude of 43 dB is about 141,
    // and 8.24 ends just below 128.
    return v >= 2147483647.0 ? 0x7FFFFFFF : static_cast<int32_t>(v);
}
} // namespace

LDBTablesClass::LDBTablesClass() {
    for (int d = kOffDb + 1; d <= kMaxDb; ++d) {
        m_amplitude[Index(d)] = Factor(std::pow(10.0, d / 20.0));
        m_power[Index(d)] = Factor(std::pow(10.0, d / 10.0));
    }
}

const LDBTablesClass& LDBTablesClass::Get() {
    static const LDBTablesClass tables;
    return tables;
}

} // namespace sonetto
