// Helpers shared by the file, folder and mutex code: path checks and errno-to-Windows error mapping.
#pragma once

#include <string>

#include "win32/types.h"

namespace win32::detail {

// False (ERROR_FILENAME_EXCED_RANGE, errno ENAMETOOLONG) when a component passes 255 bytes or the
// whole path 4095; false (ERROR_PATH_NOT_FOUND, errno ENOENT) for an empty path.
bool CheckPosixPath(const std::string& path);

// The folder part of a POSIX path: "a/b" -> "a", "b" -> ".", "/b" -> "/".
std::string ParentFolder(const std::string& path);

// The Windows error for an errno left by an operation on path. ENOENT is ERROR_FILE_NOT_FOUND when the
// folder holding path exists and ERROR_PATH_NOT_FOUND when it does not.
DWORD ErrorFromErrno(int err, const std::string& path);

// Creates path and its missing parents with the given mode. False with errno set on failure.
bool CreateFolders(const std::string& path, unsigned mode);

// Removes, from target's folder, the temporary files that an earlier save of target left when it was
// stopped part-way: names that begin with prefix and end with suffix and are older than ageSeconds.
void RemoveStaleTemporaries(const std::string& target, const std::string& prefix, const std::string& suffix,
                            int ageSeconds);

}  // namespace win32::detail
