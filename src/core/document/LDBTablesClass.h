#pragma once
// Decibel to factor tables for whole decibels from -128 to 127, in 8.24 fixed point: the amplitude
// factor 10^(d/20) and the power factor 10^(d/10), each rounded and limited to 0x7FFFFFFF. The
// entries for -128 and -127 are 0 in both, so -127 dB means off. Shared by auto trim and the gain,
// filter and dynamics effects.

#include <array>
#include <cstddef>
#include <cstdint>

namespace sonetto {

class LDBTablesClass {
public:
    static constexpr int kMinDb = -128;
    static constexpr int kMaxDb = 127;
    static constexpr int kOffDb = -127;

    LDBTablesClass();

    // The program's tables, built on first use.
    static const LDBTablesClass& Get();

    // Decibels outside -128 ... 127 are taken as the nearest end.
    int32_t Amplitude(int db) const { return m_amplitude[Index(db)]; }
    int32_t Power(int db) const { return m_power[Index(db)]; }

private:
    static size_t Index(int db) {
        return static_cast<size_t>((db < kMinDb ? kMinDb : db > kMaxDb ? kMaxDb : db) - kMinDb);
    }

    std::array<int32_t, 256> m_amplitude{};
    std::array<int32_t, 256> m_power{};
};

} // namespace sonetto
