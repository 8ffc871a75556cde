// What the screensaver settings' user list shows of a profile: the start of its user record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "win32/types.h"

struct SaverUserSummary {
    SYSTEMTIME created = {};
    int32_t hours = 0;    // whole hours played
    int32_t minutes = 0;  // the minutes after them
};

// Reads the user record at the start of an open profile. False when the file is shorter than the record.
bool ReadSaverUserSummary(FILE* file, SaverUserSummary* summary);

// Whole hours and the minutes after them; a negative or non-finite time counts as 0, a time beyond the
// range of the hours as the largest.
void SplitPlaySeconds(double seconds, int32_t* hours, int32_t* minutes);
