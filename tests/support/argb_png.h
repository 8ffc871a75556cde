// Writes 32-bit ARGB pixels (row-major, top row first) as an RGB PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool SaveArgbPng(const std::string& path, const std::vector<uint32_t>& argb, unsigned width, unsigned height);
