#include "DeviceSettingsDialog.h"

#include <string>

#include "DeviceSettingsDialogIds.h"
#include "FrameworkUtil.h"
#include "NameTables.h"
#include "win32/modules.h"
#include "win32/resources.h"

namespace {

// The dialog object that the dialog procedure forwards to.
CDeviceSettingsDialog* g_currentDialog = nullptr;

// Item texts whose length reaches this never match ComboBoxContainsText.
constexpr int kMaxMatchedText = 200;

std::u16string Number(long long value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string ResolutionText(UINT width, UINT height) { return Number(width) + u" by " + Number(height); }

std::u16string RefreshRateText(UINT rate) {
    return rate == 0 ? std::u16string(u"Default Rate") : Number(rate) + u" Hz";
}

LPARAM ResolutionValue(UINT width, UINT height) { return LPARAM(DWORD(MAKELONG(width, height))); }

template <class T>
T* RecordAt(const CGrowArray& list, UINT index) {
    return static_cast<T*>(list.GetAt(index));
}

template <class T>
T ValueAt(const CGrowArray& list, UINT index) {
    return *static_cast<T*>(list.GetAt(index));
}

}  // namespace

CDeviceSettingsDialog::CDeviceSettingsDialog(CDeviceEnumeration* enumeration, DeviceSettings* settings)
    : m_d3dSettings(*settings), m_pEnumeration(enumeration) {
    g_currentDialog = this;
}

CDeviceSettingsDialog::~CDeviceSettingsDialog() {
    if (g_currentDialog == this) g_currentDialog = nullptr;
}

int CDeviceSettingsDialog::ShowDialog(HWND parent) {
    g_currentDialog = this;
    return int(
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SELECTDEVICE), parent, DialogProcStub, 0));
}

INT_PTR CDeviceSettingsDialog::DialogProcStub(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_currentDialog == nullptr) return FALSE;
    return g_currentDialog->DialogProc(dialog, message, wParam, lParam);
}

INT_PTR CDeviceSettingsDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        m_hDlg = dialog;
        InitDialog();
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;

    const int id = LOWORD(wParam);
    const bool selectionChanged = HIWORD(wParam) == CBN_SELCHANGE;
    switch (id) {
        case IDOK: EndDialog(dialog, IDOK); break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        case IDC_WINDOW:
        case IDC_FULLSCREEN: WindowedFullscreenChanged(); break;
        case IDC_ADAPTER_COMBO:
            if (selectionChanged) AdapterChanged();
            break;
        case IDC_DEVICE_COMBO:
            if (selectionChanged) DeviceChanged();
            break;
        case IDC_ADAPTERFORMAT_COMBO:
            if (selectionChanged) AdapterFormatChanged();
            break;
        case IDC_RESOLUTION_COMBO:
            if (selectionChanged) ResolutionChanged();
            break;
        case IDC_REFRESHRATE_COMBO:
            if (selectionChanged) RefreshRateChanged();
            break;
        case IDC_BACKBUFFERFORMAT_COMBO:
            if (selectionChanged) BackBufferFormatChanged();
            break;
        case IDC_DEPTHSTENCILBUFFERFORMAT_COMBO:
            if (selectionChanged) DepthStencilBufferFormatChanged();
            break;
        case IDC_MULTISAMPLE_COMBO:
            if (selectionChanged) MultisampleTypeChanged();
            break;
        case IDC_MULTISAMPLE_QUALITY_COMBO:
            if (selectionChanged) MultisampleQualityChanged();
            break;
        case IDC_VERTEXPROCESSING_COMBO:
            if (selectionChanged) VertexProcessingChanged();
            break;
        case IDC_PRESENTINTERVAL_COMBO:
            if (selectionChanged) PresentIntervalChanged();
            break;
        default: break;
    }
    return TRUE;
}

// ---- The current half of the settings ----

