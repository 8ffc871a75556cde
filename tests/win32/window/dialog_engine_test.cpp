// The dialog engine, driven headless: a cascade of combo boxes whose notifications are posted in order,
// radio buttons, a check box, disabled controls, OK, Cancel, Esc and the close box.
#include <string>

#include "recorder.h"

namespace {

constexpr int kAdapter = 1002, kDevice = 1000, kWindowed = 1016, kFullscreen = 1018, kFormat = 1003, kResolution = 1004,
              kVsync = 1020;

struct Adapter {
    const char16_t* name;
    std::vector<std::pair<const char16_t*, bool>> devices;  // name, can run full screen
};
const std::vector<Adapter> kAdapters = {
    {u"Mesa llvmpipe", {{u"D3DDEVTYPE_HAL", true}, {u"D3DDEVTYPE_REF", false}}},
    {u"Second card", {{u"D3DDEVTYPE_HAL", false}}},
};

struct State {
    std::vector<std::string> handlers;  // which handler ran, in order
    int adapter = 0;
    int device = 0;
    bool windowed = true;
} g_state;

void Select(HWND dlg, int id, int index) {
    SendDlgItemMessageW(dlg, id, CB_SETCURSEL, index, 0);
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)GetDlgItem(dlg, id));
}

void Add(HWND dlg, int id, const char16_t* text, LPARAM value) {
    LRESULT i = SendDlgItemMessageW(dlg, id, CB_ADDSTRING, 0, (LPARAM)text);
    SendDlgItemMessageW(dlg, id, CB_SETITEMDATA, i, value);
}

void ModeChosen(HWND dlg) {
    g_state.handlers.push_back("mode");
    g_state.windowed = IsDlgButtonChecked(dlg, kWindowed) == BST_CHECKED;
    SendDlgItemMessageW(dlg, kFormat, CB_RESETCONTENT, 0, 0);
    if (g_state.windowed) {
        Add(dlg, kFormat, u"D3DFMT_X8R8G8B8", 22);
    } else {
        Add(dlg, kFormat, u"D3DFMT_X8R8G8B8", 22);
        Add(dlg, kFormat, u"D3DFMT_R5G6B5", 23);
    }
    EnableWindow(GetDlgItem(dlg, kFormat), !g_state.windowed);
    Select(dlg, kFormat, g_state.windowed ? 0 : 1);
}

INT_PTR CascadeProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_state.handlers.push_back("init");
        for (size_t i = 0; i < kAdapters.size(); ++i) Add(dlg, kAdapter, kAdapters[i].name, LPARAM(i));
        Select(dlg, kAdapter, 0);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case kAdapter:
            if (code != CBN_SELCHANGE) break;
            g_state.handlers.push_back("adapter");
            g_state.adapter = (int)SendDlgItemMessageW(dlg, kAdapter, CB_GETITEMDATA,
                                                       SendDlgItemMessageW(dlg, kAdapter, CB_GETCURSEL, 0, 0), 0);
            SendDlgItemMessageW(dlg, kDevice, CB_RESETCONTENT, 0, 0);
            for (size_t i = 0; i < kAdapters[g_state.adapter].devices.size(); ++i)
                Add(dlg, kDevice, kAdapters[g_state.adapter].devices[i].first, LPARAM(i));
            Select(dlg, kDevice, 0);
            break;
        case kDevice: {
            if (code != CBN_SELCHANGE) break;
            g_state.handlers.push_back("device");
            g_state.device = (int)SendDlgItemMessageW(dlg, kDevice, CB_GETCURSEL, 0, 0);
            bool full = kAdapters[g_state.adapter].devices[g_state.device].second;
            EnableWindow(GetDlgItem(dlg, kFullscreen), full);
            CheckRadioButton(dlg, kWindowed, kFullscreen, (g_state.windowed || !full) ? kWindowed : kFullscreen);
            ModeChosen(dlg);
            break;
        }
        case kWindowed:
        case kFullscreen: ModeChosen(dlg); break;
        case kFormat:
            if (code != CBN_SELCHANGE) break;
            g_state.handlers.push_back("format");
            SendDlgItemMessageW(dlg, kResolution, CB_RESETCONTENT, 0, 0);
            Add(dlg, kResolution, u"800 by 600", MAKELONG(800, 600));
            if (!g_state.windowed) Add(dlg, kResolution, u"1024 by 768", MAKELONG(1024, 768));
            Select(dlg, kResolution, 0);
            break;
        case kResolution:
            if (code == CBN_SELCHANGE) g_state.handlers.push_back("resolution");
            break;
        case IDOK: EndDialog(dlg, 1); break;
        case IDCANCEL: EndDialog(dlg, 2); break;
        default: break;
    }
    return TRUE;
}

class DialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_state = State{};
        owner = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
    // Runs dialog 144 with the steps as the user, one step per idle turn of the dialog.
    INT_PTR Run(std::vector<std::function<void(HWND)>> steps) {
        size_t next = 0;
        win32::SetDialogDriver([&, steps](HWND dlg) {
            ownerEnabledDuring = IsWindowEnabled(owner);
            if (next < steps.size()) steps[next++](dlg);
        });
        INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(144), owner, CascadeProc, 0);
        win32::SetDialogDriver(nullptr);
        return r;
    }
    HWND owner = nullptr;
    bool ownerEnabledDuring = true;
};

TEST_F(DialogTest, NotificationsCascadeInOrderThroughTheQueue) {
    win32::ControlState format, resolution;
    INT_PTR r = Run({[&](HWND dlg) {
        format = *win32::GetControlState(dlg, kFormat);
        resolution = *win32::GetControlState(dlg, kResolution);
        EXPECT_EQ(win32::GetControlState(dlg, kAdapter)->items,
                  (std::vector<std::u16string>{u"Mesa llvmpipe", u"Second card"}));
        EXPECT_EQ(win32::GetControlState(dlg, kWindowed)->check, UINT(BST_CHECKED));
        EXPECT_TRUE(win32::UserClick(dlg, IDOK));
    }});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g_state.handlers,
              (std::vector<std::string>{"init", "adapter", "device", "mode", "format", "resolution"}));
    EXPECT_EQ(format.items, (std::vector<std::u16string>{u"D3DFMT_X8R8G8B8"}));
    EXPECT_FALSE(format.enabled);
    EXPECT_EQ(resolution.selection, 0);
    EXPECT_EQ(resolution.itemData[0], LPARAM(MAKELONG(800, 600)));
    EXPECT_FALSE(ownerEnabledDuring);  // the owner is disabled while the dialog runs
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, FullScreenRefillsTheLaterListsAndDisabledChoicesRefuse) {
    INT_PTR r = Run({
        [](HWND dlg) { EXPECT_TRUE(win32::UserClick(dlg, kFullscreen)); },
        [](HWND dlg) {
            EXPECT_EQ(win32::GetControlState(dlg, kWindowed)->check, UINT(BST_UNCHECKED));
            auto format = win32::GetControlState(dlg, kFormat);
            EXPECT_TRUE(format->enabled);
            EXPECT_EQ(format->selection, 1);
            EXPECT_EQ(win32::GetControlState(dlg, kResolution)->items.size(), 2u);
            // The second adapter's device cannot run full screen: the button is disabled again.
            EXPECT_TRUE(win32::UserSelect(dlg, kAdapter, 1));
        },
        [](HWND dlg) {
            EXPECT_FALSE(win32::GetControlState(dlg, kFullscreen)->enabled);
            EXPECT_FALSE(win32::UserClick(dlg, kFullscreen));
            EXPECT_FALSE(win32::UserSelect(dlg, kAdapter, 5));
            EXPECT_EQ(win32::GetControlState(dlg, kWindowed)->check, UINT(BST_CHECKED));
            EXPECT_TRUE(win32::UserClick(dlg, kVsync));
            EXPECT_EQ(IsDlgButtonChecked(dlg, kVsync), UINT(BST_CHECKED));
            EXPECT_TRUE(win32::UserClick(dlg, IDCANCEL));
        },
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g_state.adapter, 1);
}

TEST_F(DialogTest, EscapeEnterAndTheCloseBoxEndTheDialog) {
    EXPECT_EQ(Run({[](HWND dlg) { win32::UserKey(dlg, VK_ESCAPE); }}), 2);
    EXPECT_EQ(Run({[](HWND dlg) { win32::UserCloseDialog(dlg); }}), 2);
    EXPECT_EQ(Run({[](HWND dlg) { win32::UserKey(dlg, VK_RETURN); }}), 1);  // the default push button
}

TEST_F(DialogTest, ControlsSitAtTheTemplatePositionsInDialogUnits) {
    Run({[](HWND dlg) {
        auto ok = win32::GetControlState(dlg, IDOK);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->kind, win32::ControlKind::Button);
        EXPECT_EQ(ok->dialogUnits.left, 86);
        EXPECT_EQ(ok->dialogUnits.top, 140);
        RECT r{86, 140, 136, 154};
        MapDialogRect(dlg, &r);
        EXPECT_EQ(ok->pixels.left, r.left);
        EXPECT_EQ(ok->pixels.bottom, r.bottom);
        EXPECT_EQ(r.left, 86 * 6 / 4);  // base units 6 x 13 of the 8-point dialog font
        EXPECT_EQ(r.top, 140 * 13 / 8 + 1);
        WCHAR text[32];
        GetDlgItemTextW(dlg, IDCANCEL, text, 32);
        EXPECT_EQ(std::u16string(text), u"Cancel");
        EXPECT_EQ(win32::GetControlStates(dlg).size(), 12u);
        EndDialog(dlg, 7);
    }});
}

