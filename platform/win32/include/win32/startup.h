// The class library's and the common controls' start-up. On this desktop neither has state to set up:
// the layer's windows, dialogs and controls are ready once the process runs.
#pragma once

#include "win32/types.h"

// Keeps the module's instance handle for AfxGetInstanceHandle; TRUE unless instance is null.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
HINSTANCE AfxGetInstanceHandle();

void InitCommonControls();
