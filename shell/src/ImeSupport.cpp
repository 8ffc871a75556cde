// Input-method support: the entry points bound by name, the composition shown in the input-method window's
// edit, the candidate page kept for that window, and a committed result typed as ordinary characters.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AquariumApp.h"
#include "win32/utf.h"

namespace {

constexpr int32_t kMaxCompositionChars = 255;
constexpr int32_t kMaxPageSize = 9;

template <typename F>
void Bind(HMODULE module, const char* name, F& entry) {
    if (FARPROC proc = GetProcAddress(module, name)) entry = reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

HMODULE LoadSystemLibrary(const char* fileName) {
    char folder[262] = {};
    const UINT length = GetSystemDirectoryA(folder, 261);
    if (length == 0 || length > 260) return nullptr;
    const std::string path = std::string(folder) + "\\" + fileName;
    return LoadLibraryW(win32::Utf8ToUtf16(path).c_str());
}

WORD LanguageOf(HKL layout) { return WORD(reinterpret_cast<uintptr_t>(layout) & 0xFFFF); }

// One composition string of the context: at most 255 characters; an error (a negative result) gives none.
bool ReadCompositionString(HIMC context, DWORD index, std::u16string& text) {
    text.clear();
    const LONG bytes = g_Ime.ImmGetCompositionStringW(context, index, nullptr, 0);
    if (bytes < 0) return false;
    std::vector<WCHAR> buffer(size_t(bytes) / 2 + 1, 0);
    const LONG read = g_Ime.ImmGetCompositionStringW(context, index, buffer.data(), DWORD(bytes));
    if (read < 0) return false;
    const size_t chars = std::min<size_t>(std::min<size_t>(size_t(read), size_t(bytes)) / 2, kMaxCompositionChars);
    text.assign(buffer.data(), chars);
    return true;
}

}  // namespace

LONG CAquariumApp::ReadCompositionAttributes(HIMC context) {
    std::memset(m_CompositionAttributes, 0, sizeof m_CompositionAttributes);
    const LONG bytes = g_Ime.ImmGetCompositionStringW(context, GCS_COMPATTR, nullptr, 0);
    if (bytes <= 0) return 0;
    std::vector<BYTE> attributes(size_t(bytes), 0);
    const LONG read = g_Ime.ImmGetCompositionStringW(context, GCS_COMPATTR, attributes.data(), DWORD(bytes));
    if (read <= 0) return 0;
    const LONG kept = std::min<LONG>(std::min(read, bytes), LONG(sizeof m_CompositionAttributes));
    std::memcpy(m_CompositionAttributes, attributes.data(), size_t(kept));
    return kept;
}

void CAquariumApp::LoadImeLibraries() {
    m_hImm32 = LoadSystemLibrary("imm32.dll");
    if (m_hImm32) {
        Bind(m_hImm32, "ImmLockIMC", g_Ime.ImmLockIMC);
        Bind(m_hImm32, "ImmUnlockIMC", g_Ime.ImmUnlockIMC);
        Bind(m_hImm32, "ImmLockIMCC", g_Ime.ImmLockIMCC);
        Bind(m_hImm32, "ImmUnlockIMCC", g_Ime.ImmUnlockIMCC);
        Bind(m_hImm32, "ImmDisableTextFrameService", g_Ime.ImmDisableTextFrameService);
        Bind(m_hImm32, "ImmGetCompositionStringW", g_Ime.ImmGetCompositionStringW);
        Bind(m_hImm32, "ImmGetCandidateListW", g_Ime.ImmGetCandidateListW);
        Bind(m_hImm32, "ImmGetContext", g_Ime.ImmGetContext);
        Bind(m_hImm32, "ImmReleaseContext", g_Ime.ImmReleaseContext);
        Bind(m_hImm32, "ImmAssociateContext", g_Ime.ImmAssociateContext);
        Bind(m_hImm32, "ImmGetOpenStatus", g_Ime.ImmGetOpenStatus);
        Bind(m_hImm32, "ImmSetOpenStatus", g_Ime.ImmSetOpenStatus);
        Bind(m_hImm32, "ImmGetConversionStatus", g_Ime.ImmGetConversionStatus);
        Bind(m_hImm32, "ImmGetDefaultIMEWnd", g_Ime.ImmGetDefaultIMEWnd);
        Bind(m_hImm32, "ImmGetIMEFileNameA", g_Ime.ImmGetIMEFileNameA);
        Bind(m_hImm32, "ImmGetVirtualKey", g_Ime.ImmGetVirtualKey);
        Bind(m_hImm32, "ImmNotifyIME", g_Ime.ImmNotifyIME);
        Bind(m_hImm32, "ImmSetConversionStatus", g_Ime.ImmSetConversionStatus);
        Bind(m_hImm32, "ImmSimulateHotKey", g_Ime.ImmSimulateHotKey);
        Bind(m_hImm32, "ImmIsIME", g_Ime.ImmIsIME);
        Bind(m_hImm32, "ImmSetCandidateWindow", g_Ime.ImmSetCandidateWindow);
    }
    m_hVersion = LoadSystemLibrary("version.dll");
    if (m_hVersion) {
        Bind(m_hVersion, "VerQueryValueA", g_Ime.VerQueryValueA);
        Bind(m_hVersion, "GetFileVersionInfoA", g_Ime.GetFileVersionInfoA);
        Bind(m_hVersion, "GetFileVersionInfoSizeA", g_Ime.GetFileVersionInfoSizeA);
    }
}

void CAquariumApp::ReloadImeLibrary() {
    g_Ime.GetReadingString = nullptr;
    g_Ime.ShowReadingWindow = nullptr;
    char fileName[261] = {};
    if (g_Ime.ImmGetIMEFileNameA(m_hKeyboardLayout, fileName, 260) == 0 || !fileName[0]) return;
    fileName[260] = 0;
    if (m_hImeLibrary) FreeLibrary(m_hImeLibrary);
    m_hImeLibrary = LoadLibraryW(win32::Utf8ToUtf16(fileName).c_str());
    if (!m_hImeLibrary) return;
    Bind(m_hImeLibrary, "GetReadingString", g_Ime.GetReadingString);
    Bind(m_hImeLibrary, "ShowReadingWindow", g_Ime.ShowReadingWindow);
}

void CAquariumApp::ClearComposition() {
    m_nCompositionCursor = 0;
    m_DialogControl.SetControlText(m_nDlgIme, "IDC_EDIT1", u"");
    std::memset(m_CompositionAttributes, 0, sizeof m_CompositionAttributes);
}

void CAquariumApp::SendCompositionChars() {
    const WCHAR* text = m_DialogControl.GetControlText(m_nDlgIme, "IDC_EDIT1");
    const std::u16string chars = text ? text : u"";
#ifndef AQUA_SCREENSAVER_APP
    for (WCHAR c : chars) HandleMessage(m_hWnd, WM_CHAR, c, 1);
#else
    (void)chars;  // the screensaver types nothing: a key ends it
#endif
}

DWORD CAquariumApp::GetImeId(UINT index) {
    if (index >= 2) return 0;
    const HKL layout = m_hKeyboardLayout;
    if (layout == m_hImeIdLayout) return m_dwImeId[index];
    m_hImeIdLayout = layout;
    m_dwImeId[0] = m_dwImeId[1] = 0;
    const uintptr_t value = reinterpret_cast<uintptr_t>(layout);
    if (value != 0xE0080404 && value != 0xE0090404 && value != 0xE00E0804) return 0;
    char fileName[261] = {};
    if (g_Ime.ImmGetIMEFileNameA(layout, fileName, 260) == 0) return 0;
    fileName[260] = 0;
    static const char* const kKnown[] = {"TINTLGNT.IME", "CINTLGNT.IME", "MSTCIPHA.IME", "PINTLGNT.IME",
                                         "MSSCIPYA.IME"};
    const bool known = std::any_of(std::begin(kKnown), std::end(kKnown),
                                   [&](const char* k) { return strcasecmp(k, fileName) == 0; });
    if (!g_Ime.GetReadingString && !known) return 0;
    DWORD handle = 0;
    const DWORD size = g_Ime.GetFileVersionInfoSizeA(fileName, &handle);
    if (size == 0) return 0;
    std::vector<BYTE> block(size);
    if (!g_Ime.GetFileVersionInfoA(fileName, handle, size, block.data())) return 0;
    LPVOID data = nullptr;
    UINT length = 0;
    if (!g_Ime.VerQueryValueA(block.data(), "\\", &data, &length) || !data || length < sizeof(VS_FIXEDFILEINFO))
        return 0;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, data, sizeof info);
    const DWORD major = HIWORD(info.dwFileVersionMS), minor = LOWORD(info.dwFileVersionMS);
    const WORD language = LanguageOf(layout);
    auto is = [&](DWORD a, DWORD b) { return major == a && minor == b; };
    const bool stands = g_Ime.GetReadingString ||
                        (language == 1028 &&
                         (is(4, 2) || is(4, 3) || is(4, 4) || is(5, 0) || is(5, 1) || is(5, 2) || is(6, 0))) ||
                        (language == 2052 && (is(4, 1) || is(4, 2) || is(5, 3)));
    if (!stands) return 0;
    m_dwImeId[0] = DWORD(language) | (major << 24) | (minor << 16);
    m_dwImeId[1] = info.dwFileVersionLS;
    return m_dwImeId[index];
}

