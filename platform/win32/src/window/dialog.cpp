// Dialogs: creation from templates, the dialog procedure's default handling, the modal loop, dialog keys,
// the item helpers and the user-action functions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "win32/monitor.h"
#include "win32/resources.h"
#include "win32/text.h"
#include "win32/utf.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

std::function<void(HWND)> g_driver;
constexpr int kMaxDriverCalls = 10000;

DialogData* DialogOf(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    return w && w->dialog ? w->dialog.get() : nullptr;
}

DLGPROC ProcOf(HWND hwnd) { return reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC)); }

// Base units of the dialog's font in the model: the average character width and the line height of the
// point size at 96 dots per inch (8 points: 6 x 13, as Windows' shell dialog font).
void BaseUnitsFor(const DialogTemplate& t, int& x, int& y) {
    int points = t.hasFont && t.pointSize > 0 && t.pointSize < 200 ? t.pointSize : 8;
    double pixels = points * 96.0 / 72.0;
    x = std::max(1, (int)std::lround(pixels * 0.5625));
    y = std::max(1, (int)std::ceil(pixels * 1.2));
}

RECT ToPixels(const DialogData& d, int x, int y, int cx, int cy) {
    return RECT{MulDivRound(x, d.baseX, 4), MulDivRound(y, d.baseY, 8), MulDivRound(x + cx, d.baseX, 4),
                MulDivRound(y + cy, d.baseY, 8)};
}

LPCWSTR ClassForItem(const DialogItemTemplate& item, std::u16string& storage) {
    if (item.windowClass.isOrdinal) {
        switch (item.windowClass.ordinal) {
            case 0x80: return u"Button";
            case 0x81: return u"Edit";
            case 0x82: return u"Static";
            case 0x83: return u"ListBox";
            case 0x84: return u"ScrollBar";
            case 0x85: return u"ComboBox";
            default: return nullptr;
        }
    }
    storage = item.windowClass.name;
    return storage.c_str();
}

HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                        bool modal) {
    auto data = std::make_shared<DialogData>();
    data->tpl = t;
    data->modal = modal;
    BaseUnitsFor(t, data->baseX, data->baseY);
    DWORD style = t.style & ~(WS_VISIBLE | DS_SETFONT | DS_FIXEDSYS | DS_3DLOOK | DS_CENTER | DS_CENTERMOUSE |
                              DS_SETFOREGROUND | DS_NOFAILCREATE | DS_ABSALIGN | DS_SYSMODAL | DS_LOCALEDIT |
                              DS_NOIDLEMSG | DS_CONTEXTHELP | DS_CONTROL);
    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    RECT client = ToPixels(*data, 0, 0, t.cx, t.cy);
    RECT frame = client;
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    POINT origin{MulDivRound(t.x, data->baseX, 4), MulDivRound(t.y, data->baseY, 8)};
    HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
    if (!(style & WS_CHILD) && ownerTop) ClientToScreen(ownerTop, &origin);
    if (t.style & DS_CENTER) {
        RECT area;
        if (ownerTop && !IsIconic(ownerTop)) {
            GetWindowRect(ownerTop, &area);
        } else {
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
            area = mi.rcWork;
        }
        origin = POINT{(area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2};
    }
    std::u16string classStorage;
    LPCWSTR className = u"#32770";
    if (!t.windowClass.empty()) {
        if (t.windowClass.isOrdinal) {
            className = MAKEINTRESOURCEW(t.windowClass.ordinal);
        } else {
            classStorage = t.windowClass.name;
            className = classStorage.c_str();
        }
    }
    HWND dialog;
    {
        NoDesktopScope scope;  // shown by a front end, never as a desktop window of its own
        dialog = CreateWindowExW(exStyle, className, t.title.c_str(), style, origin.x, origin.y, width, height,
                                 (style & WS_CHILD) ? owner : ownerTop, nullptr, instance, nullptr);
    }
    if (!dialog) return nullptr;
    Window* w = FindQuiet(dialog);
    w->dialog = data;
    if (w->extra.size() < size_t(DWLP_USER) + sizeof(LONG_PTR))
        w->extra.resize(size_t(DWLP_USER) + sizeof(LONG_PTR), 0);
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    for (const DialogItemTemplate& item : t.items) {
        std::u16string storage;
        LPCWSTR cls = ClassForItem(item, storage);
        if (!cls) continue;
        RECT r = ToPixels(*data, item.x, item.y, item.cx, item.cy);
        std::u16string title = item.title.isOrdinal ? std::u16string() : item.title.name;
        HWND control;
        {
            NoDesktopScope scope;
            control = CreateWindowExW(item.exStyle, cls, title.c_str(), item.style | WS_CHILD, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, dialog,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance,
                                      item.creationData.empty() ? nullptr
                                                                : const_cast<BYTE*>(item.creationData.data()));
        }
        if (!FindQuiet(dialog)) return nullptr;
        if (!control) {
            if (t.style & DS_NOFAILCREATE) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        data->controls.push_back(control);
    }
    HWND firstTab = nullptr;
    for (HWND c : data->controls) {
        Window* cw = FindQuiet(c);
        if (cw && (cw->style & WS_TABSTOP) && !(cw->style & WS_DISABLED)) {
            firstTab = c;
            break;
        }
    }
    LRESULT focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param);
    if (!FindQuiet(dialog)) return nullptr;
    if (focus && firstTab && FindQuiet(firstTab)) SetFocus(firstTab);
    return dialog;
}

std::optional<DialogTemplate> TemplateFrom(HINSTANCE instance, LPCWSTR name) {
    auto bytes = win32::FindResourceBytes(instance, RT_DIALOG, name);
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    auto t = win32::ParseDialogTemplate(*bytes);
    if (!t) SetLastError(ERROR_INVALID_DATA);
    return t;
}

// An in-memory template is read up to its last item; its size is not given, so the parser is offered a
// generous window and stops at the end of the template.
std::optional<DialogTemplate> TemplateFromMemory(const void* p) {
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto t = win32::ParseDialogTemplate(std::span<const BYTE>(static_cast<const BYTE*>(p), 0x10000));
    if (!t) SetLastError(ERROR_INVALID_DATA);
    return t;
}

void PumpFrontEnds() {
    bool any = false;
    for (HWND h : AllWindows()) {
        DialogData* d = DialogOf(h);
        if (d && d->frontEnd) {
            d->frontEnd->Sync();
            any = true;
        }
    }
    if (any) PumpGtk();
    // Sync again so that changes the widgets caused are shown at once.
    for (HWND h : AllWindows()) {
        DialogData* d = DialogOf(h);
        if (d && d->frontEnd) d->frontEnd->Sync();
    }
}

void UpdateExtraPump() {
    bool any = false;
    for (HWND h : AllWindows()) {
        DialogData* d = DialogOf(h);
        if (d && d->frontEnd) any = true;
    }
    SetExtraPump(any ? std::function<void()>(PumpFrontEnds) : std::function<void()>());
}

INT_PTR RunModal(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
    bool driven = (bool)g_driver;
    if (!driven && !GtkAvailable()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    HWND ownerTop = owner ? TopLevelOf(owner) : nullptr;
    bool disabledOwner = ownerTop && IsWindowEnabled(ownerTop);
    if (disabledOwner) EnableWindow(ownerTop, FALSE);
    HWND dialog = CreateFromTemplate(instance, t, owner, proc, param, true);
    if (!dialog) {
        if (disabledOwner && FindQuiet(ownerTop)) EnableWindow(ownerTop, TRUE);
        return -1;
    }
    DialogData* d = DialogOf(dialog);
    if (!d->ended) ShowWindow(dialog, SW_SHOW);
    if (!driven && (d = DialogOf(dialog)) && !d->ended) {
        d->frontEnd = CreateGtkFrontEnd(dialog);
        UpdateExtraPump();
    }
    int calls = 0;
    for (;;) {
        d = DialogOf(dialog);
        if (!d || d->ended) break;
        MSG m;
        bool any = false;
        while ((d = DialogOf(dialog)) && !d->ended && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (m.message == WM_QUIT) {
                // The quit goes on to the caller's loop; the dialog ends.
                PostQuitMessage((int)m.wParam);
                EndDialog(dialog, 0);
                break;
            }
            if (!IsDialogMessageW(dialog, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
        d = DialogOf(dialog);
        if (!d || d->ended) break;
        if (driven) {
            if (!g_driver || ++calls > kMaxDriverCalls) {
                EndDialog(dialog, -1);
                break;
            }
            auto driver = g_driver;
            driver(dialog);
        } else if (!any) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    INT_PTR result = -1;
    if ((d = DialogOf(dialog))) {
        result = d->result;
        if (d->frontEnd) {
            d->frontEnd->Close();
            d->frontEnd.reset();
        }
        DestroyWindow(dialog);
    }
    UpdateExtraPump();
    if (disabledOwner && FindQuiet(ownerTop)) {
        EnableWindow(ownerTop, TRUE);
        SetActiveWindow(ownerTop);
    }
    return result;
}

HWND CreateModeless(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
    HWND dialog = CreateFromTemplate(instance, t, owner, proc, param, false);
    if (!dialog) return nullptr;
    if (t.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
    if (!g_driver && GtkAvailable()) {
        if (DialogData* d = DialogOf(dialog)) {
            d->frontEnd = CreateGtkFrontEnd(dialog);
            UpdateExtraPump();
        }
    }
    return dialog;
}

HWND DefaultButton(HWND dialog) {
    DialogData* d = DialogOf(dialog);
    if (!d) return nullptr;
    if (d->defId) return GetDlgItem(dialog, d->defId);
    for (HWND c : d->controls) {
        Window* w = FindQuiet(c);
        if (w && KindOf(*w) == ControlKind::Button && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c;
    }
    return nullptr;
}

void PressCommand(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM((WORD)id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

int MulDivRound(int a, int b, int c) {
    if (c == 0) return -1;
    long long v = (long long)a * b;
    long long q = (v >= 0) == (c > 0) ? (std::llabs(v) + std::llabs(c) / 2) / std::llabs(c)
                                      : -((std::llabs(v) + std::llabs(c) / 2) / std::llabs(c));
    return (int)q;
}

}  // namespace win32::detail

using namespace win32::detail;

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    auto t = TemplateFrom(instance, templateName);
    if (!t) return -1;
    return RunModal(instance, *t, owner, proc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param) {
    auto t = TemplateFromMemory(dialogTemplate);
    if (!t) return -1;
    return RunModal(instance, *t, owner, proc, param);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    auto t = TemplateFrom(instance, templateName);
    if (!t) return nullptr;
    return CreateModeless(instance, *t, owner, proc, param);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param) {
    auto t = TemplateFromMemory(dialogTemplate);
    if (!t) return nullptr;
    return CreateModeless(instance, *t, owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogData* d = DialogOf(dialog);
    if (!d) {
        SetLastError(FindQuiet(dialog) ? ERROR_WINDOW_NOT_DIALOG : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    d->ended = true;
    d->result = result;
    if (!d->modal) ShowWindow(dialog, SW_HIDE);
    WakeQueue();
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = ProcOf(dialog);
    if (proc) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (!FindQuiet(dialog)) return handled;
        switch (message) {
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC: return handled;
            default: break;
        }
        if (handled) return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
    switch (message) {
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) return 0;
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case DM_GETDEFID: {
            HWND b = DefaultButton(dialog);
            return b ? MAKELONG((WORD)GetDlgCtrlID(b), DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            if (DialogData* d = DialogOf(dialog)) d->defId = (int)wParam;
            return TRUE;
        case WM_NEXTDLGCTL:
            if (lParam) SetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_INITDIALOG:
        case WM_COMMAND: return 0;
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!msg || !FindQuiet(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        LRESULT code = msg->hwnd != dialog
                           ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg))
                           : 0;
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            switch (msg->wParam) {
                case VK_ESCAPE: PressCommand(dialog, IDCANCEL); return TRUE;
                case VK_RETURN: {
                    LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                    int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                    PressCommand(dialog, id);
                    return TRUE;
                }
                case VK_TAB: {
                    if (code & DLGC_WANTTAB) break;
                    DialogData* d = DialogOf(dialog);
                    if (!d || d->controls.empty()) return TRUE;
                    bool back = GetKeyState(VK_SHIFT) < 0;
                    auto& c = d->controls;
                    auto it = std::find(c.begin(), c.end(), GetFocus());
                    size_t start = it == c.end() ? 0 : size_t(it - c.begin());
                    for (size_t k = 1; k <= c.size(); ++k) {
                        size_t i = back ? (start + c.size() - k) % c.size() : (start + k) % c.size();
                        Window* w = FindQuiet(c[i]);
                        if (w && (w->style & WS_TABSTOP) && IsWindowEnabled(c[i]) && IsWindowVisible(c[i])) {
                            SetFocus(c[i]);
                            break;
                        }
                    }
                    return TRUE;
                }
                default: break;
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = FindQuiet(c);
        if (cw && (int)cw->id == id) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    Window* w = Find(control);
    return w && (w->style & WS_CHILD) ? (int)w->id : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageW(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextW(c, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxChars) {
    if (buffer && maxChars > 0) buffer[0] = 0;
    HWND c = GetDlgItem(dialog, id);
    return c ? (UINT)GetWindowTextW(c, buffer, maxChars) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    std::string s = isSigned ? std::to_string((int)value) : std::to_string(value);
    std::u16string t = win32::Utf8ToUtf16(s);
    return SetDlgItemTextW(dialog, id, t.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    WCHAR buffer[64];
    if (!GetDlgItemTextW(dialog, id, buffer, 64) && !GetDlgItem(dialog, id)) return 0;
    const WCHAR* p = buffer;
    while (*p == ' ') ++p;
    bool negative = false;
    if (isSigned && *p == '-') negative = true, ++p;
    if (*p < '0' || *p > '9') return 0;
    unsigned long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 0xFFFFFFFFull) return 0;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (isSigned && v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
    if (translated) *translated = TRUE;
    return negative ? (UINT)(-(long long)v) : (UINT)v;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) return FALSE;
    SendMessageW(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    return c ? (UINT)SendMessageW(c, BM_GETCHECK, 0, 0) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    Window* w = Find(dialog);
    if (!w) return FALSE;
    bool found = false;
    for (HWND c : std::vector<HWND>(w->children)) {
        Window* cw = FindQuiet(c);
        if (!cw || cw->id < firstId || cw->id > lastId) continue;
        SendMessageW(c, BM_SETCHECK, cw->id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        found |= cw->id == checkId;
    }
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogData* d = DialogOf(dialog);
    if (!d || !rect) {
        SetLastError(ERROR_WINDOW_NOT_DIALOG);
        return FALSE;
    }
    *rect = RECT{MulDivRound(rect->left, d->baseX, 4), MulDivRound(rect->top, d->baseY, 8),
                 MulDivRound(rect->right, d->baseX, 4), MulDivRound(rect->bottom, d->baseY, 8)};
    return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }

namespace win32 {

void SetDialogDriver(std::function<void(HWND dialog)> driver) { g_driver = std::move(driver); }

bool UserClick(HWND dialog, int id) {
    if (!DialogOf(dialog)) return false;
    HWND c = GetDlgItem(dialog, id);
    return c && ControlClick(c);
}

bool UserSelect(HWND dialog, int id, int index) {
    if (!DialogOf(dialog)) return false;
    HWND c = GetDlgItem(dialog, id);
    return c && ControlSelect(c, index);
}

bool UserType(HWND dialog, int id, const std::u16string& text) {
    if (!DialogOf(dialog)) return false;
    HWND c = GetDlgItem(dialog, id);
    return c && ControlType(c, text);
}

bool UserKey(HWND dialog, UINT virtualKey) {
    if (!DialogOf(dialog) || !IsWindowEnabled(dialog)) return false;
    HWND focus = GetFocus();
    HWND target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    KeyCode key{(BYTE)virtualKey, (BYTE)MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC), false};
    MSG down{target, WM_KEYDOWN, virtualKey, MakeKeyLParam(key, false, false, false), Now(), POINT{0, 0}};
    MSG up{target, WM_KEYUP, virtualKey, MakeKeyLParam(key, true, true, false), Now(), POINT{0, 0}};
    PostInput(down, false);
    PostInput(up, false);
    return true;
}

bool UserCloseDialog(HWND dialog) {
    if (!DialogOf(dialog) || !IsWindowEnabled(dialog)) return false;
    PostInput(MSG{dialog, WM_SYSCOMMAND, SC_CLOSE, 0, Now(), POINT{0, 0}}, false);
    return true;
}

std::optional<ControlState> GetControlState(HWND dialog, int id) {
    DialogData* d = DialogOf(dialog);
    if (!d) return std::nullopt;
    for (size_t i = 0; i < d->controls.size(); ++i) {
        Window* w = FindQuiet(d->controls[i]);
        if (!w || (int)w->id != id) continue;
        ControlState s;
        FillControlState(*w, s);
        for (const auto& item : d->tpl.items)
            if (item.id == id) {
                s.dialogUnits = RECT{item.x, item.y, item.x + item.cx, item.y + item.cy};
                break;
            }
        s.pixels = w->rect;
        return s;
    }
    return std::nullopt;
}

std::vector<ControlState> GetControlStates(HWND dialog) {
    std::vector<ControlState> out;
    DialogData* d = DialogOf(dialog);
    if (!d) return out;
    size_t itemIndex = 0;
    for (HWND c : d->controls) {
        Window* w = FindQuiet(c);
        if (!w) continue;
        ControlState s;
        FillControlState(*w, s);
        while (itemIndex < d->tpl.items.size() && d->tpl.items[itemIndex].id != (int)w->id) ++itemIndex;
        if (itemIndex < d->tpl.items.size()) {
            const auto& item = d->tpl.items[itemIndex++];
            s.dialogUnits = RECT{item.x, item.y, item.x + item.cx, item.y + item.cy};
        }
        s.pixels = w->rect;
        out.push_back(s);
    }
    return out;
}

void ResetWindowSystem() {
    g_driver = nullptr;
    SetExtraPump(nullptr);
    ResetTables();
    ResetQueue();
    ResetKeyState();
    ResetCursorState();
    ResetFocusState();
    MutableImeComposition() = ImeComposition{};
}

}  // namespace win32