AdapterRecord*& CDeviceSettingsDialog::CurrentAdapter() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedAdapter : m_d3dSettings.fullscreenAdapter;
}
DeviceRecord*& CDeviceSettingsDialog::CurrentDevice() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedDevice : m_d3dSettings.fullscreenDevice;
}
DeviceCombo*& CDeviceSettingsDialog::CurrentCombo() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedCombo : m_d3dSettings.fullscreenCombo;
}
D3DDISPLAYMODE& CDeviceSettingsDialog::CurrentDisplayMode() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedDisplayMode : m_d3dSettings.fullscreenDisplayMode;
}
D3DFORMAT& CDeviceSettingsDialog::CurrentDepthStencilFormat() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedDepthStencilFormat
                                  : m_d3dSettings.fullscreenDepthStencilFormat;
}
D3DMULTISAMPLE_TYPE& CDeviceSettingsDialog::CurrentMultisampleType() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedMultisampleType : m_d3dSettings.fullscreenMultisampleType;
}
DWORD& CDeviceSettingsDialog::CurrentMultisampleQuality() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedMultisampleQuality
                                  : m_d3dSettings.fullscreenMultisampleQuality;
}
VertexProcessingType& CDeviceSettingsDialog::CurrentVertexProcessingType() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedVertexProcessingType
                                  : m_d3dSettings.fullscreenVertexProcessingType;
}
UINT& CDeviceSettingsDialog::CurrentPresentInterval() {
    return m_d3dSettings.windowed ? m_d3dSettings.windowedPresentInterval : m_d3dSettings.fullscreenPresentInterval;
}

// ---- Handlers ----

void CDeviceSettingsDialog::InitDialog() {
    CGrowArray* adapters = m_pEnumeration ? m_pEnumeration->m_pAdapterInfoList : nullptr;
    if (adapters != nullptr) {
        DeviceCombo* combo = CurrentCombo();
        for (UINT i = 0; i < adapters->Count(); ++i) {
            AdapterRecord* adapter = RecordAt<AdapterRecord>(*adapters, i);
            WCHAR description[512];
            CopyAnsiToWide(description, adapter->adapterIdentifier.Description, 512);
            ComboBoxAdd(IDC_ADAPTER_COMBO, LPARAM(adapter), description);
            if (combo != nullptr && adapter->adapterOrdinal == combo->adapterOrdinal)
                ComboBoxSelect(IDC_ADAPTER_COMBO, int(i));
        }
    }
    ComboBoxSelectFirstIfNone(IDC_ADAPTER_COMBO);
}

void CDeviceSettingsDialog::AdapterChanged() {
    if (!ComboBoxSomethingSelected(IDC_ADAPTER_COMBO)) return;
    AdapterRecord* adapter = reinterpret_cast<AdapterRecord*>(ComboBoxSelectedValue(IDC_ADAPTER_COMBO));
    CurrentAdapter() = adapter;

    ComboBoxClear(IDC_DEVICE_COMBO);
    DeviceCombo* combo = CurrentCombo();
    for (UINT i = 0; i < adapter->devices.Count(); ++i) {
        DeviceRecord* device = RecordAt<DeviceRecord>(adapter->devices, i);
        ComboBoxAdd(IDC_DEVICE_COMBO, LPARAM(device), DeviceTypeName(device->devType));
        if (combo != nullptr && device->devType == combo->devType) ComboBoxSelect(IDC_DEVICE_COMBO, int(i));
    }
    ComboBoxSelectFirstIfNone(IDC_DEVICE_COMBO);
}

void CDeviceSettingsDialog::DeviceChanged() {
    if (!ComboBoxSomethingSelected(IDC_DEVICE_COMBO)) return;
    DeviceRecord* device = reinterpret_cast<DeviceRecord*>(ComboBoxSelectedValue(IDC_DEVICE_COMBO));
    CurrentDevice() = device;

    bool windowedPossible = false;
    bool fullscreenPossible = false;
    for (UINT i = 0; i < device->deviceCombos.Count(); ++i) {
        if (RecordAt<DeviceCombo>(device->deviceCombos, i)->isWindowed)
            windowedPossible = true;
        else
            fullscreenPossible = true;
    }
    EnableWindow(GetDlgItem(m_hDlg, IDC_WINDOW), windowedPossible);
    EnableWindow(GetDlgItem(m_hDlg, IDC_FULLSCREEN), fullscreenPossible);

    const bool windowed = m_d3dSettings.windowed && windowedPossible;
    CheckDlgButton(m_hDlg, IDC_WINDOW, windowed ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hDlg, IDC_FULLSCREEN, windowed ? BST_UNCHECKED : BST_CHECKED);
    WindowedFullscreenChanged();
}

