// The application object without a window: the size limit while dragging, the window geometry and the
// program folder in the registry, the device test of the enumeration, the texture divisors and the device
// report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "AquariumApp.h"
#include "JournalCapture.h"
#include "d3d9/layer.h"

namespace {

void SetDword(HKEY root, const WCHAR* name, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, kProgramRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

bool GetDword(HKEY root, const WCHAR* name, DWORD& value) {
    HKEY key;
    if (RegOpenKeyExW(root, kProgramRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = sizeof value;
    LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_DWORD;
}

std::u16string GetString(HKEY root, const WCHAR* name) {
    HKEY key;
    if (RegOpenKeyExW(root, kProgramRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
    WCHAR text[MAX_PATH] = {};
    DWORD type = 0, size = sizeof text;
    LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? std::u16string(text) : u"<no value>";
}

void SetString(HKEY root, const WCHAR* name, const WCHAR* text) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, kProgramRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

class AppRegistryTest : public ::testing::Test {
protected:
    // A registry of its own, so that tests running side by side do not meet.
    void SetUp() override { setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1); }
    TempDir registry, appData;
    JournalCapture journal{appData};
};

}  // namespace

TEST(LimitWindowSize, KeepsTheDraggedRectangleAtLeast800By600OnEveryEdge) {
    struct Case {
        WPARAM edge;
        RECT in, out;
    } cases[] = {
        {WMSZ_LEFT, {100, 100, 500, 700}, {-300, 100, 500, 700}},
        {WMSZ_RIGHT, {100, 100, 500, 700}, {100, 100, 900, 700}},
        {WMSZ_TOP, {100, 100, 900, 400}, {100, -200, 900, 400}},
        {WMSZ_BOTTOM, {100, 100, 900, 400}, {100, 100, 900, 700}},
        {WMSZ_TOPLEFT, {0, 0, 300, 200}, {-500, -400, 300, 200}},
        {WMSZ_TOPRIGHT, {0, 0, 300, 200}, {0, -400, 800, 200}},
        {WMSZ_BOTTOMLEFT, {0, 0, 300, 200}, {-500, 0, 300, 600}},
        {WMSZ_BOTTOMRIGHT, {0, 0, 300, 200}, {0, 0, 800, 600}},
        // The pure edges change only their own dimension.
        {WMSZ_TOP, {0, 0, 300, 200}, {0, -400, 300, 200}},
        {WMSZ_LEFT, {0, 0, 300, 200}, {-500, 0, 300, 200}},
        // Larger rectangles are never pinned, on any edge.
        {WMSZ_TOP, {0, 0, 1000, 700}, {0, 0, 1000, 700}},
        {WMSZ_TOPLEFT, {10, 20, 1010, 720}, {10, 20, 1010, 720}},
        {WMSZ_BOTTOMLEFT, {10, 20, 1010, 720}, {10, 20, 1010, 720}},
        {WMSZ_RIGHT, {0, 0, 1000, 700}, {0, 0, 1000, 700}},
        {WMSZ_BOTTOMRIGHT, {0, 0, 800, 600}, {0, 0, 800, 600}},
        // Wide but low, high but narrow: only the small dimension grows.
        {WMSZ_BOTTOMRIGHT, {0, 0, 1200, 300}, {0, 0, 1200, 600}},
        {WMSZ_TOPLEFT, {0, 0, 500, 900}, {-300, 0, 500, 900}},
        // Other codes change nothing.
        {0, {0, 0, 300, 200}, {0, 0, 300, 200}},
        {9, {0, 0, 300, 200}, {0, 0, 300, 200}},
    };
    CAquariumApp app;
    for (const Case& c : cases) {
        RECT r = c.in;
        app.m_bResizing = false;
        EXPECT_EQ(app.LimitWindowSize(c.edge, &r), S_OK);
        EXPECT_TRUE(app.m_bResizing);
        EXPECT_EQ(r.left, c.out.left) << "edge " << c.edge << " case " << (&c - cases);
        EXPECT_EQ(r.top, c.out.top) << "edge " << c.edge << " case " << (&c - cases);
        EXPECT_EQ(r.right, c.out.right) << "edge " << c.edge << " case " << (&c - cases);
        EXPECT_EQ(r.bottom, c.out.bottom) << "edge " << c.edge << " case " << (&c - cases);
    }
}

TEST(WindowGeometry, DamagedValuesHealToTheDesktop) {
    const RECT desktop = {0, 0, 1920, 1080};
    struct Case {
        DWORD width, height;
        int32_t x, y;
        DWORD outWidth, outHeight;
        int32_t outX, outY;
    } cases[] = {
        {700, 500, 40, 60, 700, 500, 40, 60},                  // as stored
        {640, 400, -20, -7, 640, 400, -20, -7},                // small sizes and a little off the left and top
        {0x7FFFFFFF, 0x7FFFFFFF, 50, 50, 1920, 1080, 50, 50},  // larger than the desktop
        {0, 600, 50, 50, 800, 600, 50, 50},                    // no width: the default size
        {800, 0, 50, 50, 800, 600, 50, 50},
        {800, 600, 0x7FFFFFF0, -0x7FFFFFF0, 800, 600, 1820, -500},  // far off the desktop
    };
    for (const Case& c : cases) {
        DWORD w = c.width, h = c.height;
        int32_t x = c.x, y = c.y;
        CAquariumApp::HealWindowGeometry(desktop, &w, &h, &x, &y);
        EXPECT_EQ(w, c.outWidth) << (&c - cases);
        EXPECT_EQ(h, c.outHeight) << (&c - cases);
        EXPECT_EQ(x, c.outX) << (&c - cases);
        EXPECT_EQ(y, c.outY) << (&c - cases);
    }
    // Without a display only the size is bounded.
    DWORD w = 0x7FFFFFFF, h = 700;
    int32_t x = 99999, y = -99999;
    CAquariumApp::HealWindowGeometry(RECT{0, 0, 0, 0}, &w, &h, &x, &y);
    EXPECT_EQ(w, 16384u);
    EXPECT_EQ(x, 99999);
}

TEST_F(AppRegistryTest, DefaultsWithoutRegistryValues) {
    CAquariumApp app;
    EXPECT_EQ(app.m_dwCreationWidth, 800u);
    EXPECT_EQ(app.m_dwCreationHeight, 600u);
    EXPECT_EQ(app.m_nWindowPosX, 50);
    EXPECT_EQ(app.m_nWindowPosY, 50);
    EXPECT_TRUE(app.m_bShowCursorWhenFullscreen);
    EXPECT_FALSE(app.m_bStartFullscreen);
    EXPECT_TRUE(app.m_d3dEnumeration.AppUsesDepthBuffer);
    EXPECT_EQ(app.m_szExePath[0], 0);
    // No language library beside the tests: the framework's title stays.
    EXPECT_EQ(std::u16string(app.m_strWindowTitle), u"D3D9 Application");
    for (int32_t id : app.m_nDialogBitmapIds) EXPECT_EQ(id, -1);
    EXPECT_EQ(app.m_nViewMode, 1);
    std::vector<std::string> texts = journal.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "ReadSettings");
    EXPECT_EQ(texts[1], "Read Registry EXE Location: ");
}

TEST_F(AppRegistryTest, GeometryRoundTripKeepsSmallSizesNegativePositionsAndTheExcess) {
    SetDword(HKEY_CURRENT_USER, u"Width", 640);
    SetDword(HKEY_CURRENT_USER, u"Height", 400);
    SetDword(HKEY_CURRENT_USER, u"PosX", static_cast<DWORD>(-20));
    SetDword(HKEY_CURRENT_USER, u"PosY", static_cast<DWORD>(-7));
    SetString(HKEY_LOCAL_MACHINE, u"Location", u"/opt/aquarium");

    CAquariumApp app;
    // No minimum applies at creation.
    EXPECT_EQ(app.m_dwCreationWidth, 640u);
    EXPECT_EQ(app.m_dwCreationHeight, 400u);
    EXPECT_EQ(app.m_nWindowPosX, -20);
    EXPECT_EQ(app.m_nWindowPosY, -7);
    // The folder read from the registry survives the rest of the construction.
    EXPECT_EQ(std::u16string(app.m_szExePath), u"/opt/aquarium");
    EXPECT_TRUE(journal.Contains("[I]: Read Registry EXE Location: /opt/aquarium\r\n"));

    // The window got a client area one menu bar taller than requested, and has been moved.
    app.m_nWidthExcess = 0;
    app.m_nHeightExcess = 19;
    app.m_rcWindowClient = {0, 0, 640, 419};
    app.m_rcWindowBounds = {-30, -12, 650, 457};
    lstrcpyW(app.m_szExePath, u"/srv/nereo");
    app.WriteSettings();

    DWORD width = 0, height = 0, x = 0, y = 0;
    ASSERT_TRUE(GetDword(HKEY_CURRENT_USER, u"Width", width));
    ASSERT_TRUE(GetDword(HKEY_CURRENT_USER, u"Height", height));
    ASSERT_TRUE(GetDword(HKEY_CURRENT_USER, u"PosX", x));
    ASSERT_TRUE(GetDword(HKEY_CURRENT_USER, u"PosY", y));
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 400u);
    EXPECT_EQ(static_cast<int32_t>(x), -30);
    EXPECT_EQ(static_cast<int32_t>(y), -12);
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, u"Location"), u"/srv/nereo");
    EXPECT_TRUE(journal.Contains("[T]: WriteSettings\r\n"));
    EXPECT_TRUE(journal.Contains("[I]: Saved Registry EXE Location: /srv/nereo\r\n"));