void CAquariumApp::ReadCandidatePage(HIMC context) {
    for (auto& s : m_CandidateStrings) s[0] = 0;
    m_nCandidateCount = 0;
    m_nCandidateSelection = -1;
    const DWORD size = g_Ime.ImmGetCandidateListW(context, 0, nullptr, 0);
    if (size < sizeof(CANDIDATELIST)) return;
    std::vector<BYTE> block(size);
    auto* list = reinterpret_cast<CANDIDATELIST*>(block.data());
    if (g_Ime.ImmGetCandidateListW(context, 0, list, size) < sizeof(CANDIDATELIST)) return;
    // The offsets must lie in the block: a list that claims more than it holds counts what fits.
    const DWORD fits = DWORD((size - offsetof(CANDIDATELIST, dwOffset)) / sizeof(DWORD));
    const int32_t count = int32_t(std::min<DWORD>({list->dwCount, fits, 0x7FFFFFFF}));
    int32_t pageSize = int32_t(std::min<DWORD>(list->dwPageSize, kMaxPageSize));
    if (pageSize == 0) pageSize = kMaxPageSize;
    m_nCandidatePageSize = pageSize;
    const int32_t selection = int32_t(std::min<DWORD>(list->dwSelection, 0x7FFFFFFF));
    int32_t first = int32_t(std::min<DWORD>(list->dwPageStart, 0x7FFFFFFF));
    if ((LanguageOf(m_hKeyboardLayout) & 0x3FF) == LANG_JAPANESE) first = selection / pageSize * pageSize;
    m_nCandidateCount = std::clamp(count - first, 0, pageSize);
    const bool noSelection = LanguageOf(m_hKeyboardLayout) == 0x0804 && GetImeId(0) == 0;
    const int32_t onPage = selection - first;
    m_nCandidateSelection = noSelection || onPage < 0 || onPage >= m_nCandidateCount ? -1 : onPage;
    for (int32_t i = 0; i < m_nCandidateCount; ++i) {
        WCHAR* entry = m_CandidateStrings[i];
        entry[0] = WCHAR(u'1' + i);
        entry[1] = u' ';
        size_t n = 2;
        const DWORD offset = list->dwOffset[first + i];
        if (offset >= sizeof(CANDIDATELIST) - sizeof(DWORD) && offset < size) {
            for (DWORD at = offset; at + 1 < size && n < 255; at += 2) {
                WCHAR c;
                std::memcpy(&c, block.data() + at, 2);
                if (!c) break;
                entry[n++] = c;
            }
        }
        entry[n] = 0;
    }
}

