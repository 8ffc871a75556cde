// Seeds for the skin.ini target: the "skin.ini" of the committed skin archive and of every built skin.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "ZipDirectory.h"

// Copies the stored skin.ini bytes out of each skin archive it finds into the folder named by the
// first argument, as skin0.ini, skin1.ini and so on.
int main(int argc, char** argv) {
    if (argc < 2) return 1;
    namespace fs = std::filesystem;
    const fs::path repo = fs::path(__FILE__).parent_path() / "../../..";
    std::vector<fs::path> archives = {repo / "tests/fixtures/libs/tiny.skin"};
    for (const char* build : {"build", "build-san"}) {
        const fs::path program = repo / build / "program";
        // directory_iterator throws on a folder that does not exist, so a build that was not made
        // is passed over.
        if (!fs::is_directory(program)) continue;
        for (const auto& e : fs::directory_iterator(program))
            if (e.path().extension() == ".skin") archives.push_back(e.path());
    }
    int n = 0;
    for (const fs::path& path : archives) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        coffer::MemorySource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        uint32_t offset = 0, size = 0;
        // An archive without the entry takes no number, so the names stay consecutive; if none has
        // it, the exit code is 1.
        if (!coffer::FindStoredEntry(source, "skin.ini", &offset, &size)) continue;
        std::ofstream(std::string(argv[1]) + "/skin" + std::to_string(n++) + ".ini", std::ios::binary)
            << bytes.substr(offset, size);
    }
    return n > 0 ? 0 : 1;
}