void CDeviceSettingsDialog::WindowedFullscreenChanged() {
    if (!ComboBoxSomethingSelected(IDC_ADAPTER_COMBO) || !ComboBoxSomethingSelected(IDC_DEVICE_COMBO)) return;
    AdapterRecord* adapter = reinterpret_cast<AdapterRecord*>(ComboBoxSelectedValue(IDC_ADAPTER_COMBO));
    DeviceRecord* device = reinterpret_cast<DeviceRecord*>(ComboBoxSelectedValue(IDC_DEVICE_COMBO));

    HWND format = GetDlgItem(m_hDlg, IDC_ADAPTERFORMAT_COMBO);
    HWND resolution = GetDlgItem(m_hDlg, IDC_RESOLUTION_COMBO);
    HWND refreshRate = GetDlgItem(m_hDlg, IDC_REFRESHRATE_COMBO);

    if (IsDlgButtonChecked(m_hDlg, IDC_WINDOW) == BST_CHECKED) {
        m_d3dSettings.windowed = TRUE;
        m_d3dSettings.windowedAdapter = adapter;
        m_d3dSettings.windowedDevice = device;
        const D3DDISPLAYMODE& mode = m_d3dSettings.windowedDisplayMode;

        ComboBoxClear(IDC_ADAPTERFORMAT_COMBO);
        ComboBoxAdd(IDC_ADAPTERFORMAT_COMBO, LPARAM(UINT(mode.Format)), FormatName(mode.Format, true));
        ComboBoxSelect(IDC_ADAPTERFORMAT_COMBO, 0);

        ComboBoxClear(IDC_RESOLUTION_COMBO);
        ComboBoxAdd(IDC_RESOLUTION_COMBO, ResolutionValue(mode.Width, mode.Height),
                    ResolutionText(mode.Width, mode.Height).c_str());
        ComboBoxSelect(IDC_RESOLUTION_COMBO, 0);

        ComboBoxClear(IDC_REFRESHRATE_COMBO);
        ComboBoxAdd(IDC_REFRESHRATE_COMBO, LPARAM(mode.RefreshRate), RefreshRateText(mode.RefreshRate).c_str());
        ComboBoxSelect(IDC_REFRESHRATE_COMBO, 0);

        EnableWindow(format, FALSE);
        EnableWindow(resolution, FALSE);
        EnableWindow(refreshRate, FALSE);
    } else {
        m_d3dSettings.windowed = FALSE;
        m_d3dSettings.fullscreenAdapter = adapter;
        m_d3dSettings.fullscreenDevice = device;

        ComboBoxClear(IDC_ADAPTERFORMAT_COMBO);
        for (UINT i = 0; i < device->deviceCombos.Count(); ++i) {
            D3DFORMAT adapterFormat = RecordAt<DeviceCombo>(device->deviceCombos, i)->adapterFormat;
            const WCHAR* name = FormatName(adapterFormat, true);
            if (!ComboBoxContainsText(IDC_ADAPTERFORMAT_COMBO, name))
                ComboBoxAdd(IDC_ADAPTERFORMAT_COMBO, LPARAM(UINT(adapterFormat)), name);
        }
        ComboBoxSelectValue(IDC_ADAPTERFORMAT_COMBO, LPARAM(UINT(m_d3dSettings.fullscreenDisplayMode.Format)));
        ComboBoxSelectFirstIfNone(IDC_ADAPTERFORMAT_COMBO);

        EnableWindow(format, TRUE);
        EnableWindow(resolution, TRUE);
        EnableWindow(refreshRate, TRUE);
    }
}

