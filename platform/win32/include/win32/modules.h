// Loadable modules. A PE file is a resource-only module: its resource section is read, none of its code
// runs. An ELF shared object is opened with dlopen. Handles are small table numbers (never 0, never
// reused), so they fit 32-bit fields.
#pragma once
#include "win32/types.h"

typedef INT_PTR (*FARPROC)();

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

// A relative name is looked for in the program's folder, then in the working directory, each component
// matched without regard to case when the exact name is missing. The same file loaded again gives the same
// handle and one more reference. Missing file: null, ERROR_MOD_NOT_FOUND; a file that is neither a sound PE
// image nor an ELF object: null, ERROR_BAD_EXE_FORMAT.
HMODULE LoadLibraryW(LPCWSTR fileName);
// file must be null; flags 0 or the data-file flags above (which accept PE images only).
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
// One reference less; the module is unloaded at none. A stale handle: FALSE, ERROR_INVALID_HANDLE.
BOOL FreeLibrary(HMODULE module);
// An exported function of an ELF module; resource-only modules have none (ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Null: the program itself (its embedded resources). A name: the loaded module of that file name (or
// path), without a new reference.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// The module's full POSIX path; null means the program. Too small a buffer: the path cut to size - 1
// characters and terminated, the result is size, ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

#include <functional>
#include <string>

namespace win32 {

// The exports of a module that the layer itself provides: the function of a name, or null.
using ModuleExports = std::function<FARPROC(const char* procName)>;
// Makes LoadLibraryW of path (a full Windows path, or its bare file name; without regard to case) load a
// module of the layer's own whose GetProcAddress asks exports. A new registration of the same path takes
// the place of the old one for later loads; empty exports remove it.
void RegisterInProcessModule(const std::u16string& path, ModuleExports exports);

// Bare library names are looked for only in the program's own folder. A test whose program does not lie in
// the program folder names that folder here; an empty folder restores the program's own.
void SetLibraryFolderForTesting(const std::string& folder);

}  // namespace win32
