#include "win32/startup.h"

namespace {
HINSTANCE g_instance = nullptr;
}

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (!instance) return FALSE;
    g_instance = instance;
    return TRUE;
}

HINSTANCE AfxGetInstanceHandle() { return g_instance; }

void InitCommonControls() {}
