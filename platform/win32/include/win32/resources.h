// Resources of a module: the program's own (compiled from .rc scripts and embedded at build time) and
// those of resource-only PE libraries loaded with LoadLibraryW.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win32/types.h"

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

#ifndef ERROR_RESOURCE_LANG_NOT_FOUND
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#endif

#ifndef MAKELANGID
#define LANG_NEUTRAL 0x00
#define SUBLANG_NEUTRAL 0x00
#define MAKELANGID(p, s) ((WORD)((((WORD)(s)) << 10) | (WORD)(p)))
#endif

// hModule null means the program itself. Without a language, FindResourceW takes the language-neutral
// entry, else US English, else the first of that type and name. A string name compares without regard to
// case; "#123" names ordinal 123.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// An exact language; MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL) chooses as FindResourceW does.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// The data of a found resource; LockResource gives its address, valid while the module stays loaded.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);  // nothing to free; FALSE as on Windows

// String `id` of the module's string tables. Copies at most `bufferMax - 1` characters, terminates and
// returns the number copied. With bufferMax 0, stores in *(LPCWSTR*)buffer a read-only pointer to the
// string (not terminated) and returns its length. A missing string, or a null or unknown module, gives 0 and
// an empty buffer.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);

namespace win32 {

// Layer-internal access for the other layers (dialog templates, accelerators, icons, cursors, bitmaps).

// The bytes of a resource, chosen as FindResourceW chooses; nothing (with the last error) when missing.
// Valid while the module stays loaded.
std::optional<std::span<const BYTE>> FindResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name);

struct ResourceInfo {
    bool isString;        // name is a string
    WORD ordinal;         // the name when it is an ordinal
    std::u16string name;  // the name (upper case) when it is a string
    WORD language;
    std::span<const BYTE> bytes;
};
// Every resource of that type, in the module's order; empty (with the last error) when there is none.
std::vector<ResourceInfo> ListResources(HMODULE module, LPCWSTR type);

// Called by the code that the build generates from a program's .rc script (aqua_embed_resources): adds the
// .res image to the program's own resources. The bytes must stay valid for the whole run.
bool RegisterProgramResources(const BYTE* resImage, size_t size);

}  // namespace win32