TEST_F(DialogTest, ComboMessagesFollowWindowsResults) {
    Run({[](HWND dlg) {
        HWND c = GetDlgItem(dlg, kResolution);
        SendMessageW(c, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)u"640 by 480"), 0);
        EXPECT_EQ(SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)u"800 by 600"), 1);
        EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 5, 0), CB_ERR);
        EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR);  // an invalid index clears the selection
        EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, -1, (LPARAM)u"800 BY 600"), 1);
        EXPECT_EQ(SendMessageW(c, CB_FINDSTRING, -1, (LPARAM)u"64"), 0);
        EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 1, 0), 10);
        WCHAR buffer[16];
        EXPECT_EQ(SendMessageW(c, CB_GETLBTEXT, 1, (LPARAM)buffer), 10);
        EXPECT_EQ(std::u16string(buffer), u"800 by 600");
        EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 9, 0), CB_ERR);
        EXPECT_EQ(SendMessageW(c, CB_DELETESTRING, 0, 0), 1);
        EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 1);
        EndDialog(dlg, 0);
    }});
}

TEST_F(DialogTest, MissingTemplateOrNobodyToAnswerGivesMinusOne) {
    win32::SetDialogDriver([](HWND dlg) { EndDialog(dlg, 1); });
    EXPECT_EQ(DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(999), owner, CascadeProc, 0), -1);
    win32::SetDialogDriver(nullptr);
    // Headless without a driver: the dialog cannot be shown, and the procedure never runs.
    EXPECT_EQ(DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(144), owner, CascadeProc, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_TRUE(g_state.handlers.empty());
}

TEST_F(DialogTest, OldStyleTemplateAndEditControls) {
    std::u16string changes;
    win32::SetDialogDriver([&](HWND dlg) {
        EXPECT_TRUE(win32::UserType(dlg, 300, u"Nemo"));
        EXPECT_EQ(GetDlgItemInt(dlg, 300, nullptr, FALSE), 0u);
        SetDlgItemInt(dlg, 300, (UINT)-42, TRUE);
        BOOL ok = FALSE;
        EXPECT_EQ((int)GetDlgItemInt(dlg, 300, &ok, TRUE), -42);
        EXPECT_TRUE(ok);
        EndDialog(dlg, 3);
    });
    auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    EXPECT_EQ(DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(145), nullptr, proc, 0), 3);
    win32::SetDialogDriver(nullptr);
}

}  // namespace
