// SaveScreenshot: the front buffer to a photo and its thumbnail in the current user's photo folder.
#include <algorithm>
#include <cstdio>

#include "AquariumApp.h"
#include "Journal.h"
#include "PhotoFiles.h"
#include "d3dx9/surface_save.h"
#include "win32/files.h"
#include "win32/format.h"
#include "win32/monitor.h"

namespace {

constexpr int32_t kFirstPhotoNumber = 1;
// The limit is exclusive, so the last number is 9999 and the names keep four digits.
constexpr int32_t kPhotoNumberLimit = 10000;

// The capture size and, in a window, the crop: the client area on the monitor that shows it.
void CaptureArea(CAquariumApp& app, UINT* width, UINT* height, RECT* crop, bool* cropped) {
    *cropped = false;
    // In full screen the front buffer has the size of the back buffer, and no crop is needed.
    if (!app.m_bWindowed) {
        *width = app.m_d3dsdBackBuffer.Width;
        *height = app.m_d3dsdBackBuffer.Height;
        return;
    }
    // For a windowed device GetFrontBufferData delivers the whole screen of the adapter, not the
    // window. The surface must therefore have the size of the display mode, and the crop picks out
    // the window afterwards.
    D3DDEVICE_CREATION_PARAMETERS creation = {};
    app.m_pd3dDevice->GetCreationParameters(&creation);
    D3DDISPLAYMODE mode = {};
    app.m_pD3D->GetAdapterDisplayMode(creation.AdapterOrdinal, &mode);
    *width = mode.Width;
    *height = mode.Height;
    // Window positions count from the desktop origin, the capture from the monitor's corner. With
    // a monitor starting at 1920, a client edge at 2000 becomes column 80. If the query fails the
    // origin stays at 0, 0.
    POINT origin = {0, 0};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(app.m_pD3D->GetAdapterMonitor(creation.AdapterOrdinal), &monitor))
        origin = POINT{monitor.rcMonitor.left, monitor.rcMonitor.top};

    RECT r = {};
    GetWindowRect(app.m_hWnd, &r);
    // The window rectangle includes the frame, so the system's border sizes are taken off each
    // side and the caption height off the top as well.
    const int border = GetSystemMetrics(SM_CXSIZEFRAME);
    const int borderHeight = GetSystemMetrics(SM_CYSIZEFRAME);
    r.left += border;
    r.right -= border;
    r.bottom -= borderHeight;
    r.top += borderHeight + GetSystemMetrics(SM_CYCAPTION);
    // Only the part of the window on its monitor is captured.
    crop->left = std::max<LONG>(r.left - origin.x, 0);
    crop->top = std::max<LONG>(r.top - origin.y, 0);
    crop->right = std::min<LONG>(r.right - origin.x, LONG(mode.Width));
    crop->bottom = std::min<LONG>(r.bottom - origin.y, LONG(mode.Height));
    *cropped = true;
}

}  // namespace

// The file is closed whatever ReadCapture returns. After false the capture may be partly filled
// and must not be used.
bool ReadCaptureFile(const WCHAR* fileName, CaptureImage* capture) {
    FILE* file = _wfopen(fileName, u"rb");
    if (!file) return false;
    const bool ok = ReadCapture(file, capture);
    std::fclose(file);
    return ok;
}

// Works in steps through a temporary 32-bit file, from which the photo and the thumbnail are
// built. Only S_OK means that both were written; 1 stands for failures that have no HRESULT of
// their own.
HRESULT CAquariumApp::SaveScreenshot() {
    g_Journal.Write(JL_TRACE, u"SaveScreenshot");
    // Photos go to the user's photo folder or nowhere, never into another folder.
    if (!ChangeToPhotoUserDirectory() || !m_pCurrentUser || !m_pd3dDevice) return 1;

    // A counter that a damaged profile left outside the numbers of the files starts again at 1.
    int32_t& counter = m_pCurrentUser->photoCounter;
    if (counter < kFirstPhotoNumber || counter >= kPhotoNumberLimit) counter = kFirstPhotoNumber;
    WCHAR tempName[32], photoName[32], thumbName[32];
    win32::FormatW(tempName, 32, u"temp_%04d.bmp", counter);
    win32::FormatW(photoName, 32, u"screenshot_%04d.bmp", counter);
    win32::FormatW(thumbName, 32, u"thumb_%04d.bmp", counter);
    g_Journal.Writef(JL_TRACE, u"Saving Screenshot: %s", tempName);

    UINT width = 0, height = 0;
    RECT crop = {};
    bool cropped = false;
    CaptureArea(*this, &width, &height, &crop, &cropped);

    IDirect3DSurface9* surface = nullptr;
    // GetFrontBufferData accepts only an A8R8G8B8 surface in system or scratch memory.
    HRESULT hr = m_pd3dDevice->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &surface,
                                                           nullptr);
    if (FAILED(hr)) {
        g_Journal.Write(JL_ERROR, u"CreateOffscreenPlainSurface failed");
        return hr;
    }
    hr = m_pd3dDevice->GetFrontBufferData(0, surface);
    if (FAILED(hr)) {
        g_Journal.Write(JL_ERROR, u"GetFrontBufferData failed");
        surface->Release();
        return hr;
    }
    hr = D3DXSaveSurfaceToFileW(tempName, D3DXIFF_BMP, surface, nullptr, cropped ? &crop : nullptr);
    // Released before the result is tested, so that the success and failure paths both give it
    // back.
    surface->Release();
    if (FAILED(hr)) {
        g_Journal.Write(JL_ERROR, u"D3DXSaveSurfaceToFile failed - for screenshot");
        DeleteFileW(tempName);
        return hr;
    }

    CaptureImage capture;
    if (!ReadCaptureFile(tempName, &capture)) {
        g_Journal.Write(JL_ERROR, u"_tfopen failed - for screenshot");
        DeleteFileW(tempName);
        return 1;
    }
    const std::vector<uint8_t> photo = BuildPhotoFile(capture);
    if (!win32::SaveFileAtomically(photoName, photo.data(), photo.size())) {
        DeleteFileW(tempName);
        g_Journal.Write(JL_ERROR, u"_tfopen failed - for 24 bit");
        return 1;
    }
    // If the thumbnail fails, the photo stays on disk but the counter does not move, so the next
    // screenshot takes the same number.
    const std::vector<uint8_t> thumbnail = BuildThumbnailFile(capture);
    if (!win32::SaveFileAtomically(thumbName, thumbnail.data(), thumbnail.size())) {
        DeleteFileW(tempName);
        g_Journal.Write(JL_ERROR, u"_tfopen failed - for thumbnail");
        return 1;
    }
    DeleteFileW(tempName);

    // After 9999 the counter returns to 1 and earlier names come up again.
    counter = counter + 1 >= kPhotoNumberLimit ? kFirstPhotoNumber : counter + 1;
    // Stores the new counter with the user. It must follow the file work above, since
    // SaveCurrentUser moves to other folders and the names used here are relative.
    SaveCurrentUser(false);
    return S_OK;
}
