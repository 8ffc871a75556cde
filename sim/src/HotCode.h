// The busiest steps are built twice on x86-64: for the baseline and for processors with AVX2, chosen
// when the program loads. Both are built from the same integer code and give the same results
// (SIM_BASELINE_ONLY builds the baseline alone, for the tests).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) && !defined(SIM_BASELINE_ONLY)
#define SIM_AVX2_BUILD 1
#define SIM_HOT __attribute__((target_clones("avx2", "default")))
#else
#define SIM_HOT
#endif
