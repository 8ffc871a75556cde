// The monitor list, the screen views of a run and their texts.
#include <cstring>

#include "ControlTimer.h"
#include "D3DSaver.h"
#include "FrameworkUtil.h"
#include "win32/format.h"

// Lists the display devices, opens the screen views of a run on them and writes the description
// and frame rate texts of each view. ListMonitors comes first and resets the records;
// OpenScreenViews then skips each full screen monitor whose adapterIndex has not been set to a
// present adapter since. Failures are passed on through EnterErrorMode, and m_bErrorMode stops the
// later steps. Once views are open, UpdateFrameStats counts frames and renews their statistics.
void CD3DScreensaver::ListMonitors() {
    m_dwNumMonitors = 0;
    // i counts devices and m_dwNumMonitors the records kept, so the two drift apart: with a
    // mirroring driver as device 1, device 2 becomes record 1.
    for (DWORD i = 0; m_dwNumMonitors < static_cast<DWORD>(kMaxSaverMonitors); ++i) {
        DISPLAY_DEVICEW device = {};
        device.cb = sizeof device;
        if (!EnumDisplayDevicesW(nullptr, i, &device, 0)) break;
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;
        MonitorRecord& mon = m_Monitors[m_dwNumMonitors];
        std::memset(&mon, 0, sizeof mon);
        std::memcpy(mon.adapterDescription, device.DeviceString, sizeof mon.adapterDescription);
        DISPLAY_DEVICEW monitor = {};
        monitor.cb = sizeof monitor;
        if (EnumDisplayDevicesW(device.DeviceName, 0, &monitor, 0))
            std::memcpy(mon.monitorDescription, monitor.DeviceString, sizeof mon.monitorDescription);
        // As an unsigned value this is above any adapter count, so the range checks treat the
        // monitor as having no adapter.
        mon.adapterIndex = static_cast<DWORD>(-1);
        // A device outside the desktop still takes a record, with an empty rectangle and no
        // monitor handle, and so keeps its place in the numbering.
        if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
            DEVMODEW mode = {};
            mode.dmSize = sizeof mode;
            EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode);
            // The primary display has its corner at 0, 0 of the desktop; the others are placed
            // relative to it.
            if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
                mon.screenRect.left = 0;
                mon.screenRect.top = 0;
            } else {
                mon.screenRect.left = mode.dmPosition.x;
                mon.screenRect.top = mode.dmPosition.y;
            }
            mon.screenRect.right = mon.screenRect.left + static_cast<LONG>(mode.dmPelsWidth);
            mon.screenRect.bottom = mon.screenRect.top + static_cast<LONG>(mode.dmPelsHeight);
            mon.monitor = MonitorFromRect(&mon.screenRect, MONITOR_DEFAULTTONULL);
        }
        ++m_dwNumMonitors;
    }
}

