#include "win32/modules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "modules_internal.h"
#include "modules_search.h"
#include "pe_reader.h"
#include "res_reader.h"
#include "win32/resources.h"
#include "win32/utf.h"

namespace win32::detail {

namespace {

constexpr uint32_t kProgramNumber = 1;
constexpr DWORD kDataFileFlags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE |
                                 LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
constexpr off_t kMaxImageSize = off_t(1) << 30;

struct Module {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    uint32_t references = 1;
    void* elf = nullptr;  // dlopen handle; null for a resource-only module
    std::shared_ptr<const rsrc::ResourceDirectory> resources;
    win32::ModuleExports exports;  // set for a module of the layer's own
    uint64_t registration = 0;     // and the registration it was loaded from
};

class ModuleTable {
public:
    // Never destroyed: static destructors elsewhere may still free libraries or read resources.
    static ModuleTable& Get() {
        static ModuleTable* table = new ModuleTable;
        return *table;
    }

    // Recursive: an ELF library's constructors may load libraries themselves.
    std::recursive_mutex mutex;
    std::map<uint32_t, Module> modules;
    std::shared_ptr<const rsrc::ResourceDirectory> programResources = std::make_shared<rsrc::ResourceDirectory>();
    uint32_t nextNumber = kProgramNumber + 1;
    // The layer's own modules by full Windows path, compared without regard to case.
    struct Registration {
        win32::ModuleExports exports;
        uint64_t number = 0;
    };
    std::map<std::u16string, Registration> inProcess;
    uint64_t nextRegistration = 1;

