// The input-method entry points: process-wide, each its neutral fallback until a library binds it.
#pragma once

#include "imm/imm.h"

struct ImeEntryPoints {
    PFN_ImmLockIMC ImmLockIMC;
    PFN_ImmUnlockIMC ImmUnlockIMC;
    PFN_ImmLockIMCC ImmLockIMCC;
    PFN_ImmUnlockIMCC ImmUnlockIMCC;
    PFN_ImmDisableTextFrameService ImmDisableTextFrameService;
    PFN_ImmGetCompositionStringW ImmGetCompositionStringW;
    PFN_ImmGetCandidateListW ImmGetCandidateListW;
    PFN_ImmGetContext ImmGetContext;
    PFN_ImmReleaseContext ImmReleaseContext;
    PFN_ImmAssociateContext ImmAssociateContext;
    PFN_ImmGetOpenStatus ImmGetOpenStatus;
    PFN_ImmSetOpenStatus ImmSetOpenStatus;
    PFN_ImmGetConversionStatus ImmGetConversionStatus;
    PFN_ImmGetDefaultIMEWnd ImmGetDefaultIMEWnd;
    PFN_ImmGetIMEFileNameA ImmGetIMEFileNameA;
    PFN_ImmGetVirtualKey ImmGetVirtualKey;
    PFN_ImmNotifyIME ImmNotifyIME;
    PFN_ImmSetConversionStatus ImmSetConversionStatus;
    PFN_ImmSimulateHotKey ImmSimulateHotKey;
    PFN_ImmIsIME ImmIsIME;
    PFN_ImmSetCandidateWindow ImmSetCandidateWindow;  // where the input method's own candidates go
    PFN_GetReadingString GetReadingString;            // from the active input method's own library; may be none
    PFN_ShowReadingWindow ShowReadingWindow;
    PFN_VerQueryValueA VerQueryValueA;
    PFN_GetFileVersionInfoA GetFileVersionInfoA;
    PFN_GetFileVersionInfoSizeA GetFileVersionInfoSizeA;
};

extern ImeEntryPoints g_Ime;

// Every entry back to its fallback (GetReadingString and ShowReadingWindow to none).
void ResetImeEntryPoints();