void CAquariumApp::PlaceImeCandidateWindow(HWND hWnd) {
    int32_t dialogX = 0, dialogY = 0, x = 0, y = 0, width = 0, height = 0;
    if (!m_DialogControl.GetDialogPos(m_nDlgIme, &dialogX, &dialogY) ||
        !m_DialogControl.GetControlPos(m_nDlgIme, "IDC_EDIT1", &x, &y) ||
        !m_DialogControl.GetControlSize(m_nDlgIme, "IDC_EDIT1", &width, &height))
        return;
    HIMC context = g_Ime.ImmGetContext(hWnd);
    if (!context) return;
    CANDIDATEFORM form{};
    form.dwStyle = CFS_EXCLUDE;
    form.rcArea = RECT{dialogX + x, dialogY + y, dialogX + x + width, dialogY + y + height};
    form.ptCurrentPos = POINT{form.rcArea.left, form.rcArea.bottom};
    g_Ime.ImmSetCandidateWindow(context, &form);
    g_Ime.ImmReleaseContext(hWnd, context);
}

void CAquariumApp::RefreshImeDisplayState() {
    m_ImeState.composition = m_bImeComposing;
    m_ImeState.candidateList = m_bCandidateListOpen && m_nCandidateCount > 0;
    m_ImeState.candidates.clear();
    for (int32_t i = 0; i < m_nCandidateCount; ++i) m_ImeState.candidates.emplace_back(m_CandidateStrings[i]);
    m_ImeState.selected = m_nCandidateSelection;
}