    Module* Find(uint32_t number) {
        auto it = modules.find(number);
        return it == modules.end() ? nullptr : &it->second;
    }
};

uint32_t NumberOf(HMODULE module) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(module);
    if (value == 0) return kProgramNumber;
    return value > UINT32_MAX ? 0 : uint32_t(value);
}

HMODULE HandleOf(uint32_t number) { return reinterpret_cast<HMODULE>(uintptr_t(number)); }

struct OpenFile {
    int fd = -1;
    std::string path;
    struct stat st {};
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

// Opens the first candidate that is a regular file; the error for none is ERROR_MOD_NOT_FOUND, or
// ERROR_ACCESS_DENIED when a file was there but could not be opened.
bool OpenModuleFile(std::u16string_view name, OpenFile& file, DWORD& error) {
    error = ERROR_MOD_NOT_FOUND;
    for (const std::string& candidate : ModuleCandidates(name)) {
        int fd = open(candidate.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES) error = ERROR_ACCESS_DENIED;
            continue;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            continue;
        }
        char* resolved = realpath(candidate.c_str(), nullptr);
        file.path = resolved ? resolved : candidate;
        free(resolved);
        file.fd = fd;
        file.st = st;
        return true;
    }
    return false;
}

bool ReadWhole(int fd, off_t size, std::vector<BYTE>& bytes) {
    bytes.resize(size_t(size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Fills a new module from the open file; the error when it cannot be loaded.
bool LoadModule(const OpenFile& file, DWORD flags, Module& module, DWORD& error) {
    BYTE magic[4] = {};
    const bool hasMagic = pread(file.fd, magic, sizeof magic, 0) == ssize_t(sizeof magic);
    const bool isPe = hasMagic && magic[0] == 'M' && magic[1] == 'Z';
    const bool isElf = hasMagic && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
    module.path = file.path;
    module.device = file.st.st_dev;
    module.inode = file.st.st_ino;

    if (isElf && !(flags & kDataFileFlags)) {
        module.elf = dlopen(file.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module.elf) {
            error = ERROR_MOD_NOT_FOUND;  // typically a library it needs is missing
            return false;
        }
        module.resources = std::make_shared<rsrc::ResourceDirectory>();
        return true;
    }
    if (!isPe || file.st.st_size > kMaxImageSize) {
        error = ERROR_BAD_EXE_FORMAT;
        return false;
    }
    auto image = std::make_shared<std::vector<BYTE>>();
    if (!ReadWhole(file.fd, file.st.st_size, *image)) {
        error = ERROR_BAD_EXE_FORMAT;
        return false;
    }
    auto resources = std::make_shared<rsrc::ResourceDirectory>();
    if (!rsrc::ReadPeImage(image->data(), image->size(), resources->entries)) {
        error = ERROR_BAD_EXE_FORMAT;
        return false;
    }
    resources->storage.push_back(std::move(image));
    module.resources = std::move(resources);
    return true;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::shared_ptr<const rsrc::ResourceDirectory> ModuleResources(HMODULE module, uint32_t& moduleId, DWORD& error) {
    ModuleTable& table = ModuleTable::Get();
    std::lock_guard lock(table.mutex);
    moduleId = NumberOf(module);
    if (moduleId == kProgramNumber) return table.programResources;
    if (Module* m = table.Find(moduleId)) return m->resources;
    error = ERROR_INVALID_HANDLE;
    return nullptr;
}

}  // namespace win32::detail

using namespace win32::detail;

namespace {

std::u16string FoldedPath(std::u16string_view path) {
    std::u16string folded(path);
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (c == u'/') c = u'\\';
    }
    return folded;
}

// A module of the layer's own, by its full path or its bare file name; null when there is none.
HMODULE LoadInProcessModule(ModuleTable& table, std::u16string_view fileName) {
    const std::u16string wanted = FoldedPath(fileName);
    const bool bare = wanted.find(u'\\') == std::u16string::npos;
    for (auto& [path, registration] : table.inProcess) {
        const std::u16string base = path.substr(path.rfind(u'\\') + 1);
        if (path != wanted && !(bare && base == wanted)) continue;
        for (auto& [number, m] : table.modules) {
            if (m.exports && m.registration == registration.number) {
                ++m.references;
                return HandleOf(number);
            }
        }
        Module module;
        module.path = win32::Utf16ToUtf8(path);
        module.exports = registration.exports;
        module.registration = registration.number;
        const uint32_t number = table.nextNumber++;
        table.modules.emplace(number, std::move(module));
        return HandleOf(number);
    }
    return nullptr;
}

}  // namespace

void win32::RegisterInProcessModule(const std::u16string& path, ModuleExports exports) {
    ModuleTable& table = ModuleTable::Get();
    std::lock_guard lock(table.mutex);
    if (exports)
        table.inProcess[FoldedPath(path)] = {std::move(exports), table.nextRegistration++};
    else
        table.inProcess.erase(FoldedPath(path));
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
    if (!fileName || file || (flags & ~kDataFileFlags)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (*fileName && !flags) {
        ModuleTable& table = ModuleTable::Get();
        std::lock_guard lock(table.mutex);
        if (HMODULE module = LoadInProcessModule(table, fileName)) return module;
    }
    OpenFile opened;
    DWORD error = 0;
    if (!*fileName || !OpenModuleFile(fileName, opened, error)) {
        SetLastError(*fileName ? error : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& table = ModuleTable::Get();
    std::lock_guard lock(table.mutex);
    for (auto& [number, m] : table.modules) {
        if (!m.exports && m.device == opened.st.st_dev && m.inode == opened.st.st_ino) {
            ++m.references;
            return HandleOf(number);
        }
    }
    Module module;
    if (!LoadModule(opened, flags, module, error)) {
        SetLastError(error);
        return nullptr;
    }
    const uint32_t number = table.nextNumber++;
    table.modules.emplace(number, std::move(module));
    return HandleOf(number);
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
    ModuleTable& table = ModuleTable::Get();
    std::lock_guard lock(table.mutex);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const uint32_t number = NumberOf(module);
    if (number == kProgramNumber) return TRUE;
    Module* m = table.Find(number);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--m->references == 0) {
        void* elf = m->elf;
        table.modules.erase(number);
        if (elf) dlclose(elf);
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    ModuleTable& table = ModuleTable::Get();
    std::lock_guard lock(table.mutex);
    const uint32_t number = NumberOf(module);
    Module* m = number == kProgramNumber ? nullptr : table.Find(number);
    if (number != kProgramNumber && !m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (m && m->exports && procName && !IS_INTRESOURCE(procName)) {
        if (FARPROC proc = m->exports(procName)) return proc;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Only ELF libraries export functions; lookups by ordinal are not supported.
    if (!m || !m->elf || !procName || IS_INTRESOURCE(procName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(m->elf, procName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) return HandleOf(kProgramNumber);
    ModuleTable& table = ModuleTable::Get();
    std::lock_guard lock(table.mutex);
    const std::u16string_view name(moduleName);
    if (HasFolderPart(name)) {
        for (const std::string& candidate : ModuleCandidates(name)) {
            struct stat st;
            if (stat(candidate.c_str(), &st) != 0) continue;
            for (auto& [number, m] : table.modules) {
                if (m.device == st.st_dev && m.inode == st.st_ino) return HandleOf(number);
            }
            struct stat self;
            if (stat(ProgramPath().c_str(), &self) == 0 && self.st_dev == st.st_dev && self.st_ino == st.st_ino)
                return HandleOf(kProgramNumber);
        }
    } else {
        const std::string wanted = win32::Utf16ToUtf8(name);
        for (auto& [number, m] : table.modules) {
            if (strcasecmp(BaseName(m.path).c_str(), wanted.c_str()) == 0) return HandleOf(number);
        }
        if (strcasecmp(BaseName(ProgramPath()).c_str(), wanted.c_str()) == 0) return HandleOf(kProgramNumber);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    std::u16string path;
    {
        ModuleTable& table = ModuleTable::Get();
        std::lock_guard lock(table.mutex);
        const uint32_t number = NumberOf(module);
        if (number == kProgramNumber) {
            path = win32::Utf8ToUtf16(ProgramPath());
        } else if (Module* m = table.Find(number)) {
            path = win32::Utf8ToUtf16(m->path);
        } else {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
    }
    if (size > 0 && !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (path.size() < size) {
        path.copy(fileName, path.size());
        fileName[path.size()] = 0;
        return DWORD(path.size());
    }
    if (size > 0) {
        path.copy(fileName, size - 1);
        fileName[size - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

bool win32::RegisterProgramResources(const BYTE* resImage, size_t size) {
    std::vector<rsrc::ResourceEntry> entries;
    if (!resImage || !rsrc::ReadResImage(resImage, size, entries)) {
        fprintf(stderr, "The program's embedded resources are malformed; they are left out.\n");
        return false;
    }
    ModuleTable& table = ModuleTable::Get();
    std::lock_guard lock(table.mutex);
    auto merged = std::make_shared<rsrc::ResourceDirectory>(*table.programResources);
    for (rsrc::ResourceEntry& e : entries) merged->entries.push_back(std::move(e));
    table.programResources = std::move(merged);
    return true;
}
