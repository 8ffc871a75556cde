// The input-method manager: input contexts, composition strings, candidate lists and keyboard layouts.
// "imm32.dll" and "version.dll" in the system folder are modules of the layer's own (LoadLibraryW and
// GetProcAddress reach the functions below); a test may register scripted modules in their place.
#pragma once

#include <cstddef>
#include <string>

#include "win32/ime_events.h"
#include "win32/types.h"

AQUA_DECLARE_HANDLE(HIMC);
AQUA_DECLARE_HANDLE(HKL);

// Composition string errors.
#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

// WM_IME_NOTIFY commands.
#define IMN_CLOSESTATUSWINDOW 0x0001
#define IMN_OPENSTATUSWINDOW 0x0002
#define IMN_CHANGECANDIDATE 0x0003
#define IMN_CLOSECANDIDATE 0x0004
#define IMN_OPENCANDIDATE 0x0005
#define IMN_SETCONVERSIONMODE 0x0006
#define IMN_SETSENTENCEMODE 0x0007
#define IMN_SETOPENSTATUS 0x0008
#define IMN_SETCANDIDATEPOS 0x0009
#define IMN_SETCOMPOSITIONFONT 0x000A
#define IMN_SETCOMPOSITIONWINDOW 0x000B
#define IMN_SETSTATUSWINDOWPOS 0x000C
#define IMN_GUIDELINE 0x000D
#define IMN_PRIVATE 0x000E

// ImmNotifyIME actions and indices.
#define NI_OPENCANDIDATE 0x0010
#define NI_CLOSECANDIDATE 0x0011
#define NI_SELECTCANDIDATESTR 0x0012
#define NI_CHANGECANDIDATELIST 0x0013
#define NI_COMPOSITIONSTR 0x0015
#define CPS_COMPLETE 0x0001
#define CPS_CONVERT 0x0002
#define CPS_REVERT 0x0003
#define CPS_CANCEL 0x0004

// WM_IME_SETCONTEXT lparam flags.
#define ISC_SHOWUICANDIDATEWINDOW 0x00000001
#define ISC_SHOWUICOMPOSITIONWINDOW 0x80000000
#define ISC_SHOWUIGUIDELINE 0x40000000
#define ISC_SHOWUIALLCANDIDATEWINDOW 0x0000000F
#define ISC_SHOWUIALL 0xC000000F

// The candidate list as ImmGetCandidateListW fills it: the header, dwCount offsets from the start of the
// block, then the strings.
struct CANDIDATELIST {
    DWORD dwSize;
    DWORD dwStyle;
    DWORD dwCount;
    DWORD dwSelection;
    DWORD dwPageStart;
    DWORD dwPageSize;
    DWORD dwOffset[1];
};
static_assert(sizeof(CANDIDATELIST) == 28);
#define IME_CAND_READ 0x0001

// The version resource's fixed part.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

typedef void* HIMCC;
typedef void* LPINPUTCONTEXT;

// The entry points, as the input-method support binds them by name.
typedef LPINPUTCONTEXT (*PFN_ImmLockIMC)(HIMC);
typedef BOOL (*PFN_ImmUnlockIMC)(HIMC);
typedef LPVOID (*PFN_ImmLockIMCC)(HIMCC);
typedef BOOL (*PFN_ImmUnlockIMCC)(HIMCC);
typedef BOOL (*PFN_ImmDisableTextFrameService)(DWORD);
typedef LONG (*PFN_ImmGetCompositionStringW)(HIMC, DWORD index, LPVOID buffer, DWORD bytes);
typedef DWORD (*PFN_ImmGetCandidateListW)(HIMC, DWORD index, CANDIDATELIST* list, DWORD bytes);
typedef HIMC (*PFN_ImmGetContext)(HWND);
typedef BOOL (*PFN_ImmReleaseContext)(HWND, HIMC);
typedef HIMC (*PFN_ImmAssociateContext)(HWND, HIMC);
typedef BOOL (*PFN_ImmGetOpenStatus)(HIMC);
typedef BOOL (*PFN_ImmSetOpenStatus)(HIMC, BOOL);
typedef BOOL (*PFN_ImmGetConversionStatus)(HIMC, DWORD* conversion, DWORD* sentence);
typedef HWND (*PFN_ImmGetDefaultIMEWnd)(HWND);
typedef UINT (*PFN_ImmGetIMEFileNameA)(HKL, LPSTR, UINT);
typedef UINT (*PFN_ImmGetVirtualKey)(HWND);
typedef BOOL (*PFN_ImmNotifyIME)(HIMC, DWORD action, DWORD index, DWORD value);
typedef BOOL (*PFN_ImmSetConversionStatus)(HIMC, DWORD, DWORD);
typedef BOOL (*PFN_ImmSimulateHotKey)(HWND, DWORD);
typedef BOOL (*PFN_ImmIsIME)(HKL);
typedef UINT (*PFN_GetReadingString)(HIMC, UINT, LPWSTR, INT*, BOOL*, UINT*);
typedef BOOL (*PFN_ShowReadingWindow)(HIMC, BOOL);
typedef BOOL (*PFN_VerQueryValueA)(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
typedef BOOL (*PFN_GetFileVersionInfoA)(LPCSTR file, DWORD handle, DWORD length, LPVOID data);
typedef DWORD (*PFN_GetFileVersionInfoSizeA)(LPCSTR file, DWORD* handle);

// Where the input method's own candidate window goes (client pixels).
struct CANDIDATEFORM {
    DWORD dwIndex;
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};
#define CFS_CANDIDATEPOS 0x0040
#define CFS_EXCLUDE 0x0080
typedef BOOL (*PFN_ImmSetCandidateWindow)(HIMC, CANDIDATEFORM*);

#define LANG_JAPANESE 0x11
#define LANG_CHINESE 0x04
#define LANG_KOREAN 0x12

// The system folder (the layer's own modules live there): its length without the terminator, or the
// size needed when the buffer is too small.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

// The keyboard layout of the thread: the input method's language in both words when one is known, else
// the system locale's (0x04110411 for Japanese, 0x04090409 for English).
HKL GetKeyboardLayout(DWORD threadId);

namespace imm {

// The language the input method composes for (0: none known; the locale stands). Posts
// WM_INPUTLANGCHANGE with the new layout to the focused window when it changes.
void SetInputMethodLanguage(LANGID language);
// The language of a locale name such as "ja_JP.UTF-8" (English for one not known).
LANGID LanguageOfLocale(const std::string& locale);

// Registers the layer's own "imm32.dll" and "version.dll" (again, after a test put others in their place).
void RegisterSystemModules();

// The full path of a module in the system folder ("imm32.dll" -> "<system folder>\imm32.dll").
std::u16string SystemModulePath(const char16_t* fileName);

}  // namespace imm
