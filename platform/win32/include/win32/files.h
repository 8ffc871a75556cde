// Files and folders with Windows semantics over POSIX: every path goes through win32::ToPosixPath.
//
// Failures set GetLastError as Windows would. A file without the owner's write bit counts as read-only
// (FILE_ATTRIBUTE_READONLY): it cannot be opened for writing, deleted, or replaced, whoever runs.
// A path whose POSIX form has a component above 255 bytes or more than 4095 bytes in all fails with
// ERROR_FILENAME_EXCED_RANGE (ENAMETOOLONG for the C library functions).
#pragma once

#include <cstdio>
#include <string_view>

#include "win32/types.h"

#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif

#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFF)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;
static_assert(sizeof(WIN32_FIND_DATAW) == 592, "WIN32_FIND_DATAW as on Windows");

// Folders. The security argument is ignored.
BOOL CreateDirectoryW(LPCWSTR path, void* security);
BOOL RemoveDirectoryW(LPCWSTR path);  // only an empty folder: ERROR_DIR_NOT_EMPTY otherwise
BOOL SetCurrentDirectoryW(LPCWSTR path);
// Writes the POSIX working directory and returns its length without the terminator; when cch is too
// small (or buf null) writes nothing and returns the size needed including the terminator; 0 on failure.
DWORD GetCurrentDirectoryW(DWORD cch, LPWSTR buf);

// INVALID_FILE_ATTRIBUTES on failure; else DIRECTORY and/or READONLY, or NORMAL when neither applies.
DWORD GetFileAttributesW(LPCWSTR path);

BOOL DeleteFileW(LPCWSTR path);
// Without MOVEFILE_REPLACE_EXISTING an existing target fails with ERROR_ALREADY_EXISTS; a folder is never
// replaced. MOVEFILE_COPY_ALLOWED moves a file to another file system by copy and delete.
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);  // MoveFileExW with MOVEFILE_COPY_ALLOWED
// Copies contents, permission bits and the modification time. With failIfExists an existing target
// fails with ERROR_FILE_EXISTS; a file copied onto itself fails with ERROR_SHARING_VIOLATION.
BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);

// Directory search. The pattern is the last component of path ("dir\*.usr", "thumb_*.bmp"); "*" and
// "?" match case-insensitively and "*.*" matches every name. Names come in case-insensitive order,
// "." and ".." first in folders other than the root. INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND
// when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing; FindNextFileW gives
// ERROR_NO_MORE_FILES at the end. The handle is closed with FindClose only.
HANDLE FindFirstFileW(LPCWSTR path, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE search);

// The C library's file functions with the Windows C library's modes: "r", "w", "a", each with "+",
// and "b" (binary) or "t" (text, the default). Text streams write "\n" as "\r\n" and read "\r\n" as
// "\n". Null and errno on failure (EINVAL for a bad mode, EACCES for a read-only file opened to write).
FILE* _wfopen(LPCWSTR path, LPCWSTR mode);
int _wremove(LPCWSTR path);                      // files only: EACCES for a folder or a read-only file
int _wrename(LPCWSTR oldPath, LPCWSTR newPath);  // never replaces: EACCES when newPath exists

namespace win32 {

// Writes data to a temporary file in path's folder, flushes it to disk, then renames it over path
// (keeping the old file's permission bits). On any failure the old file is untouched, the temporary
// file removed, and false returned with GetLastError set.
bool SaveFileAtomically(LPCWSTR path, const void* data, size_t size);

// Case-insensitive wildcard match of a file name against a pattern, as the directory search does.
bool MatchFilePattern(std::u16string_view pattern, std::u16string_view name);

}  // namespace win32
