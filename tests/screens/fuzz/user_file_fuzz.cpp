// Fuzz target of the user file reader: any bytes either are refused or read into a tree whose file
// writes back no larger than the input and reads again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "UserFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UserRecord first;
    if (!ReadUserFileBytes(data, size, first)) return 0;
    std::vector<uint8_t> once;
    if (!WriteUserFileBytes(first, once) || once.size() > size) __builtin_trap();
    UserRecord second;
    if (!ReadUserFileBytes(once.data(), once.size(), second)) __builtin_trap();
    std::vector<uint8_t> twice;
    if (!WriteUserFileBytes(second, twice) || twice != once) __builtin_trap();
    if (second.currentTank && second.currentTank->id != second.currentTankId) __builtin_trap();
    return 0;
}
