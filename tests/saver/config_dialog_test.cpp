// The screensaver's display settings dialog, run as the configure mode runs it, on a scripted adapter with a
// hardware device: the first run shows the automatic mode, OK stores the choice, the next run reads it, and
// Cancel leaves everything as it was.
#include <gtest/gtest.h>

#include <functional>

#include "AquariumApp.h"
#include "d3d9/layer.h"
#include "win32/dialog.h"
#include "win32/msgbox.h"
#include "win32/registry.h"

namespace {

const char16_t kSaverKey[] = u"Software\\Coralline\\NereoDeskUBrineSS_Glide";

DWORD ScreenValue(const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Coralline\\NereoDeskUBrineSS_Glide\\Screen 1", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return 0xDEAD;
    DWORD value = 0xDEAD, size = 4;
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

class SaverConfig : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Coralline\\NereoDeskUBrineSS_Glide\\Screen 1");
        RegDeleteKeyW(HKEY_CURRENT_USER, kSaverKey);
        d3d9::AdapterProfile adapter;
        adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
                         {640, 480, 60, D3DFMT_R5G6B5},
                         {1024, 768, 60, D3DFMT_X8R8G8B8}};
        d3d9::DeviceProfile hal;
        d3d9::DeviceProfile sw;
        sw.type = D3DDEVTYPE_SW;
        adapter.devices = {hal, sw};
        d3d9::SetAdapterProfiles({adapter});
        d3d9::SetBackend(d3d9::Backend::Recording);
    }
    void TearDown() override {
        win32::SetDialogDriver({});
        d3d9::ClearAdapterProfiles();
    }
    // One configure run with the driver acting in the dialog.
    void Configure(std::function<void(HWND)> driver) {
        CAquariumApp app;
        g_pAquariumApp = &app;
        win32::FormatW(app.m_szCommandLine, 512, u"NereoDeskSaver /c");
        ASSERT_EQ(app.CreateSaver(GetModuleHandleW(nullptr)), S_OK);
        ASSERT_FALSE(app.m_bErrorMode) << std::hex << app.m_hrError;
        win32::SetDialogDriver(driver);
        EXPECT_EQ(app.RunSaver(), 0);
        win32::SetDialogDriver({});
    }
};

TEST_F(SaverConfig, OkStoresTheChoiceAndTheNextRunReadsIt) {
    bool checked = false;
    Configure([&](HWND dialog) {
        auto list = win32::GetControlState(dialog, 2011);
        ASSERT_TRUE(list);
        // Automatic first, then the modes in list order, in the hidden label's format.
        ASSERT_EQ(list->items.size(), 4u);
        EXPECT_EQ(list->selection, 0);
        EXPECT_EQ(list->items[1], u"640 by 480, 16 bit color");
        EXPECT_EQ(list->items[2], u"640 by 480, 32 bit color");
        auto check = win32::GetControlState(dialog, 2005);
        ASSERT_TRUE(check);
        EXPECT_TRUE(check->enabled);
        EXPECT_EQ(check->check, static_cast<UINT>(BST_UNCHECKED));
        checked = true;
        ASSERT_TRUE(win32::UserSelect(dialog, 2011, 1));
        ASSERT_TRUE(win32::UserClick(dialog, 2005));
        ASSERT_TRUE(win32::UserClick(dialog, IDOK));
    });
    ASSERT_TRUE(checked);
    EXPECT_EQ(ScreenValue(u"Width"), 640u);
    EXPECT_EQ(ScreenValue(u"Height"), 480u);
    EXPECT_EQ(ScreenValue(u"Format"), static_cast<DWORD>(D3DFMT_R5G6B5));
    EXPECT_EQ(ScreenValue(u"Disable Hardware"), 1u);
    EXPECT_EQ(ScreenValue(u"Leave Black"), 0u);

    bool seen = false;
    Configure([&](HWND dialog) {
        auto list = win32::GetControlState(dialog, 2011);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->selection, 1);
        EXPECT_EQ(win32::GetControlState(dialog, 2005)->check, static_cast<UINT>(BST_CHECKED));
        seen = true;
        // Cancel after changes stores nothing.
        ASSERT_TRUE(win32::UserSelect(dialog, 2011, 0));
        ASSERT_TRUE(win32::UserClick(dialog, 2005));
        ASSERT_TRUE(win32::UserClick(dialog, IDCANCEL));
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(ScreenValue(u"Width"), 640u);
    EXPECT_EQ(ScreenValue(u"Disable Hardware"), 1u);
}

}  // namespace
