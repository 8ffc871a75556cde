// The highest heap use between Begin and End, counted over the C library's malloc family (which
// operator new goes through). Link PeakHeap.cpp into the one test program that uses it; it does not go
// with a sanitizer's own allocator.
#pragma once

#include <cstdint>

namespace peakheap {

// Starts counting from zero; a request that would take the live total past ceiling bytes fails.
void Begin(int64_t ceiling);
// Stops counting; the highest total reached or asked for, in bytes.
int64_t End();

}  // namespace peakheap
