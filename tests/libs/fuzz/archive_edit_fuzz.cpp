// Editing an archive through the library's exports. The first byte chooses the edit (even: add, odd:
// remove) and the second the entry (one of the archive's own names, or a new one); the rest is the
// archive file. A refused edit leaves the archive's bytes as they were; a done edit leaves an archive
// that reads back with the entry added (holding the added bytes) or gone.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "coffer/Coffer.h"

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const std::string folder = [] {
        const std::string f = "/tmp/archive_edit_fuzz." + std::to_string(getpid());
        std::filesystem::create_directories(f);
        return f;
    }();
    const std::string archive = folder + "/a.skin", source = folder + "/added.bin";
    const std::u16string wideArchive = Wide(archive), wideSource = Wide(source);
    const std::string original(reinterpret_cast<const char*>(data) + 2, size - 2);
    WriteAll(archive, original.data(), original.size());

    char name[256] = "new entry.png";
    fnGetNameOfNthFileInArk(data[1] % 8, wideArchive.c_str(), name, sizeof name);
    const bool add = (data[0] & 1) == 0;
    const std::string added = "added bytes " + std::to_string(data[0]);
    BOOL done;
    if (add) {
        WriteAll(source, added.data(), added.size());
        done = fnAddFileToArk(name, wideArchive.c_str(), wideSource.c_str());
    } else {
        done = fnRemoveFileFromArk(name, wideArchive.c_str());
    }
    const std::string after = ReadAll(archive);
    if (!done) {
        if (after != original) abort();
    } else {
        DWORD length = 0;
        const DWORD offset = fnGetFileOffsetInArk(name, wideArchive.c_str(), &length);
        if (add) {
            if (offset == COFFER_NOT_FOUND || length != added.size()) abort();
            if (uint64_t{offset} + length > after.size() || after.compare(offset, length, added) != 0) abort();
        } else if (offset != COFFER_NOT_FOUND) {
            abort();  // every entry of the name is dropped
        }
    }
    // Nothing but the archive and the added file is left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string n = entry.path().filename().string();
        if (n != "a.skin" && n != "added.bin") abort();
    }
    return 0;
}
