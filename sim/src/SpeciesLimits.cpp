// Limits of the species values a content file may hold.
#include "sim/SpeciesLimits.h"

namespace sim {

// Every value lies between the nearest powers of two round what the shipped fish use (zero where they
// all hold zero); within them no sum or product of the engine's steps leaves 32 bits.
const SpeciesValueLimit kSpeciesValueLimits[SV_COUNT] = {
    {0, 65536}, {-65536, 0}, {0, 65536}, {0, 32768},   // 0-3
    {0, 65536}, {0, 131072}, {0, 16},    {0, 1},       // 4-7
    {0, 64},    {0, 512},    {0, 64},    {0, 32},      // 8-11
    {0, 1},     {0, 16},     {0, 8},     {0, 64},      // 12-15
    {0, 16},    {0, 16},     {0, 512},   {0, 2},       // 16-19
    {0, 4096},  {0, 32},     {0, 2},     {0, 1},       // 20-23
    {0, 4},     {0, 16384},  {0, 1},     {0, 131072},  // 24-27
    {0, 512},   {0, 128},    {0, 512},   {0, 64},      // 28-31
    {0, 8},     {0, 32},     {0, 32},    {0, 0},       // 32-35
    {0, 512},   {0, 32},     {0, 16},    {0, 1},       // 36-39
    {0, 8},     {0, 1},      {0, 4},     {0, 4},       // 40-43
    {0, 8},     {0, 64},     {0, 128},   {0, 0},       // 44-47
    {0, 0},     {0, 0},      {0, 0},     {0, 0},       // 48-51
    {0, 0},     {0, 0},      {0, 0},     {0, 0},       // 52-55
    {0, 0},     {0, 0},      {0, 0},     {0, 16384},   // 56-59
    {0, 0},     {0, 1},      {0, 1},     {0, 0},       // 60-63
    {0, 0},     {0, 0},      {0, 0},     {0, 0},       // 64-67
    {0, 0},     {0, 0},      {0, 0},     {0, 32},      // 68-71
    {0, 0},     {0, 0},      {0, 0},     {0, 0},       // 72-75
    {0, 32},    {0, 0},      {0, 0},     {0, 16},      // 76-79
    {0, 16},    {0, 16},     {0, 256},   {0, 32},      // 80-83
    {0, 32},    {0, 32},     {0, 8},     {0, 16},      // 84-87
    {0, 32},    {0, 4},      {0, 4},     {0, 4},       // 88-91
    {0, 4},     {0, 4},      {0, 4},     {0, 0},       // 92-95
};

int32_t FindSpeciesValueOutOfRange(const SpeciesBlock& block) {
    for (int32_t i = 0; i < SV_COUNT; ++i)
        if (block[i] < kSpeciesValueLimits[i].low || block[i] > kSpeciesValueLimits[i].high) return i;
    return -1;
}

}  // namespace sim
