// The built-in controls: Button, ComboBox, ListBox, Edit, Static (and ScrollBar as a plain window), and
// the internal class of adopted native windows.
#include <algorithm>

#include "win32/text.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

struct ButtonData : ControlData {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
};

struct Item {
    std::u16string text;
    LPARAM data = 0;
};

struct ListData : ControlData {
    std::vector<Item> items;
    int selection = -1;
    bool dropped = false;
};

struct EditData : ControlData {
    size_t limit = 0x7FFFFFFE;
    DWORD selStart = 0, selEnd = 0;
};

template <class T>
T* DataOf(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    if (!w) return nullptr;
    if (!w->control) w->control = std::make_shared<T>();
    return dynamic_cast<T*>(w->control.get());
}

UINT ButtonType(const Window& w) { return w.style & BS_TYPEMASK; }

void Notify(HWND control, WORD code) {
    Window* w = FindQuiet(control);
    if (!w || !w->parent) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM((WORD)w->id, code), reinterpret_cast<LPARAM>(control));
}

bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// The controls of the group that holds `control`: from the WS_GROUP control before it to the next one.
std::vector<HWND> GroupOf(HWND control) {
    Window* w = FindQuiet(control);
    Window* p = w && w->parent ? FindQuiet(w->parent) : nullptr;
    if (!p) return {control};
    auto& c = p->children;
    auto it = std::find(c.begin(), c.end(), control);
    if (it == c.end()) return {control};
    auto first = it;
    while (first != c.begin()) {
        Window* f = FindQuiet(*first);
        if (f && (f->style & WS_GROUP)) break;
        --first;
    }
    std::vector<HWND> group;
    for (auto i = first; i != c.end(); ++i) {
        Window* x = FindQuiet(*i);
        if (i != first && x && (x->style & WS_GROUP)) break;
        group.push_back(*i);
    }
    return group;
}

