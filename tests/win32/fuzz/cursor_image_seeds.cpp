// Seeds for the cursor target: every cursor and icon image of the program's compiled resources, behind
// the byte that says which it is.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res_reader.h"

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    namespace fs = std::filesystem;
    const fs::path repo = fs::path(__FILE__).parent_path() / "../../..";
    int n = 0;
    for (const char* file :
         {"build/shell/NereoDesk_resources/NereoDesk.res", "build-san/shell/NereoDesk_resources/NereoDesk.res",
          "build/tests/shell/shell_frame_test_resources/NereoDesk.res",
          "build-san/tests/shell/shell_frame_test_resources/NereoDesk.res"}) {
        std::ifstream in(repo / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<win32::rsrc::ResourceEntry> entries;
        if (!win32::rsrc::ReadResImage(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), entries)) continue;
        for (const auto& e : entries) {
            if (e.type.isString || (e.type.ordinal != 1 && e.type.ordinal != 3)) continue;
            std::ofstream(std::string(argv[1]) + "/image" + std::to_string(n++), std::ios::binary)
                << char(e.type.ordinal == 1 ? 1 : 0) << std::string(reinterpret_cast<const char*>(e.data), e.size);
        }
    }
    return 0;
}
