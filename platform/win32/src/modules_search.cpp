#include "modules_search.h"

#include <unistd.h>

#include "win32/modules.h"
#include "win32/path.h"
#include "win32/utf.h"

namespace win32::detail {

const std::string& ProgramPath() {
    static const std::string path = [] {
        std::string buffer(4096, '\0');
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0 || size_t(n) >= buffer.size()) return std::string();
        buffer.resize(size_t(n));
        return buffer;
    }();
    return path;
}

namespace {
std::string g_libraryFolder;  // set by tests whose program is not in the program folder
}  // namespace

bool HasFolderPart(std::u16string_view name) {
    return name.find_first_of(u"/\\") != std::u16string_view::npos || (name.size() >= 2 && name[1] == u':');
}

std::vector<std::string> ModuleCandidates(std::u16string_view name) {
    const bool absolute = !name.empty() &&
                          (name[0] == u'/' || name[0] == u'\\' || (name.size() >= 2 && name[1] == u':'));
    if (absolute) return {ToPosixPath(name)};
    // A path with a folder part is taken from the working directory, as given; a bare name only from the
    // program's own folder, never from the working directory, where anyone may have left a library.
    if (HasFolderPart(name)) return {ToPosixPath(name)};
    std::vector<std::string> out;
    const std::string& program = ProgramPath();
    const size_t slash = program.rfind('/');
    if (!g_libraryFolder.empty()) {
        std::u16string inLibraryFolder = Utf8ToUtf16(g_libraryFolder + "/");
        inLibraryFolder += name;
        out.push_back(ToPosixPath(inLibraryFolder));
    } else if (slash != std::string::npos) {
        std::u16string inProgramFolder = Utf8ToUtf16(program.substr(0, slash + 1));
        inProgramFolder += name;
        out.push_back(ToPosixPath(inProgramFolder));
    }
    return out;
}

}  // namespace win32::detail

namespace win32 {

void SetLibraryFolderForTesting(const std::string& folder) { detail::g_libraryFolder = folder; }

}  // namespace win32