void CDeviceSettingsDialog::AdapterFormatChanged() {
    if (!ComboBoxSomethingSelected(IDC_ADAPTERFORMAT_COMBO)) return;

    if (IsDlgButtonChecked(m_hDlg, IDC_WINDOW) != BST_CHECKED) {
        if (!ComboBoxSomethingSelected(IDC_ADAPTER_COMBO)) return;
        AdapterRecord* adapter = reinterpret_cast<AdapterRecord*>(ComboBoxSelectedValue(IDC_ADAPTER_COMBO));
        D3DFORMAT adapterFormat = D3DFORMAT(UINT(ComboBoxSelectedValue(IDC_ADAPTERFORMAT_COMBO)));
        D3DDISPLAYMODE& fullscreen = m_d3dSettings.fullscreenDisplayMode;
        fullscreen.Format = adapterFormat;

        ComboBoxClear(IDC_RESOLUTION_COMBO);
        for (UINT i = 0; i < adapter->displayModes.Count(); ++i) {
            D3DDISPLAYMODE mode = ValueAt<D3DDISPLAYMODE>(adapter->displayModes, i);
            if (mode.Format != adapterFormat) continue;
            std::u16string text = ResolutionText(mode.Width, mode.Height);
            if (!ComboBoxContainsText(IDC_RESOLUTION_COMBO, text.c_str()))
                ComboBoxAdd(IDC_RESOLUTION_COMBO, ResolutionValue(mode.Width, mode.Height), text.c_str());
        }
        ComboBoxSelectValue(IDC_RESOLUTION_COMBO, ResolutionValue(fullscreen.Width, fullscreen.Height));
        ComboBoxSelectFirstIfNone(IDC_RESOLUTION_COMBO);
    }

    if (!ComboBoxSomethingSelected(IDC_DEVICE_COMBO)) return;
    DeviceRecord* device = reinterpret_cast<DeviceRecord*>(ComboBoxSelectedValue(IDC_DEVICE_COMBO));
    const bool windowed = m_d3dSettings.windowed != FALSE;
    const D3DFORMAT displayFormat = CurrentDisplayMode().Format;

    ComboBoxClear(IDC_BACKBUFFERFORMAT_COMBO);
    for (UINT i = 0; i < device->deviceCombos.Count(); ++i) {
        DeviceCombo* combo = RecordAt<DeviceCombo>(device->deviceCombos, i);
        if (combo->isWindowed != windowed || combo->adapterFormat != displayFormat) continue;
        const WCHAR* name = FormatName(combo->backBufferFormat, true);
        if (!ComboBoxContainsText(IDC_BACKBUFFERFORMAT_COMBO, name))
            ComboBoxAdd(IDC_BACKBUFFERFORMAT_COMBO, LPARAM(UINT(combo->backBufferFormat)), name);
    }
    if (CurrentCombo() != nullptr)
        ComboBoxSelectValue(IDC_BACKBUFFERFORMAT_COMBO, LPARAM(UINT(CurrentCombo()->backBufferFormat)));
    ComboBoxSelectFirstIfNone(IDC_BACKBUFFERFORMAT_COMBO);
}

