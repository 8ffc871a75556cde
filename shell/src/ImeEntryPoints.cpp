// The fallbacks of the input-method entry points.
#include "ImeSupport.h"

namespace {

LPINPUTCONTEXT NoLockIMC(HIMC) { return nullptr; }
BOOL NoUnlockIMC(HIMC) { return 0; }
LPVOID NoLockIMCC(HIMCC) { return nullptr; }
BOOL NoUnlockIMCC(HIMCC) { return 0; }
BOOL NoDisableTextFrameService(DWORD) { return 1; }
LONG NoGetCompositionStringW(HIMC, DWORD, LPVOID, DWORD) { return IMM_ERROR_GENERAL; }
DWORD NoGetCandidateListW(HIMC, DWORD, CANDIDATELIST*, DWORD) { return 0; }
HIMC NoGetContext(HWND) { return nullptr; }
BOOL NoReleaseContext(HWND, HIMC) { return 0; }
HIMC NoAssociateContext(HWND, HIMC) { return nullptr; }
BOOL NoGetOpenStatus(HIMC) { return 0; }
BOOL NoSetOpenStatus(HIMC, BOOL) { return 0; }
BOOL NoGetConversionStatus(HIMC, DWORD*, DWORD*) { return 0; }
HWND NoGetDefaultIMEWnd(HWND) { return nullptr; }
UINT NoGetIMEFileNameA(HKL, LPSTR, UINT) { return 0; }
UINT NoGetVirtualKey(HWND) { return 0; }
BOOL NoNotifyIME(HIMC, DWORD, DWORD, DWORD) { return 0; }
BOOL NoSetConversionStatus(HIMC, DWORD, DWORD) { return 0; }
BOOL NoSimulateHotKey(HWND, DWORD) { return 0; }
BOOL NoIsIME(HKL) { return 0; }
BOOL NoSetCandidateWindow(HIMC, CANDIDATEFORM*) { return 0; }
BOOL NoVerQueryValueA(LPCVOID, LPCSTR, LPVOID*, UINT*) { return 0; }
BOOL NoGetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID) { return 0; }
DWORD NoGetFileVersionInfoSizeA(LPCSTR, DWORD*) { return 0; }

constexpr ImeEntryPoints kFallbacks = {
    NoLockIMC,
    NoUnlockIMC,
    NoLockIMCC,
    NoUnlockIMCC,
    NoDisableTextFrameService,
    NoGetCompositionStringW,
    NoGetCandidateListW,
    NoGetContext,
    NoReleaseContext,
    NoAssociateContext,
    NoGetOpenStatus,
    NoSetOpenStatus,
    NoGetConversionStatus,
    NoGetDefaultIMEWnd,
    NoGetIMEFileNameA,
    NoGetVirtualKey,
    NoNotifyIME,
    NoSetConversionStatus,
    NoSimulateHotKey,
    NoIsIME,
    NoSetCandidateWindow,
    nullptr,
    nullptr,
    NoVerQueryValueA,
    NoGetFileVersionInfoA,
    NoGetFileVersionInfoSizeA,
};

}  // namespace

ImeEntryPoints g_Ime = kFallbacks;

void ResetImeEntryPoints() { g_Ime = kFallbacks; }
