#pragma once
// Function multiversioning for hot sample loops: the compiler builds the loop for AVX2, SSE4.1 and
// the baseline, and the loader picks the best one the processor has. The arithmetic is the same in
// every version, so results are bit-identical whichever runs.

//
// Not under the thread sanitizer: the loader runs the version resolvers before the sanitizer's
// runtime is up, and instrumented resolvers crash the program at start.

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SONETTO_NO_VECTOR_CLONES
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define SONETTO_NO_VECTOR_CLONES
#endif

#if defined(SONETTO_NO_VECTOR_CLONES)
#define SONETTO_VECTOR_CLONES
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SONETTO_VECTOR_CLONES __attribute__((target_clones("avx2", "sse4.1", "default")))
#elif defined(__x86_64__) && defined(__clang__) && __clang_major__ >= 14
#define SONETTO_VECTOR_CLONES __attribute__((target_clones("avx2", "sse4.1", "default")))
#else
#define SONETTO_VECTOR_CLONES
#endif
