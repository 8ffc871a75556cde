// The layer's imm32 and version functions, exported by name from the modules of system_modules.cpp.
#pragma once

#include "imm/imm.h"

namespace imm::detail {

LPINPUTCONTEXT LockIMC(HIMC);
BOOL UnlockIMC(HIMC);
LPVOID LockIMCC(HIMCC);
BOOL UnlockIMCC(HIMCC);
BOOL DisableTextFrameService(DWORD);
LONG GetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes);
DWORD GetCandidateListW(HIMC context, DWORD index, CANDIDATELIST* list, DWORD bytes);
HIMC GetContext(HWND window);
BOOL ReleaseContext(HWND window, HIMC context);
HIMC AssociateContext(HWND window, HIMC context);
BOOL GetOpenStatus(HIMC context);
BOOL SetOpenStatus(HIMC context, BOOL open);
BOOL GetConversionStatus(HIMC context, DWORD* conversion, DWORD* sentence);
HWND GetDefaultIMEWnd(HWND window);
UINT GetIMEFileNameA(HKL layout, LPSTR buffer, UINT size);
UINT GetVirtualKey(HWND window);
BOOL NotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
BOOL SetConversionStatus(HIMC context, DWORD conversion, DWORD sentence);
BOOL SimulateHotKey(HWND window, DWORD hotKey);
BOOL IsIME(HKL layout);
BOOL SetCandidateWindow(HIMC context, CANDIDATEFORM* form);
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD length, LPVOID data);
DWORD GetFileVersionInfoSizeA(LPCSTR file, DWORD* handle);

}  // namespace imm::detail