void CDeviceSettingsDialog::ResolutionChanged() {
    if (IsDlgButtonChecked(m_hDlg, IDC_WINDOW) == BST_CHECKED) return;
    if (!ComboBoxSomethingSelected(IDC_RESOLUTION_COMBO) || !ComboBoxSomethingSelected(IDC_ADAPTER_COMBO)) return;

    const DWORD value = DWORD(ComboBoxSelectedValue(IDC_RESOLUTION_COMBO));
    D3DDISPLAYMODE& fullscreen = m_d3dSettings.fullscreenDisplayMode;
    fullscreen.Width = LOWORD(value);
    fullscreen.Height = HIWORD(value);

    AdapterRecord* adapter = reinterpret_cast<AdapterRecord*>(ComboBoxSelectedValue(IDC_ADAPTER_COMBO));
    const D3DFORMAT adapterFormat = D3DFORMAT(UINT(ComboBoxSelectedValue(IDC_ADAPTERFORMAT_COMBO)));

    ComboBoxClear(IDC_REFRESHRATE_COMBO);
    for (UINT i = 0; i < adapter->displayModes.Count(); ++i) {
        D3DDISPLAYMODE mode = ValueAt<D3DDISPLAYMODE>(adapter->displayModes, i);
        if (mode.Format != adapterFormat || mode.Width != fullscreen.Width || mode.Height != fullscreen.Height)
            continue;
        std::u16string text = RefreshRateText(mode.RefreshRate);
        if (!ComboBoxContainsText(IDC_REFRESHRATE_COMBO, text.c_str()))
            ComboBoxAdd(IDC_REFRESHRATE_COMBO, LPARAM(mode.RefreshRate), text.c_str());
    }
    ComboBoxSelectValue(IDC_REFRESHRATE_COMBO, LPARAM(fullscreen.RefreshRate));
    ComboBoxSelectFirstIfNone(IDC_REFRESHRATE_COMBO);
}

void CDeviceSettingsDialog::RefreshRateChanged() {
    if (IsDlgButtonChecked(m_hDlg, IDC_WINDOW) == BST_CHECKED) return;
    if (!ComboBoxSomethingSelected(IDC_REFRESHRATE_COMBO)) return;
    m_d3dSettings.fullscreenDisplayMode.RefreshRate = UINT(ComboBoxSelectedValue(IDC_REFRESHRATE_COMBO));
}

void CDeviceSettingsDialog::BackBufferFormatChanged() {
    if (!ComboBoxSomethingSelected(IDC_DEVICE_COMBO) || !ComboBoxSomethingSelected(IDC_ADAPTERFORMAT_COMBO) ||
        !ComboBoxSomethingSelected(IDC_BACKBUFFERFORMAT_COMBO))
        return;
    DeviceRecord* device = reinterpret_cast<DeviceRecord*>(ComboBoxSelectedValue(IDC_DEVICE_COMBO));
    const D3DFORMAT adapterFormat = D3DFORMAT(UINT(ComboBoxSelectedValue(IDC_ADAPTERFORMAT_COMBO)));
    const D3DFORMAT backBufferFormat = D3DFORMAT(UINT(ComboBoxSelectedValue(IDC_BACKBUFFERFORMAT_COMBO)));
    const bool windowed = m_d3dSettings.windowed != FALSE;

    DeviceCombo* combo = nullptr;
    for (UINT i = 0; i < device->deviceCombos.Count(); ++i) {
        DeviceCombo* candidate = RecordAt<DeviceCombo>(device->deviceCombos, i);
        if (candidate->isWindowed == windowed && candidate->adapterFormat == adapterFormat &&
            candidate->backBufferFormat == backBufferFormat) {
            combo = candidate;
            break;
        }
    }
    if (combo == nullptr) return;
    CurrentCombo() = combo;

    HWND depthStencil = GetDlgItem(m_hDlg, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO);
    ComboBoxClear(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO);
    if (m_pEnumeration->AppUsesDepthBuffer) {
        EnableWindow(depthStencil, TRUE);
        for (UINT i = 0; i < combo->depthStencilFormats.Count(); ++i) {
            D3DFORMAT format = ValueAt<D3DFORMAT>(combo->depthStencilFormats, i);
            ComboBoxAdd(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, LPARAM(UINT(format)), FormatName(format, true));
        }
        ComboBoxSelectValue(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, LPARAM(UINT(CurrentDepthStencilFormat())));
        ComboBoxSelectFirstIfNone(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO);
    } else {
        EnableWindow(depthStencil, FALSE);
        ComboBoxAdd(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, 0, u"(not used)");
        ComboBoxSelect(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, 0);
    }

    ComboBoxClear(IDC_VERTEXPROCESSING_COMBO);
    for (UINT i = 0; i < combo->vertexProcessingTypes.Count(); ++i) {
        VertexProcessingType type = ValueAt<VertexProcessingType>(combo->vertexProcessingTypes, i);
        ComboBoxAdd(IDC_VERTEXPROCESSING_COMBO, LPARAM(UINT(type)), VertexProcessingTypeName(type));
    }
    ComboBoxSelectValue(IDC_VERTEXPROCESSING_COMBO, LPARAM(UINT(CurrentVertexProcessingType())));
    ComboBoxSelectFirstIfNone(IDC_VERTEXPROCESSING_COMBO);

    ComboBoxClear(IDC_PRESENTINTERVAL_COMBO);
    for (UINT i = 0; i < combo->presentIntervals.Count(); ++i) {
        UINT interval = ValueAt<UINT>(combo->presentIntervals, i);
        ComboBoxAdd(IDC_PRESENTINTERVAL_COMBO, LPARAM(interval), PresentIntervalName(interval));
    }
    ComboBoxSelectValue(IDC_PRESENTINTERVAL_COMBO, LPARAM(CurrentPresentInterval()));
    ComboBoxSelectFirstIfNone(IDC_PRESENTINTERVAL_COMBO);
}