bool CAquariumApp::HandleImeMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM* lParam) {
    bool handled = true;
    switch (msg) {
        case WM_INPUTLANGCHANGE: {
            m_hKeyboardLayout = reinterpret_cast<HKL>(*lParam);
            ReloadImeLibrary();
            if (LanguageOf(m_hKeyboardLayout) == 0x0411) {
                if (HIMC context = g_Ime.ImmGetContext(hWnd)) {
                    g_Ime.ImmSetOpenStatus(context, TRUE);
                    g_Ime.ImmReleaseContext(hWnd, context);
                    m_hSavedImeContext = context;
                    g_Ime.ImmAssociateContext(hWnd, nullptr);
                }
            }
            break;
        }

        case WM_IME_STARTCOMPOSITION:
            ClearComposition();
            m_bImeComposing = true;
            PlaceImeCandidateWindow(hWnd);
            break;

        case WM_IME_ENDCOMPOSITION:
            ClearComposition();
            m_bImeComposing = false;
            break;

        case WM_IME_COMPOSITION: {
            HIMC context = g_Ime.ImmGetContext(hWnd);
            if (!context) {
                handled = false;
                break;
            }
            std::u16string text;
            if (*lParam & GCS_RESULTSTR) {
                if (ReadCompositionString(context, GCS_RESULTSTR, text)) {
                    m_DialogControl.SetControlText(m_nDlgIme, "IDC_EDIT1", text.c_str());
                    SendCompositionChars();
                    ClearComposition();
                }
            }
            if (*lParam & GCS_COMPSTR) {
                if (ReadCompositionString(context, GCS_COMPSTR, text))
                    m_DialogControl.SetControlText(m_nDlgIme, "IDC_EDIT1", text.c_str());
                const LONG attributes = std::min<LONG>(ReadCompositionAttributes(context), LONG(text.size()));
                if (*lParam & GCS_COMPATTR) {
                    int32_t first = -1, last = -1;
                    for (LONG i = 0; i < attributes; ++i) {
                        const BYTE a = m_CompositionAttributes[i];
                        if (a != ATTR_TARGET_CONVERTED && a != ATTR_TARGET_NOTCONVERTED) continue;
                        if (first < 0) first = int32_t(i);
                        last = int32_t(i);
                    }
                    m_DialogControl.SetControlHighlight(m_nDlgIme, "IDC_EDIT1", first, last);
                    m_nCompositionHighlight[0] = first;
                    m_nCompositionHighlight[1] = last;
                }
                const LONG cursor = g_Ime.ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
                m_nCompositionCursor = cursor < 0 ? 0 : int32_t(cursor);
            }
            g_Ime.ImmReleaseContext(hWnd, context);
            break;
        }

        case WM_IME_SETCONTEXT:
            *lParam = 0;
            handled = false;
            break;

        case WM_IME_NOTIFY:
            switch (wParam) {
                case IMN_OPENCANDIDATE:
                case IMN_CHANGECANDIDATE: {
                    HIMC context = g_Ime.ImmGetContext(hWnd);
                    if (!context) {
                        handled = false;
                        break;
                    }
                    m_bCandidateListOpen = true;
                    ReadCandidatePage(context);
                    g_Ime.ImmReleaseContext(hWnd, context);
                    break;
                }
                case IMN_CLOSECANDIDATE:
                    m_bCandidateListOpen = false;
                    m_nCandidateCount = 0;
                    for (auto& s : m_CandidateStrings) s[0] = 0;
                    break;
                case IMN_SETCONVERSIONMODE:
                case IMN_SETOPENSTATUS:
                    m_hKeyboardLayout = GetKeyboardLayout(0);
                    handled = false;
                    break;
                default: handled = false; break;
            }
            break;

        default: return false;
    }
    RefreshImeDisplayState();
    return handled;
}