LRESULT CALLBACK_Button(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindQuiet(hwnd);
    ButtonData* d = DataOf<ButtonData>(hwnd);
    if (!w || !d) return 0;
    UINT type = ButtonType(*w);
    switch (message) {
        case BM_GETCHECK: return (type == BS_GROUPBOX || type <= BS_DEFPUSHBUTTON) ? 0 : d->check;
        case BM_SETCHECK: {
            if (type == BS_GROUPBOX || type <= BS_DEFPUSHBUTTON || type == BS_PUSHBOX) return 0;
            UINT v = (UINT)wParam;
            if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
            if (v > BST_INDETERMINATE) v = BST_CHECKED;
            if (d->check != v) {
                d->check = v;
                w->version++;
            }
            return 0;
        }
        case BM_GETSTATE: return d->check | (d->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
        case BM_SETSTATE: d->pushed = wParam != 0; return 0;
        case BM_SETSTYLE:
            w->style = (w->style & ~0xFFFFu) | LOWORD(wParam);
            w->version++;
            return 0;
        case BM_CLICK: ControlClick(hwnd); return 0;
        case WM_GETDLGCODE:
            if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        case WM_KEYUP:
            if (wParam == VK_SPACE) ControlClick(hwnd);
            return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

int FindItem(const ListData& d, int start, LPCWSTR text, bool exact) {
    if (!text) return -1;
    int n = (int)d.items.size();
    if (n == 0) return -1;
    size_t len = lstrlenW(text);
    int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        const std::u16string& t = d.items[i].text;
        bool match = exact ? lstrcmpiW(t.c_str(), text) == 0
                           : (t.size() >= len && _wcsnicmp(t.c_str(), text, len) == 0);
        if (match) return i;
    }
    return -1;
}

// The messages combo and list boxes share, in the combo box's numbering.
LRESULT ListMessage(HWND hwnd, Window& w, ListData& d, UINT m, WPARAM wParam, LPARAM lParam, bool sorted, bool combo) {
    const int err = -1;
    auto text = [&](int i) { return d.items[i].text; };
    auto count = [&] { return (int)d.items.size(); };
    auto setSel = [&](int i) {
        d.selection = i;
        if (combo) w.text = i >= 0 ? text(i) : u"";
        w.version++;
    };
    switch (m) {
        case CB_ADDSTRING: {
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            Item item{s ? s : u"", 0};
            int index = count();
            if (sorted) {
                index = 0;
                while (index < count() && lstrcmpiW(text(index).c_str(), item.text.c_str()) <= 0) ++index;
            }
            d.items.insert(d.items.begin() + index, item);
            if (d.selection >= index) d.selection++;
            w.version++;
            return index;
        }
        case CB_INSERTSTRING: {
            int index = (int)(intptr_t)wParam;
            if (index == -1) index = count();
            if (index < 0 || index > count()) return err;
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            d.items.insert(d.items.begin() + index, Item{s ? s : u"", 0});
            if (d.selection >= index) d.selection++;
            w.version++;
            return index;
        }
        case CB_DELETESTRING: {
            int index = (int)(intptr_t)wParam;
            if (index < 0 || index >= count()) return err;
            d.items.erase(d.items.begin() + index);
            if (d.selection == index)
                setSel(-1);
            else if (d.selection > index)
                d.selection--;
            w.version++;
            return count();
        }
        case CB_GETCOUNT: return count();
        case CB_GETCURSEL: return d.selection;
        case CB_SETCURSEL: {
            int index = (int)(intptr_t)wParam;
            if (index < 0 || index >= count()) {
                setSel(-1);
                return err;
            }
            setSel(index);
            return index;
        }
        case CB_GETLBTEXT: {
            int index = (int)(intptr_t)wParam;
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (index < 0 || index >= count() || !buffer) return err;
            const std::u16string& t = d.items[index].text;
            std::copy(t.begin(), t.end(), buffer);
            buffer[t.size()] = 0;
            return (LRESULT)t.size();
        }
        case CB_GETLBTEXTLEN: {
            int index = (int)(intptr_t)wParam;
            if (index < 0 || index >= count()) return err;
            return (LRESULT)d.items[index].text.size();
        }
        case CB_RESETCONTENT:
            d.items.clear();
            setSel(-1);
            return 0;
        case CB_FINDSTRING: return FindItem(d, (int)(intptr_t)wParam, reinterpret_cast<LPCWSTR>(lParam), false);
        case CB_FINDSTRINGEXACT: return FindItem(d, (int)(intptr_t)wParam, reinterpret_cast<LPCWSTR>(lParam), true);
        case CB_SELECTSTRING: {
            int i = FindItem(d, (int)(intptr_t)wParam, reinterpret_cast<LPCWSTR>(lParam), false);
            if (i < 0) return err;
            setSel(i);
            return i;
        }
        case CB_GETITEMDATA: {
            int index = (int)(intptr_t)wParam;
            if (index < 0 || index >= count()) return err;
            return d.items[index].data;
        }
        case CB_SETITEMDATA: {
            int index = (int)(intptr_t)wParam;
            if (index < 0 || index >= count()) return err;
            d.items[index].data = lParam;
            return 0;
        }
        default: return DefWindowProcW(hwnd, m, wParam, lParam);
    }
}

LRESULT CALLBACK_Combo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindQuiet(hwnd);
    ListData* d = DataOf<ListData>(hwnd);
    if (!w || !d) return 0;
    switch (message) {
        case CB_SHOWDROPDOWN: d->dropped = wParam != 0; return TRUE;
        case CB_GETDROPPEDSTATE: return d->dropped;
        case CB_LIMITTEXT:
        case CB_SETEDITSEL: return TRUE;
        case CB_GETEDITSEL: return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETTEXT:
            if ((w->style & 3) == CBS_DROPDOWNLIST) {
                // A drop-down list shows only its items: the text selects the item that starts with it.
                int i = FindItem(*d, -1, reinterpret_cast<LPCWSTR>(lParam), false);
                if (i < 0) return CB_ERR;
                return ListMessage(hwnd, *w, *d, CB_SETCURSEL, i, 0, false, true) >= 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        default: return ListMessage(hwnd, *w, *d, message, wParam, lParam, (w->style & CBS_SORT) != 0, true);
    }
}

UINT ListToCombo(UINT m) {
    switch (m) {
        case LB_ADDSTRING: return CB_ADDSTRING;
        case LB_INSERTSTRING: return CB_INSERTSTRING;
        case LB_DELETESTRING: return CB_DELETESTRING;
        case LB_RESETCONTENT: return CB_RESETCONTENT;
        case LB_SETCURSEL: return CB_SETCURSEL;
        case LB_GETCURSEL: return CB_GETCURSEL;
        case LB_GETTEXT: return CB_GETLBTEXT;
        case LB_GETTEXTLEN: return CB_GETLBTEXTLEN;
        case LB_GETCOUNT: return CB_GETCOUNT;
        case LB_FINDSTRING: return CB_FINDSTRING;
        case LB_FINDSTRINGEXACT: return CB_FINDSTRINGEXACT;
        case LB_GETITEMDATA: return CB_GETITEMDATA;
        case LB_SETITEMDATA: return CB_SETITEMDATA;
        default: return 0;
    }
}

LRESULT CALLBACK_List(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindQuiet(hwnd);
    ListData* d = DataOf<ListData>(hwnd);
    if (!w || !d) return 0;
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    UINT m = ListToCombo(message);
    if (!m) return DefWindowProcW(hwnd, message, wParam, lParam);
    return ListMessage(hwnd, *w, *d, m, wParam, lParam, (w->style & LBS_SORT) != 0, false);
}

LRESULT CALLBACK_Edit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindQuiet(hwnd);
    EditData* d = DataOf<EditData>(hwnd);
    if (!w || !d) return 0;
    switch (message) {
        case WM_SETTEXT: {
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            w->text = s ? s : u"";
            d->selStart = d->selEnd = 0;
            w->version++;
            if (!(w->style & ES_MULTILINE)) {
                Notify(hwnd, EN_UPDATE);
                Notify(hwnd, EN_CHANGE);
            }
            return TRUE;
        }
        case EM_LIMITTEXT: d->limit = wParam ? wParam : 0x7FFFFFFE; return 0;
        case EM_SETSEL: {
            long long len = (long long)w->text.size();
            long long a = (long long)(intptr_t)wParam, b = (long long)lParam;
            if (a < 0) a = b = 0;
            if (b < 0 || b > len) b = len;
            if (a > len) a = len;
            d->selStart = DWORD(std::min(a, b));
            d->selEnd = DWORD(std::max(a, b));
            return 0;
        }
        case EM_GETSEL:
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = d->selStart;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = d->selEnd;
            return MAKELONG(std::min<DWORD>(d->selStart, 0xFFFF), std::min<DWORD>(d->selEnd, 0xFFFF));
        case EM_REPLACESEL: {
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            std::u16string t = w->text;
            size_t a = std::min<size_t>(d->selStart, t.size()), b = std::min<size_t>(d->selEnd, t.size());
            t.replace(a, b - a, s ? s : u"");
            if (t.size() > d->limit) return 0;
            w->text = t;
            d->selStart = d->selEnd = DWORD(a + (s ? lstrlenW(s) : 0));
            w->version++;
            Notify(hwnd, EN_UPDATE);
            Notify(hwnd, EN_CHANGE);
            return 0;
        }
        case EM_SETREADONLY:
            w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
            w->version++;
            return TRUE;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                   ((w->style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK_Static(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: return DLGC_STATIC;
        case STM_SETICON:
        case STM_GETICON: return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void Register(LPCWSTR name, WNDPROC proc, int extra) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    RegisterClassInternal(wc, true);
}

}  // namespace

void RegisterControlClasses() {
    Register(u"Button", CALLBACK_Button, 0);
    Register(u"ComboBox", CALLBACK_Combo, 0);
    Register(u"ListBox", CALLBACK_List, 0);
    Register(u"Edit", CALLBACK_Edit, 0);
    Register(u"Static", CALLBACK_Static, 0);
    Register(u"ScrollBar", DefWindowProcW, 0);
    Register(u"#32770", DefDlgProcW, 48);
    Register(u"AquaNativeWindow", DefWindowProcW, 0);
}

ControlKind KindOf(const Window& w) {
    const std::u16string& n = w.cls ? w.cls->name : std::u16string();
    if (lstrcmpiW(n.c_str(), u"Button") == 0) {
        UINT t = ButtonType(w);
        if (t == BS_GROUPBOX) return ControlKind::GroupBox;
        if (IsRadio(t)) return ControlKind::RadioButton;
        if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE)
            return ControlKind::CheckBox;
        return ControlKind::Button;
    }
    if (lstrcmpiW(n.c_str(), u"ComboBox") == 0) return ControlKind::ComboBox;
    if (lstrcmpiW(n.c_str(), u"ListBox") == 0) return ControlKind::ListBox;
    if (lstrcmpiW(n.c_str(), u"Edit") == 0) return ControlKind::Edit;
    if (lstrcmpiW(n.c_str(), u"Static") == 0) return ControlKind::Static;
    return ControlKind::Other;
}

void FillControlState(const Window& w, ControlState& s) {
    s.hwnd = w.handle;
    s.id = (int)w.id;
    s.kind = KindOf(w);
    s.style = w.style;
    s.text = w.text;
    s.enabled = IsWindowEnabled(w.handle);
    s.visible = IsWindowVisible(w.handle);
    if (auto* b = dynamic_cast<ButtonData*>(w.control.get())) s.check = b->check;
    if (auto* l = dynamic_cast<ListData*>(w.control.get())) {
        for (auto& i : l->items) {
            s.items.push_back(i.text);
            s.itemData.push_back(i.data);
        }
        s.selection = l->selection;
    }
}

bool ControlClick(HWND control) {
    Window* w = FindQuiet(control);
    if (!w || !IsWindowEnabled(control) || !IsWindowVisible(control)) return false;
    if (KindOf(*w) == ControlKind::GroupBox || KindOf(*w) == ControlKind::Static) return false;
    if (lstrcmpiW(w->cls->name.c_str(), u"Button") == 0) {
        ButtonData* d = DataOf<ButtonData>(control);
        UINT type = ButtonType(*w);
        if (type == BS_AUTOCHECKBOX) {
            d->check = d->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            w->version++;
        } else if (type == BS_AUTO3STATE) {
            d->check = (d->check + 1) % 3;
            w->version++;
        } else if (type == BS_AUTORADIOBUTTON) {
            for (HWND other : GroupOf(control)) {
                Window* o = FindQuiet(other);
                if (!o || other == control || KindOf(*o) != ControlKind::RadioButton ||
                    ButtonType(*o) != BS_AUTORADIOBUTTON)
                    continue;
                if (ButtonData* od = DataOf<ButtonData>(other); od && od->check) {
                    od->check = BST_UNCHECKED;
                    o->version++;
                }
            }
            if (d->check != BST_CHECKED) {
                d->check = BST_CHECKED;
                w->version++;
            }
        }
        Notify(control, BN_CLICKED);
        return true;
    }
    return false;
}

bool ControlSelect(HWND control, int index) {
    Window* w = FindQuiet(control);
    if (!w || !IsWindowEnabled(control) || !IsWindowVisible(control)) return false;
    ControlKind k = KindOf(*w);
    if (k != ControlKind::ComboBox && k != ControlKind::ListBox) return false;
    ListData* d = DataOf<ListData>(control);
    if (index < 0 || index >= (int)d->items.size()) return false;
    d->selection = index;
    if (k == ControlKind::ComboBox) w->text = d->items[index].text;
    w->version++;
    if (k == ControlKind::ComboBox)
        Notify(control, CBN_SELCHANGE);
    else if (w->style & LBS_NOTIFY)
        Notify(control, LBN_SELCHANGE);
    return true;
}

bool ControlType(HWND control, const std::u16string& text) {
    Window* w = FindQuiet(control);
    if (!w || !IsWindowEnabled(control) || !IsWindowVisible(control) || KindOf(*w) != ControlKind::Edit) return false;
    if (w->style & ES_READONLY) return false;
    EditData* d = DataOf<EditData>(control);
    std::u16string t = text.substr(0, std::min(text.size(), d->limit));
    w->text = t;
    d->selStart = d->selEnd = DWORD(t.size());
    w->version++;
    Notify(control, EN_UPDATE);
    Notify(control, EN_CHANGE);
    return true;
}

std::u16string StripMnemonic(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') out.push_back(u'&'), ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace win32::detail