// Returns S_OK on every path; a caller learns of a failure from m_bErrorMode.
HRESULT CD3DScreensaver::OpenScreenViews() {
    if (m_SaverMode == SAVER_FULLSCREEN) {
        m_bWindowed = false;
        if (m_bOneScreenOnly) {
            // Blackens all adapters first and then frees the best one, so at most one is left to
            // draw.
            for (DWORD a = 0; a < m_dwNumAdapters; ++a)
                if (m_Adapters[a]) m_Adapters[a]->leaveBlack = 1;
            DWORD best = 0;
            if (PickBestAdapter(&best))
                m_Adapters[best]->leaveBlack = 0;
            else
                EnterErrorMode(D3DAPPERR_NOCOMPATIBLEDEVICES);
        }
        for (DWORD m = 0; m < m_dwNumMonitors && !m_bErrorMode; ++m) {
            DWORD a = m_Monitors[m].adapterIndex;
            if (a >= m_dwNumAdapters || !m_Adapters[a]) continue;
            SaverAdapterRecord* ad = m_Adapters[a];
            // With hardware disabled, no usable software device and the reference device not
            // allowed, nothing can draw here, so the screen stays black.
            if (ad->disableHW && !ad->hasUsableSW && !m_bAllowRef) ad->leaveBlack = 1;
            if (ad->leaveBlack || ad->deviceCount == 0) continue;
            ad->window = m_Monitors[m].window;
            ScreenView* view = &m_ScreenViews[m_dwNumScreenViews];
            std::memset(view, 0, sizeof *view);
            view->adapterIndex = a;
            // The view is counted before it is opened and taken off again on failure, so the count
            // does not keep a view that failed. The error mode then ends the loop.
            ++m_dwNumScreenViews;
            if (FAILED(OpenScreenView(view))) {
                --m_dwNumScreenViews;
                EnterErrorMode(D3DAPPERR_CREATEDEVICEFAILED);
            }
        }
    } else {
        // The other modes use a single view in the client area of m_hWnd, on the best adapter.
        m_bWindowed = true;
        GetClientRect(m_hWnd, &m_rcRenderTotal);
        m_rcRenderCurDevice = m_rcRenderTotal;
        DWORD best = 0;
        if (!PickBestAdapter(&best)) {
            EnterErrorMode(D3DAPPERR_CREATEDEVICEFAILED);
        } else if (!m_bErrorMode) {
            m_Adapters[best]->window = m_hWnd;
            ScreenView* view = &m_ScreenViews[m_dwNumScreenViews];
            std::memset(view, 0, sizeof *view);
            view->adapterIndex = best;
            ++m_dwNumScreenViews;
            if (FAILED(OpenWindowedScreenView(view))) {
                --m_dwNumScreenViews;
                EnterErrorMode(m_SaverMode == SAVER_PREVIEW ? D3DAPPERR_NOPREVIEW : D3DAPPERR_CREATEDEVICEFAILED);
            }
        }
    }

    // Reads the rectangles again, because opening a full screen device can change the display mode
    // and with it the monitor's size and place.
    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        MonitorRecord& mon = m_Monitors[m];
        if (!mon.monitor) continue;
        MONITORINFO info = {};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(mon.monitor, &info)) mon.screenRect = info.rcMonitor;
    }
    // Only windows without a parent are laid over their monitors. SWP_NOACTIVATE keeps the move
    // from changing the activation, which WM_ACTIVATEAPP would treat as input.
    if (m_SaverMode == SAVER_FULLSCREEN && !m_hWndParent) {
        for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
            const MonitorRecord& mon = m_Monitors[m];
            if (!mon.window) continue;
            const RECT& r = mon.screenRect;
            SetWindowPos(mon.window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
        }
    }
    if (m_SaverMode == SAVER_FULLSCREEN) {
        RECT total = {};
        for (DWORD i = 0; i < m_dwNumScreenViews; ++i) {
            DWORD m = m_ScreenViews[i].monitorIndex;
            if (m >= m_dwNumMonitors) continue;
            const RECT& r = m_Monitors[m].screenRect;
            // Starts from the first view's rectangle, as an all-zero start would pull the point 0,
            // 0 into every total. 0,0-1920,1080 and 1920,0-3200,1024 give 0,0-3200,1080.
            if (i == 0) {
                total = r;
            } else {
                if (r.left < total.left) total.left = r.left;
                if (r.top < total.top) total.top = r.top;
                if (r.right > total.right) total.right = r.right;
                if (r.bottom > total.bottom) total.bottom = r.bottom;
            }
        }
        m_rcRenderTotal = total;
    }

    // No device objects are made in error mode. The mouse count still restarts, so that movement
    // during start-up does not count towards the end.
    if (m_bErrorMode) {
        m_dwSaverMouseMoveCount = 0;
        return S_OK;
    }
    // Each flag is set only after its step has succeeded: a view whose restore failed has
    // objectsInitialised alone. The first failure ends the loop, so later views get neither.
    for (DWORD i = 0; i < m_dwNumScreenViews; ++i) {
        SelectScreenView(i);
        if (FAILED(InitDeviceObjects())) {
            EnterErrorMode(D3DAPPERR_INITDEVICEOBJECTSFAILED);
            break;
        }
        m_ScreenViews[i].objectsInitialised = true;
        if (FAILED(RestoreDeviceObjects())) {
            EnterErrorMode(D3DAPPERR_INITDEVICEOBJECTSFAILED);
            break;
        }
        m_ScreenViews[i].objectsRestored = true;
    }
    DescribeScreenView();
    m_dwSaverMouseMoveCount = 0;
    return S_OK;
}

