// Writes seed captures for capture_fuzz: small 32-bit bitmaps as the device layer saves them.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Builds a bitmap in memory for each size pair and writes them as seed0 to seed4 into the folder
// given as the first argument; without one it returns 1.
int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const int32_t sizes[][2] = {{1, 1}, {5, 3}, {8, 8}, {129, 2}, {3, 40}};
    int n = 0;
    for (const auto& s : sizes) {
        // Four bytes a pixel need no row padding: 5 by 3 gives 54 + 60 = 114 bytes.
        std::vector<uint8_t> b(54 + size_t(s[0]) * size_t(s[1]) * 4, 0x40);
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
        std::memset(b.data(), 0, 54);
        b[0] = 'B';
        b[1] = 'M';
        put32(2, uint32_t(b.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, uint32_t(s[0]));
        put32(22, uint32_t(s[1]));
        b[26] = 1;
        b[28] = 32;
        put32(34, uint32_t(b.size() - 54));
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    return 0;
}
