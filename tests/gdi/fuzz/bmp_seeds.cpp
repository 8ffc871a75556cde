// Seeds for the BMP target: the committed BMP files, each as a file (first byte 1) and as the bitmap
// resource inside it (first byte 0, the file header left out).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::filesystem::path fixtures = std::filesystem::path(__FILE__).parent_path() / "../../fixtures/dib";
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
        if (entry.path().extension() != ".bmp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 14) continue;
        std::ofstream(std::string(argv[1]) + "/file" + std::to_string(n), std::ios::binary) << '\1' << bytes;
        std::ofstream(std::string(argv[1]) + "/resource" + std::to_string(n), std::ios::binary)
            << '\0' << bytes.substr(14);
        ++n;
    }
    return n > 0 ? 0 : 1;
}
