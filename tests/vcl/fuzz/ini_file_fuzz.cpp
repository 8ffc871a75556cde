// The launcher's INI file: every key the launcher reads comes back without a line end, and the same
// file read twice gives the same values.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vcl/IniFile.h"

using vcl::AnsiString;

namespace {

const char* const kKeys[][2] = {{"MAIN", "NAME"},          {"MAIN", "KEY"},          {"MAIN", "INS"},
                                {"ADDITION", "TITLE"},     {"ADDITION", "INSTITLE"}, {"ADDITION", "UNINSKEY"},
                                {"OPTION", "BANNER_NAME"}, {"OPTION", "BANNER_URL"}};
const char* const kNumbers[][2] = {{"MAIN", "INSVER"}, {"OPTION", "EXIT"}, {"OPTION", "UNINS"}, {"OPTION", "CHKPROC"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/ini_file_fuzz." + std::to_string(getpid()) + ".ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const vcl::TIniFile ini(path), again(path);
    std::remove(path.c_str());
    for (const auto& k : kKeys) {
        const AnsiString v = ini.ReadString(k[0], k[1], "-");
        if (v.find_first_of("\r\n") != AnsiString::npos) abort();
        if (again.ReadString(k[0], k[1], "-") != v) abort();
    }
    for (const auto& k : kNumbers) {
        if (ini.ReadInteger(k[0], k[1], 7) != again.ReadInteger(k[0], k[1], 7)) abort();
        ini.ReadBool(k[0], k[1], true);
    }
    return 0;
}
