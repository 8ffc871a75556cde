// Seeds for the archive editing target: the committed skin archive and the built skins, each with an add
// and a remove of its first entries and of a new name.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    namespace fs = std::filesystem;
    const fs::path repo = fs::path(__FILE__).parent_path() / "../../..";
    std::vector<fs::path> archives = {repo / "tests/fixtures/libs/tiny.skin"};
    for (const char* build : {"build", "build-san"}) {
        const fs::path program = repo / build / "program";
        if (!fs::is_directory(program)) continue;
        for (const auto& e : fs::directory_iterator(program))
            if (e.path().extension() == ".skin") archives.push_back(e.path());
    }
    int n = 0;
    for (const fs::path& path : archives) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) continue;
        for (const char* prefix : {"\0\0", "\1\0", "\0\1", "\1\1", "\0\7", "\1\7"}) {
            std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
                << std::string(prefix, 2) << bytes;
        }
    }
    return n > 0 ? 0 : 1;
}
