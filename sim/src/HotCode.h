// The busiest steps are built twice on x86-64: for the baseline and for processors with AVX2, chosen
// when the program loads. Both are built from the same integer code and give the same results.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define SIM_HOT __attribute__((target_clones("avx2", "default")))
#else
#define SIM_HOT
#endif
