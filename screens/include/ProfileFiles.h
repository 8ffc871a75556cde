// The user screens' work on the files of the user profiles: the profile list of the data folder, the
// few fields that the user list shows, and the deletion of a user's photos.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "win32/types.h"

// A user name as a file name stem: not empty and not made only of dots (".", ".." name folders).
bool IsUsableUserName(const WCHAR* name);

// The names of the profiles "*.usr" in folder, without ".usr", in the directory search's order. Folders,
// names that are not usable and names longer than the 13 characters of a user record's name are left out.
std::vector<std::u16string> ListProfileNames(const WCHAR* folder);

// True when folder\name.usr opens for reading.
bool ProfileOpens(const WCHAR* folder, const WCHAR* name);

// The start of a profile: the user record's creation time and play seconds, and the tank count after it.
struct ProfileSummary {
    SYSTEMTIME created = {};
    double playSeconds = 0.0;
    int32_t tankCount = 0;
};
// Reads the summary from an open profile; false when the file is shorter than record and count.
bool ReadProfileSummary(FILE* file, ProfileSummary* summary);

// Whole hours and the minutes after them; a negative or non-finite time counts as 0, a time beyond the
// range of the hours as the largest.
void SplitPlayTime(double seconds, int32_t* hours, int32_t* minutes);

// Deletes every "thumb_*.bmp" and "screenshot_*.bmp" in photoFolder\name. Nothing without a photo folder.
void DeleteUserPhotos(const WCHAR* photoFolder, const WCHAR* name);

// folder + "\" + name, or an empty string when folder is empty or the path would not fit MAX_PATH.
std::u16string JoinUserPath(const WCHAR* folder, const std::u16string& name);