void CDeviceSettingsDialog::DepthStencilBufferFormatChanged() {
    if (m_pEnumeration->AppUsesDepthBuffer && ComboBoxSomethingSelected(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO))
        CurrentDepthStencilFormat() = D3DFORMAT(UINT(ComboBoxSelectedValue(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO)));

    DeviceCombo* combo = CurrentCombo();
    if (combo == nullptr) return;
    const D3DFORMAT depthStencilFormat = D3DFORMAT(UINT(ComboBoxSelectedValue(IDC_DEPTHSTENCILBUFFERFORMAT_COMBO)));

    ComboBoxClear(IDC_MULTISAMPLE_COMBO);
    for (UINT i = 0; i < combo->multisampleTypes.Count(); ++i) {
        D3DMULTISAMPLE_TYPE type = ValueAt<D3DMULTISAMPLE_TYPE>(combo->multisampleTypes, i);
        bool conflicts = false;
        for (UINT c = 0; c < combo->dsmsConflicts.Count(); ++c) {
            DSMSConflict conflict = ValueAt<DSMSConflict>(combo->dsmsConflicts, c);
            if (conflict.depthStencilFormat == depthStencilFormat && conflict.multisampleType == type) {
                conflicts = true;
                break;
            }
        }
        if (!conflicts) ComboBoxAdd(IDC_MULTISAMPLE_COMBO, LPARAM(UINT(type)), MultisampleTypeName(type));
    }
    ComboBoxSelectValue(IDC_MULTISAMPLE_COMBO, LPARAM(UINT(CurrentMultisampleType())));
    ComboBoxSelectFirstIfNone(IDC_MULTISAMPLE_COMBO);
}

void CDeviceSettingsDialog::MultisampleTypeChanged() {
    if (!ComboBoxSomethingSelected(IDC_MULTISAMPLE_COMBO)) return;
    const D3DMULTISAMPLE_TYPE type = D3DMULTISAMPLE_TYPE(UINT(ComboBoxSelectedValue(IDC_MULTISAMPLE_COMBO)));
    CurrentMultisampleType() = type;

    DWORD qualityCount = 0;
    if (DeviceCombo* combo = CurrentCombo()) {
        for (UINT i = 0; i < combo->multisampleTypes.Count(); ++i) {
            if (ValueAt<D3DMULTISAMPLE_TYPE>(combo->multisampleTypes, i) == type) {
                if (i < combo->multisampleQualities.Count())
                    qualityCount = ValueAt<DWORD>(combo->multisampleQualities, i);
                break;
            }
        }
    }

    ComboBoxClear(IDC_MULTISAMPLE_QUALITY_COMBO);
    for (DWORD quality = 0; quality < qualityCount; ++quality)
        ComboBoxAdd(IDC_MULTISAMPLE_QUALITY_COMBO, LPARAM(quality), Number(quality).c_str());
    ComboBoxSelectValue(IDC_MULTISAMPLE_QUALITY_COMBO, LPARAM(CurrentMultisampleQuality()));
    ComboBoxSelectFirstIfNone(IDC_MULTISAMPLE_QUALITY_COMBO);
}