// Builds texts such as "HAL (hw vp): " followed by the adapter's description. A device type other
// than HAL and REF is shown as SW, and the adapter is named only for HAL.
void CD3DScreensaver::DescribeScreenView() {
    for (DWORD i = 0; i < m_dwNumScreenViews; ++i) {
        ScreenView& view = m_ScreenViews[i];
        WCHAR text[256] = {};
        const bool hal = view.deviceType == D3DDEVTYPE_HAL;
        const WCHAR* type = hal ? u"HAL" : view.deviceType == D3DDEVTYPE_REF ? u"REF" : u"SW";
        const DWORD b = view.behavior;
        const WCHAR* vp = u"";
        // The pair with the pure flag is tested first, because the plain hardware test below would
        // match it too.
        if ((b & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (b & D3DCREATE_PUREDEVICE))
            vp = hal ? u" (pure hw vp)" : u" (simulated pure hw vp)";
        else if (b & D3DCREATE_HARDWARE_VERTEXPROCESSING)
            vp = hal ? u" (hw vp)" : u" (simulated hw vp)";
        else if (b & D3DCREATE_MIXED_VERTEXPROCESSING)
            vp = hal ? u" (mixed vp)" : u" (simulated mixed vp)";
        else if (b & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
            vp = u" (sw vp)";
        if (hal && view.adapterIndex < m_dwNumAdapters && m_Adapters[view.adapterIndex]) {
            WCHAR description[512] = {};
            CopyAnsiToWide(description, m_Adapters[view.adapterIndex]->identifier.Description, 512);
            win32::FormatW(text, 256, u"%s%s: %s", type, vp, description);
        } else {
            win32::FormatW(text, 256, u"%s%s", type, vp);
        }
        // Cut to 89 characters before the copy, which takes the size of the field and does not
        // look for a terminator.
        text[89] = 0;
        std::memcpy(view.deviceDescription, text, sizeof view.deviceDescription);
    }
}

// Must be called once per drawn frame, since each call counts as one. The rate is worked out when
// more than a second has passed: 121 frames in 1.01 s give 119.80 fps.
void CD3DScreensaver::UpdateFrameStats() {
    ++m_dwFrames;
    float now = ControlTimer(TC_ABSOLUTE);
    if (now - m_fLastStatsTime <= 1.0f) return;
    m_fFPS = static_cast<float>(m_dwFrames) / (now - m_fLastStatsTime);
    m_fLastStatsTime = now;
    m_dwFrames = 0;
    for (DWORD i = 0; i < m_dwNumScreenViews; ++i) {
        ScreenView& view = m_ScreenViews[i];
        const SaverAdapterRecord* ad = view.adapterIndex < m_dwNumAdapters ? m_Adapters[view.adapterIndex] : nullptr;
        if (!ad) continue;
        // Only X8R8G8B8 is shown as 32 bits; every other desktop format is shown as 16.
        int bits = ad->desktopMode.Format == D3DFMT_X8R8G8B8 ? 32 : 16;
        win32::FormatW(view.frameStats, 40, u"%.02f fps (%dx%dx%d)", m_fFPS, static_cast<int>(ad->desktopMode.Width),
                       static_cast<int>(ad->desktopMode.Height), bits);
        // The depth format is added only when a depth buffer is in use and currentDevice is a
        // valid index.
        if (m_bUseDepthBuffer && ad->currentDevice < ad->deviceCount) {
            const SaverDeviceRecord& dev = ad->devices[ad->currentDevice];
            const WCHAR* depth = u"";
            switch (dev.modes[dev.currentMode].depthStencilFormat) {
                case D3DFMT_D16: depth = u" (D16)"; break;
                case D3DFMT_D15S1: depth = u" (D15S1)"; break;
                case D3DFMT_D24X8: depth = u" (D24X8)"; break;
                case D3DFMT_D24S8: depth = u" (D24S8)"; break;
                case D3DFMT_D24X4S4: depth = u" (D24X4S4)"; break;
                case D3DFMT_D32: depth = u" (D32)"; break;
                default: break;
            }
            // A second buffer is needed because frameStats is itself an input of the format.
            // "59.94 fps (1920x1080x32) (D24S8)" has 32 characters and fits; a longer text is cut
            // to 39.
            WCHAR full[80];
            win32::FormatW(full, 80, u"%s%s", view.frameStats, depth);
            full[39] = 0;
            std::memcpy(view.frameStats, full, sizeof view.frameStats);
        }
    }
}
