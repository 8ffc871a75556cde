// The display settings dialog of the screensaver (resource 200): the drawing monitor's adapter, what it can
// do, the hardware switch and the full-screen mode. OK writes the settings; Cancel restores them.
#include <cstdlib>
#include <cstring>

#include "AquariumApp.h"
#include "win32/format.h"

namespace {

constexpr int IDC_ADAPTER_NAME = 2002;
constexpr int IDC_RENDERING = 2003;
constexpr int IDC_HELP_BUTTON = 2004;
constexpr int IDC_DISABLE_HW = 2005;
constexpr int IDC_DISPLAY_GROUP = 2009;
constexpr int IDC_MODE_LABEL = 2010;
constexpr int IDC_MODE_LIST = 2011;
constexpr int IDC_AUTOMATIC_TEXT = 2012;
constexpr int IDC_MODE_HINT = 2013;
constexpr int IDC_MODE_FORMAT = 2016;

// Only used to label modes in the list: these three formats show as 32, and any other format shows
// as 16.
bool Is32BitFormat(D3DFORMAT f) { return f == D3DFMT_R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

}  // namespace

// Modal: this returns only after ConfigDialogProc has called EndDialog. The init parameter is 0
// because ConfigDialogThunk finds the object through g_pAquariumApp.
void CAquariumApp::ShowConfigDialog() {
    DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(200), m_hWndParent, ConfigDialogThunk, 0);
}

INT_PTR CAquariumApp::ConfigDialogThunk(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!g_pAquariumApp) return FALSE;
    return g_pAquariumApp->ConfigDialogProc(dialog, msg, wParam, lParam);
}

// The monitor of the best adapter, or null.
static MonitorRecord* DrawingMonitor(CAquariumApp* app, SaverAdapterRecord** adapter) {
    *adapter = nullptr;
    DWORD best = 0;
    // With no best adapter the first monitor is still returned while *adapter stays null, so
    // callers must test the two results separately.
    if (!app->PickBestAdapter(&best)) return app->m_dwNumMonitors ? &app->m_Monitors[0] : nullptr;
    *adapter = app->m_Adapters[best];
    DWORD m = (*adapter)->monitorIndex;
    return m < app->m_dwNumMonitors ? &app->m_Monitors[m] : nullptr;
}

// Runs at start and again after each change of the hardware switch, so it must rebuild every
// control from the adapter record and not rely on what the dialog showed before.
void CAquariumApp::FillMonitorPage(HWND dialog) {
    SaverAdapterRecord* ad = nullptr;
    MonitorRecord* mon = DrawingMonitor(this, &ad);
    SetDlgItemTextW(dialog, IDC_ADAPTER_NAME, mon ? mon->adapterDescription : u"");

    // Hardware wins unless it is switched off, then usable software, else 2212 stands. With usable
    // hardware, disableHW set and usable software the result is 2211; without the software it is
    // 2212.
    UINT rendering = 2212;
    if (ad && ad->hasHAL && ad->hasUsableHAL && !ad->disableHW)
        rendering = 2210;
    else if (ad && ad->hasSW && ad->hasUsableSW)
        rendering = 2211;
    WCHAR text[200] = {};
    LoadStringW(m_hInstance, rendering, text, 200);
    SetDlgItemTextW(dialog, IDC_RENDERING, text);

    const bool canDisable = ad && ad->hasHAL && ad->hasUsableHAL;
    EnableWindow(GetDlgItem(dialog, IDC_DISABLE_HW), canDisable);
    CheckDlgButton(dialog, IDC_DISABLE_HW, canDisable && ad->disableHW ? BST_CHECKED : BST_UNCHECKED);

    for (int id : {IDC_DISPLAY_GROUP, IDC_MODE_LABEL, IDC_MODE_LIST, IDC_MODE_HINT})
        EnableWindow(GetDlgItem(dialog, id), TRUE);

    // The list is refilled on each call, so the old entries must go first or they would appear
    // twice.
    SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_RESETCONTENT, 0, 0);
    if (!ad) return;
    WCHAR automatic[64] = {};
    GetDlgItemTextW(dialog, IDC_AUTOMATIC_TEXT, automatic, 64);
    LRESULT item = SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(automatic));
    // Each entry carries its index into dev.modes as item data; -1 marks the automatic entry,
    // which has no mode behind it.
    SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_SETITEMDATA, item, -1);
    // Automatic is the default choice. The loop below moves the selection only when a mode matches
    // the stored width, height and format together.
    SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_SETCURSEL, item, 0);
    // An index past the device list leaves the automatic entry as the sole choice and keeps the
    // array access below in range.
    if (ad->currentDevice >= ad->deviceCount) return;
    WCHAR format[64] = {};
    GetDlgItemTextW(dialog, IDC_MODE_FORMAT, format, 64);
    const SaverDeviceRecord& dev = ad->devices[ad->currentDevice];
    for (DWORD i = 0; i < dev.modeCount; ++i) {
        const SaverModeEntry& m = dev.modes[i];
        WCHAR line[80];
        // The pattern comes from a control's text, so it must take three integers in this order: a
        // 1024 by 768 D3DFMT_X8R8G8B8 mode passes 1024, 768 and 32.
        win32::FormatW(line, 80, format, static_cast<int>(m.width), static_cast<int>(m.height),
                       Is32BitFormat(m.format) ? 32 : 16);
        item = SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_SETITEMDATA, item, static_cast<LPARAM>(i));
        if (m.width == ad->userWidth && m.height == ad->userHeight && m.format == ad->userFormat)
            SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_SETCURSEL, item, 0);
    }
}

