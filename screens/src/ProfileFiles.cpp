/*
 * Finds user profiles on disk, reads the few figures shown for them and deletes a user's photos. A
 * folder is listed for profile names, a name is joined to the folder to open its file, and the
 * open file yields a summary whose play time is split into hours and minutes. The functions share
 * no state, and bad names or paths come back as empty or false results.
 */
#include "ProfileFiles.h"

#include <cmath>
#include <cstring>

#include "win32/win32.h"

namespace {

// The user record is 152 bytes; the tank count follows it.
constexpr size_t kUserRecordSize = 152;
// Byte positions within the user record. The values are copied out with memcpy, as a byte buffer
// gives no promise of alignment.
constexpr size_t kCreatedOffset = 84;
constexpr size_t kPlaySecondsOffset = 120;
// Includes the terminator, so a name has at most 13 characters.
constexpr size_t kNameCells = 14;

// The names of the files of folder\pattern, directories left out.
std::vector<std::u16string> FindFiles(const std::u16string& folder, const WCHAR* pattern) {
    std::vector<std::u16string> names;
    if (folder.empty()) return names;
    const std::u16string search = folder + u"\\" + pattern;
    WIN32_FIND_DATAW found;
    HANDLE handle = FindFirstFileW(search.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileW(handle, &found));
    FindClose(handle);
    return names;
}

}  // namespace

// Refuses empty names and names made of dots alone. As a folder name, "." or ".." would lead to
// the parent folder or above it; ".a" passes.
bool IsUsableUserName(const WCHAR* name) {
    if (!name || !name[0]) return false;
    for (const WCHAR* p = name; *p; ++p)
        if (*p != u'.') return true;
    return false;
}

std::u16string JoinUserPath(const WCHAR* folder, const std::u16string& name) {
    if (!folder || !folder[0]) return {};
    std::u16string path = std::u16string(folder) + u"\\" + name;
    // MAX_PATH includes the terminator, so the longest path is 259 characters. A longer one gives
    // an empty string, which callers must test for.
    if (path.size() >= MAX_PATH) return {};
    return path;
}

std::vector<std::u16string> ListProfileNames(const WCHAR* folder) {
    std::vector<std::u16string> names;
    if (!folder || !folder[0]) return names;
    for (std::u16string& file : FindFiles(folder, u"*.usr")) {
        // The extension takes 4 characters: "reef.usr" has 8 and leaves "reef". The check keeps
        // the subtraction below from wrapping round.
        if (file.size() < 4) continue;
        std::u16string stem = file.substr(0, file.size() - 4);
        if (stem.size() >= kNameCells || !IsUsableUserName(stem.c_str())) continue;
        names.push_back(std::move(stem));
    }
    return names;
}

bool ProfileOpens(const WCHAR* folder, const WCHAR* name) {
    const std::u16string path = JoinUserPath(folder, std::u16string(name) + u".usr");
    if (path.empty()) return false;
    FILE* file = _wfopen(path.c_str(), u"rb");
    if (!file) return false;
    fclose(file);
    return true;
}

// Reads from the file's current position, which must be its start. A file too short for the record
// and the tank count gives false and leaves the summary untouched.
bool ReadProfileSummary(FILE* file, ProfileSummary* summary) {
    uint8_t head[kUserRecordSize + 4];
    if (!file || fread(head, 1, sizeof head, file) != sizeof head) return false;
    std::memcpy(&summary->created, head + kCreatedOffset, sizeof summary->created);
    std::memcpy(&summary->playSeconds, head + kPlaySecondsOffset, sizeof summary->playSeconds);
    std::memcpy(&summary->tankCount, head + kUserRecordSize, sizeof summary->tankCount);
    return true;
}

void SplitPlayTime(double seconds, int32_t* hours, int32_t* minutes) {
    *hours = 0;
    *minutes = 0;
    // NaN, infinity and negative times give 0:00. Otherwise 7384 seconds are 2 whole hours, and
    // the remaining 184 seconds make 3 minutes.
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    const double wholeHours = std::floor(seconds / 3600.0);
    // Checked before the cast, since converting a double that is too large for int32_t is
    // undefined.
    if (wholeHours >= 2147483647.0) {
        *hours = 2147483647;
        return;
    }
    *hours = static_cast<int32_t>(wholeHours);
    *minutes = static_cast<int32_t>((seconds - wholeHours * 3600.0) / 60.0);
}

void DeleteUserPhotos(const WCHAR* photoFolder, const WCHAR* name) {
    // This must come first: with a name of dots, the patterns below would match files outside the
    // user's own folder.
    if (!IsUsableUserName(name)) return;
    const std::u16string folder = JoinUserPath(photoFolder, name);
    if (folder.empty()) return;
    for (const WCHAR* pattern : {u"thumb_*.bmp", u"screenshot_*.bmp"})
        for (const std::u16string& file : FindFiles(folder, pattern)) DeleteFileW((folder + u"\\" + file).c_str());
}