    CAquariumApp next;
    EXPECT_EQ(next.m_dwCreationWidth, 640u);
    EXPECT_EQ(next.m_dwCreationHeight, 400u);
    EXPECT_EQ(next.m_nWindowPosX, -30);
    EXPECT_EQ(next.m_nWindowPosY, -12);
}

TEST_F(AppRegistryTest, ValuesOfAnotherKindKeepTheDefaults) {
    SetString(HKEY_CURRENT_USER, u"Width", u"1024");
    SetDword(HKEY_LOCAL_MACHINE, u"Location", 5);
    CAquariumApp app;
    EXPECT_EQ(app.m_dwCreationWidth, 800u);
    EXPECT_EQ(app.m_szExePath[0], 0);
}

TEST(CheckDeviceCaps, ShadersAndClipPlanesOnlyForHardwareProcessingAndBlendingAlways) {
    d3d9::AdapterProfile adapter;
    d3d9::DeviceProfile device;
    device.backBufferFormats = {D3DFMT_X8R8G8B8};
    adapter.devices = {device};
    std::vector<d3d9::AdapterProfile> adapters = {adapter};
    IDirect3D9* d3d = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
    ASSERT_NE(d3d, nullptr);
    CAquariumApp app;
    app.m_pD3D = d3d;

    struct Case {
        DWORD behavior;
        DWORD shaderVersion;
        DWORD clipPlanes;
        D3DFORMAT backBuffer;
        HRESULT expected;
    } cases[] = {
        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, 0, 0, D3DFMT_X8R8G8B8, S_OK},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DVS_VERSION(1, 1), 6, D3DFMT_X8R8G8B8, S_OK},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, D3DVS_VERSION(1, 0), 4, D3DFMT_X8R8G8B8, S_OK},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, 0, 6, D3DFMT_X8R8G8B8, E_FAIL},
        {D3DCREATE_MIXED_VERTEXPROCESSING, D3DVS_VERSION(1, 1), 3, D3DFMT_X8R8G8B8, E_FAIL},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DVS_VERSION(1, 1), 3, D3DFMT_X8R8G8B8, E_FAIL},
        // A back buffer without render-target blending fails every kind of processing.
        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, 0, 0, D3DFMT_R5G6B5, E_FAIL},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DVS_VERSION(1, 1), 6, D3DFMT_R5G6B5, E_FAIL},
    };
    for (const Case& c : cases) {
        D3DCAPS9 caps = {};
        ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
        caps.VertexShaderVersion = c.shaderVersion;
        caps.MaxUserClipPlanes = c.clipPlanes;
        EXPECT_EQ(app.CheckDeviceCaps(&caps, c.behavior, D3DFMT_X8R8G8B8, c.backBuffer), c.expected)
            << "case " << (&c - cases);
    }
    app.m_pD3D = nullptr;
    d3d->Release();
}

