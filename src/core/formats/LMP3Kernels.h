#pragma once
// The hot loops of the MP3 decoder (IMDCT, synthesis) are built twice: once for any processor of
// the platform and once, on x86-64, for processors with AVX2 and FMA. Each kernel is written once
// as an always-inlined body; two thin entry points instantiate it and the faster one available is
// picked on first use.

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace sonetto {

// Eight floats side by side. The compiler maps these onto the processor's vector registers (two
// halves each without AVX). They are moved only by reference: a vector passed by value would
// depend on the instruction set for its calling convention.
typedef float LMP3Lanes __attribute__((vector_size(8 * sizeof(float))));
// Four floats, for the remainder of a run of eight.
typedef float LMP3Lanes4 __attribute__((vector_size(4 * sizeof(float))));

template <class V> [[gnu::always_inline]] inline void LMP3Load(V& v, const float* p) {
    std::memcpy(&v, p, sizeof v);
}
template <class V> [[gnu::always_inline]] inline void LMP3Store(float* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

// True when the AVX2 + FMA build of the kernels may run on this processor. Setting
// SONETTO_MP3_PORTABLE in the environment keeps to the portable build (the tests run both).
inline bool LMP3UseAvx2Fma() {
#if defined(__x86_64__)
    static const bool use = !std::getenv("SONETTO_MP3_PORTABLE") &&
                            __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return use;
#else
    return false;
#endif
}

} // namespace sonetto

#if defined(__x86_64__)
#define SONETTO_MP3_AVX2_TARGET [[gnu::target("avx2,fma")]]
#endif