void CDeviceSettingsDialog::MultisampleQualityChanged() {
    if (!ComboBoxSomethingSelected(IDC_MULTISAMPLE_QUALITY_COMBO)) return;
    CurrentMultisampleQuality() = DWORD(ComboBoxSelectedValue(IDC_MULTISAMPLE_QUALITY_COMBO));
}

void CDeviceSettingsDialog::VertexProcessingChanged() {
    if (!ComboBoxSomethingSelected(IDC_VERTEXPROCESSING_COMBO)) return;
    CurrentVertexProcessingType() = VertexProcessingType(UINT(ComboBoxSelectedValue(IDC_VERTEXPROCESSING_COMBO)));
}

void CDeviceSettingsDialog::PresentIntervalChanged() {
    if (!ComboBoxSomethingSelected(IDC_PRESENTINTERVAL_COMBO)) return;
    CurrentPresentInterval() = UINT(ComboBoxSelectedValue(IDC_PRESENTINTERVAL_COMBO));
}

// ---- Combo box helpers ----

void CDeviceSettingsDialog::ComboBoxAdd(int id, LPARAM value, const WCHAR* text) {
    LRESULT index = SendDlgItemMessageW(m_hDlg, id, CB_ADDSTRING, 0, LPARAM(text));
    if (index >= 0) SendDlgItemMessageW(m_hDlg, id, CB_SETITEMDATA, WPARAM(index), value);
}

void CDeviceSettingsDialog::ComboBoxSelect(int id, int index) {
    SendDlgItemMessageW(m_hDlg, id, CB_SETCURSEL, WPARAM(index), 0);
    PostMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(GetDlgItem(m_hDlg, id)));
}

void CDeviceSettingsDialog::ComboBoxSelectValue(int id, LPARAM value) {
    const int count = ComboBoxCount(id);
    for (int i = 0; i < count; ++i) {
        if (SendDlgItemMessageW(m_hDlg, id, CB_GETITEMDATA, WPARAM(i), 0) == value) {
            ComboBoxSelect(id, i);
            return;
        }
    }
}

void CDeviceSettingsDialog::ComboBoxSelectFirstIfNone(int id) {
    if (!ComboBoxSomethingSelected(id) && ComboBoxCount(id) > 0) ComboBoxSelect(id, 0);
}

LPARAM CDeviceSettingsDialog::ComboBoxSelectedValue(int id) {
    LRESULT index = SendDlgItemMessageW(m_hDlg, id, CB_GETCURSEL, 0, 0);
    if (index < 0) return 0;
    return LPARAM(SendDlgItemMessageW(m_hDlg, id, CB_GETITEMDATA, WPARAM(index), 0));
}

bool CDeviceSettingsDialog::ComboBoxSomethingSelected(int id) {
    return SendDlgItemMessageW(m_hDlg, id, CB_GETCURSEL, 0, 0) >= 0;
}

int CDeviceSettingsDialog::ComboBoxCount(int id) {
    LRESULT count = SendDlgItemMessageW(m_hDlg, id, CB_GETCOUNT, 0, 0);
    return count > 0 ? int(count) : 0;
}

void CDeviceSettingsDialog::ComboBoxClear(int id) { SendDlgItemMessageW(m_hDlg, id, CB_RESETCONTENT, 0, 0); }

bool CDeviceSettingsDialog::ComboBoxContainsText(int id, const WCHAR* text) {
    const int count = ComboBoxCount(id);
    WCHAR item[kMaxMatchedText];
    for (int i = 0; i < count; ++i) {
        LRESULT length = SendDlgItemMessageW(m_hDlg, id, CB_GETLBTEXTLEN, WPARAM(i), 0);
        if (length < 0 || length >= kMaxMatchedText) continue;
        SendDlgItemMessageW(m_hDlg, id, CB_GETLBTEXT, WPARAM(i), LPARAM(item));
        if (std::u16string_view(item) == std::u16string_view(text)) return true;
    }
    return false;
}
