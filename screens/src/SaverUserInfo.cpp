/*
 * Reads one user record from an open file and reduces it to its creation time and whole hours and
 * minutes of play.
 */
#include "SaverUserInfo.h"

#include <cmath>

#include "UserFile.h"

// 7384 seconds give 2 hours and 3 minutes; the remaining 4 are dropped.
void SplitPlaySeconds(double seconds, int32_t* hours, int32_t* minutes) {
    *hours = *minutes = 0;
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    const double h = seconds / 3600.0;
    if (h >= 2147483647.0) {
        *hours = 2147483647;
        return;
    }
    *hours = static_cast<int32_t>(h);
    *minutes = static_cast<int32_t>((seconds - *hours * 3600.0) / 60.0);
}

bool ReadSaverUserSummary(FILE* file, SaverUserSummary* summary) {
    *summary = SaverUserSummary{};
    UserFileRecord record = {};
    if (!file || fread(&record, sizeof record, 1, file) != 1) return false;
    summary->created = record.created;
    SplitPlaySeconds(record.playSeconds, &summary->hours, &summary->minutes);
    return true;
}