INT_PTR CAquariumApp::ConfigDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    SaverAdapterRecord* ad = nullptr;
    MonitorRecord* mon = DrawingMonitor(this, &ad);
    switch (msg) {
        case WM_INITDIALOG:
            // The controls edit the live adapter records, so Cancel needs a full copy of each one.
            // The copy is bytewise: pointers inside a record are copied, not what they point to.
            for (DWORD a = 0; a < m_dwNumAdapters; ++a) {
                if (!m_Adapters[a]) continue;
                m_pConfigBackup[a] = static_cast<SaverAdapterRecord*>(std::malloc(sizeof(SaverAdapterRecord)));
                if (m_pConfigBackup[a]) std::memcpy(m_pConfigBackup[a], m_Adapters[a], sizeof(SaverAdapterRecord));
            }
            m_bConfigAllScreensSameBackup = m_bAllScreensSame;
            FillMonitorPage(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (id == IDC_MODE_LIST && code == CBN_SELCHANGE && ad) {
                LRESULT sel = SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_GETCURSEL, 0, 0);
                LRESULT index = SendDlgItemMessageW(dialog, IDC_MODE_LIST, CB_GETITEMDATA, sel, 0);
                const SaverDeviceRecord& dev = ad->devices[ad->currentDevice < ad->deviceCount ? ad->currentDevice : 0];
                // Catches no selection (CB_ERR is negative), the automatic entry at position 0 and
                // a bad index before dev.modes is read. The automatic choice is stored as zero
                // sizes and an unknown format.
                if (sel <= 0 || index < 0 || static_cast<DWORD>(index) >= dev.modeCount) {
                    ad->userWidth = ad->userHeight = 0;
                    ad->userFormat = D3DFMT_UNKNOWN;
                } else {
                    ad->userWidth = dev.modes[index].width;
                    ad->userHeight = dev.modes[index].height;
                    ad->userFormat = dev.modes[index].format;
                }
            } else if (id == IDC_DISABLE_HW && ad) {
                // The record must change before the page is refilled, because the rendering text
                // is worked out from disableHW.
                ad->disableHW = IsDlgButtonChecked(dialog, IDC_DISABLE_HW) == BST_CHECKED;
                FillMonitorPage(dialog);
            } else if (id == IDC_HELP_BUTTON) {
                // 2206 also serves when there is no adapter or monitor handle. Otherwise the text
                // depends on the hardware, the switch and the software: hardware present but
                // unusable, switch off, software present but unusable gives 2202.
                UINT string = 2206;
                if (ad && mon && mon->monitor) {
                    if (ad->hasHAL) {
                        if (ad->disableHW)
                            string = !ad->hasSW ? 2209 : ad->hasUsableSW ? 2207 : 2208;
                        else if (ad->hasUsableHAL)
                            string = 2200;
                        else
                            string = !ad->hasSW ? 2203 : ad->hasUsableSW ? 2201 : 2202;
                    } else {
                        string = !ad->hasSW ? 2206 : ad->hasUsableSW ? 2204 : 2205;
                    }
                }
                WCHAR text[500] = {};
                LoadStringW(m_hInstance, string, text, 500);
                MessageBoxW(dialog, text, mon ? mon->adapterDescription : u"", MB_OK | MB_ICONINFORMATION);
            } else if (id == IDOK) {
                // The edits are already in the live records, so OK only drops the copies.
                for (SaverAdapterRecord*& backup : m_pConfigBackup) {
                    std::free(backup);
                    backup = nullptr;
                }
                EndDialog(dialog, IDOK);
                // EndDialog only marks the dialog for closing, so this still runs before
                // DialogBoxParamW returns.
                WriteSettings();
            } else if (id == IDCANCEL) {
                // Walks every slot, not just m_dwNumAdapters. A slot without a copy is not
                // restored, and freeing its null pointer does nothing.
                for (DWORD a = 0; a < static_cast<DWORD>(kMaxSaverMonitors); ++a) {
                    if (m_pConfigBackup[a] && m_Adapters[a])
                        std::memcpy(m_Adapters[a], m_pConfigBackup[a], sizeof(SaverAdapterRecord));
                    std::free(m_pConfigBackup[a]);
                    m_pConfigBackup[a] = nullptr;
                }
                m_bAllScreensSame = m_bConfigAllScreensSameBackup;
                EndDialog(dialog, IDCANCEL);
            }
            return TRUE;
        }
    }
    return FALSE;
}