TEST(TextureDivisors, ByQualityWithOutOfRangeAsLowest) {
    struct Case {
        int32_t quality;
        int32_t fish, image, model;
    } cases[] = {{0, 2, 4, 4}, {1, 1, 2, 2}, {2, 1, 1, 1}, {-1, 1, 1, 1}, {3, 1, 1, 1}, {1000, 1, 1, 1}};
    for (const Case& c : cases) {
        int32_t d[3] = {};
        CAquariumApp::TextureDivisorsFor(c.quality, d);
        EXPECT_EQ(d[0], c.fish) << c.quality;
        EXPECT_EQ(d[1], c.image) << c.quality;
        EXPECT_EQ(d[2], c.model) << c.quality;
    }
}

TEST_F(AppRegistryTest, DeviceReportNamesTheDeviceAndEveryCapabilityField) {
    d3d9::AdapterProfile adapter;
    d3d9::DeviceProfile ref;
    ref.type = D3DDEVTYPE_REF;
    adapter.devices = {ref};
    std::vector<d3d9::AdapterProfile> adapters = {adapter};
    IDirect3D9* d3d = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), S_OK);
    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);

    CAquariumApp app;
    DeviceRecord record;
    record.devType = D3DDEVTYPE_REF;
    app.m_ChosenDeviceSettings.windowed = TRUE;
    app.m_ChosenDeviceSettings.windowedDevice = &record;
    app.m_ChosenDeviceSettings.windowedVertexProcessingType = HARDWARE_VP;
    app.m_pd3dDevice = device;
    size_t before = journal.Texts().size();
    app.LogDeviceInformation();
    std::vector<std::string> texts = journal.Texts();
    texts.erase(texts.begin(), texts.begin() + static_cast<long>(before));

    ASSERT_EQ(texts.size(), 4u + 51u + 1u);
    EXPECT_EQ(texts[0], "DEVICE INFORMATION //////////////////////////////");
    EXPECT_EQ(texts[1], "REF");
    EXPECT_EQ(texts[2], " (simulated hw vp)");
    EXPECT_EQ(texts[3], "-----------DEVICE CAPS------------");
    char expected[128];
    snprintf(expected, sizeof expected, "Caps                     : %x", caps.Caps);
    EXPECT_EQ(texts[4], expected);
    snprintf(expected, sizeof expected, "MaxTextureWidth          : %d", static_cast<int>(caps.MaxTextureWidth));
    EXPECT_EQ(texts[4 + 20], expected);
    snprintf(expected, sizeof expected, "MaxVertexW               : %f", caps.MaxVertexW);
    EXPECT_EQ(texts[4 + 26], expected);
    snprintf(expected, sizeof expected, "VertexShaderVersion      : %x", caps.VertexShaderVersion);
    EXPECT_EQ(texts[4 + 47], expected);
    snprintf(expected, sizeof expected, "PixelShader1xMaxValue    : %f", caps.PixelShader1xMaxValue);
    EXPECT_EQ(texts[4 + 50], expected);
    EXPECT_EQ(texts.back(), std::string(50, '/'));
    for (const std::string& t : texts) EXPECT_EQ(t.find("DeviceType"), std::string::npos);
    // The capability record of the framework was read from the device.
    EXPECT_EQ(app.m_d3dCaps.MaxTextureWidth, caps.MaxTextureWidth);

    // Each vertex processing kind, on a hardware device.
    record.devType = D3DDEVTYPE_HAL;
    const std::pair<VertexProcessingType, const char*> kinds[] = {{PURE_HARDWARE_VP, " (pure hw vp)"},
                                                                  {HARDWARE_VP, " (hw vp)"},
                                                                  {MIXED_VP, " (mixed vp)"},
                                                                  {SOFTWARE_VP, " (sw vp)"}};
    for (const auto& [kind, text] : kinds) {
        app.m_ChosenDeviceSettings.windowedVertexProcessingType = kind;
        before = journal.Texts().size();
        app.LogDeviceInformation();
        texts = journal.Texts();
        EXPECT_EQ(texts[before + 1], "HAL");
        EXPECT_EQ(texts[before + 2], text);
    }
    app.m_pd3dDevice = nullptr;
    device->Release();
    d3d->Release();
}
