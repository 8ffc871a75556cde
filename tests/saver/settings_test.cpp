/*
 * Runs the saver's monitor settings against a real registry key under HKEY_CURRENT_USER and checks
 * what is stored and what is taken back. The fixture builds a saver with two monitors and two
 * adapters of known identifiers. Tests either let WriteMonitorSettings fill the key, or plant
 * values with SetDword and SetBinary, then call ReadMonitorSettings and look at the adapter
 * records. Screen 1 and Screen 2 are the subkeys in which the values of the first and second
 * monitor are kept. The key tree is deleted before and after a test, so nothing stored carries
 * over.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SaverFixture.h"
#include "win32/registry.h"

namespace {

#include "win32/utf.h"

// The saver's key, one per test, since the tests run side by side in one registry.
std::u16string SaverKey() {
    // current_test_info() is null outside a running test, so this may be called only between SetUp
    // and the end of TearDown.
    return u"Software\\Coralline\\NereoDeskUBrineSS_Glide_" +
           win32::Utf8ToUtf16(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

class SaverSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // An earlier run that stopped midway may have left values under the same test name.
        DeleteTree();
        GiveMonitors(saver, 2);
        UseAdapters(saver, {Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_HAL)}),
                            Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_SW)})});
        ASSERT_EQ(saver.BuildAdapterList(), S_OK);
        for (DWORD a = 0; a < 2; ++a) {
            GUID& id = saver.m_Adapters[a]->identifier.DeviceIdentifier;
            // The two ids differ in the first field (0x11111111 and 0x11111112) and in the last
            // byte (8 and 9), so a stored id can match one adapter at most.
            id = {0x11111111u + a, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(8 + a)}};
        }
    }
    void TearDown() override {
        // The adapter list goes first, while the Direct3D object it was built from still exists.
        saver.FreeAdapterList();
        saver.m_pD3D->Release();
        saver.m_pD3D = nullptr;
        DeleteTree();
    }
    static void DeleteTree() {
        // RegDeleteKeyW refuses a key that still has subkeys, so the screens go before their
        // parent. Results are ignored because a test need not have created them.
        RegDeleteKeyW(HKEY_CURRENT_USER, (SaverKey() + u"\\Screen 1").c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, (SaverKey() + u"\\Screen 2").c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, SaverKey().c_str());
    }
    // Creates the key if it is absent and opens it otherwise; the caller closes the handle.
    static HKEY Key(REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SaverKey().c_str(), 0, nullptr, 0, access, nullptr, &key,
                                  &disposition),
                  ERROR_SUCCESS);
        return key;
    }
    // True only for a value stored as a four-byte REG_DWORD. A missing subkey leaves out
    // untouched.
    static bool Dword(HKEY key, const char16_t* sub, const char16_t* name, DWORD* out) {
        HKEY s = nullptr;
        if (RegOpenKeyExW(key, sub, 0, KEY_READ, &s) != ERROR_SUCCESS) return false;
        DWORD size = sizeof *out;
        DWORD type = 0;
        LONG r = RegQueryValueExW(s, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &size);
        RegCloseKey(s);
        return r == ERROR_SUCCESS && type == REG_DWORD && size == 4;
    }
    static void SetDword(HKEY key, const char16_t* sub, const char16_t* name, DWORD value) {
        HKEY s = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(key, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &s, &disposition), ERROR_SUCCESS);
        RegSetValueExW(s, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
        RegCloseKey(s);
    }
    // Takes any size, so that a test can store an identifier of the wrong length.
    static void SetBinary(HKEY key, const char16_t* sub, const void* data, DWORD size) {
        HKEY s = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(key, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &s, &disposition), ERROR_SUCCESS);
        RegSetValueExW(s, u"Adapter ID", 0, REG_BINARY, static_cast<const BYTE*>(data), size);
        RegCloseKey(s);
    }
    TestSaver saver;
};

TEST_F(SaverSettings, WrittenValuesReadBackIntoAFreshSaver) {
    saver.m_bAllScreensSame = 1;
    SaverAdapterRecord& a = *saver.m_Adapters[0];
    a.userWidth = 640;
    a.userHeight = 480;
    a.userFormat = D3DFMT_R5G6B5;
    a.disableHW = 1;
    saver.m_Adapters[1]->leaveBlack = 1;
    HKEY key = Key();
    saver.WriteMonitorSettings(key);

    DWORD v = 99;
    ASSERT_TRUE(Dword(key, u"Screen 1", u"Width", &v));
    EXPECT_EQ(v, 640u);
    ASSERT_TRUE(Dword(key, u"Screen 1", u"Format", &v));
    EXPECT_EQ(v, static_cast<DWORD>(D3DFMT_R5G6B5));
    ASSERT_TRUE(Dword(key, u"Screen 2", u"Leave Black", &v));
    EXPECT_EQ(v, 1u);
    // Nobody set a width for the second adapter, yet the value must exist: defaults are written
    // out as 0, not left out.
    ASSERT_TRUE(Dword(key, u"Screen 2", u"Width", &v));
    EXPECT_EQ(v, 0u);

    TestSaver fresh;
    GiveMonitors(fresh, 2);
    UseAdapters(fresh, {Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_HAL)}),
                        Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_SW)})});
    ASSERT_EQ(fresh.BuildAdapterList(), S_OK);
    // Without equal identifiers the read would treat the stored values as those of another card
    // and drop all but Leave Black.
    for (DWORD i = 0; i < 2; ++i)
        fresh.m_Adapters[i]->identifier.DeviceIdentifier = saver.m_Adapters[i]->identifier.DeviceIdentifier;
    fresh.ReadMonitorSettings(key);
    EXPECT_EQ(fresh.m_bAllScreensSame, 1u);
    EXPECT_EQ(fresh.m_Adapters[0]->userWidth, 640u);
    EXPECT_EQ(fresh.m_Adapters[0]->userHeight, 480u);
    EXPECT_EQ(fresh.m_Adapters[0]->userFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(fresh.m_Adapters[0]->disableHW, 1u);
    EXPECT_EQ(fresh.m_Adapters[1]->leaveBlack, 1u);
    RegCloseKey(key);
    // TearDown looks after the fixture's saver only, so this local one is taken down by hand in
    // the same order.
    fresh.FreeAdapterList();
    fresh.m_pD3D->Release();
    fresh.m_pD3D = nullptr;
}

TEST_F(SaverSettings, MissingKeyLeavesTheDefaults) {
    // Key() has just created the key, so the read meets an existing key without values or screen
    // subkeys.
    HKEY key = Key();
    saver.ReadMonitorSettings(key);
    RegCloseKey(key);
    for (DWORD i = 0; i < 2; ++i) {
        EXPECT_EQ(saver.m_Adapters[i]->userWidth, 0u);
        EXPECT_EQ(saver.m_Adapters[i]->disableHW, 0u);
        EXPECT_EQ(saver.m_Adapters[i]->leaveBlack, 0u);
    }
    EXPECT_EQ(saver.m_bAllScreensSame, 0u);
}

TEST_F(SaverSettings, ValuesOfAnotherCardAreIgnoredButLeaveBlack) {
    HKEY key = Key();
    SetDword(key, u"Screen 1", u"Width", 800);
    SetDword(key, u"Screen 1", u"Height", 600);
    SetDword(key, u"Screen 1", u"Disable Hardware", 1);
    SetDword(key, u"Screen 1", u"Leave Black", 1);
    GUID other = {0xdeadbeef, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    SetBinary(key, u"Screen 1", &other, sizeof other);
    // An id that does not fit its buffer matches no card.
    uint8_t tooLong[20] = {};
    // The first 16 bytes are the second adapter's own id, so only the length of 20 can make the
    // match fail.
    std::memcpy(tooLong, &saver.m_Adapters[1]->identifier.DeviceIdentifier, 16);
    SetDword(key, u"Screen 2", u"Width", 640);
    SetBinary(key, u"Screen 2", tooLong, sizeof tooLong);
    saver.ReadMonitorSettings(key);
    EXPECT_EQ(saver.m_Adapters[0]->userWidth, 0u);
    EXPECT_EQ(saver.m_Adapters[0]->disableHW, 0u);
    // Leave Black is taken although the id is another card's, while the width of 800 stored beside
    // it is not.
    EXPECT_EQ(saver.m_Adapters[0]->leaveBlack, 1u);
    EXPECT_EQ(saver.m_Adapters[1]->userWidth, 0u);

    // The same card's id, and no id at all, both take the values.
    SetBinary(key, u"Screen 1", &saver.m_Adapters[0]->identifier.DeviceIdentifier, 16);
    // Deleting the subkey also removes its Adapter ID, which leaves the width written next with no
    // id at all.
    RegDeleteKeyW(key, u"Screen 2");
    SetDword(key, u"Screen 2", u"Width", 640);
    saver.ReadMonitorSettings(key);
    // The 800 is still the value stored at the start; only the id beside it has changed.
    EXPECT_EQ(saver.m_Adapters[0]->userWidth, 800u);
    EXPECT_EQ(saver.m_Adapters[0]->disableHW, 1u);
    EXPECT_EQ(saver.m_Adapters[1]->userWidth, 640u);
    RegCloseKey(key);
}

TEST_F(SaverSettings, ShortValuesAreNotTaken) {
    HKEY key = Key();
    HKEY s = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(key, u"Screen 1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &s, &disposition),
              ERROR_SUCCESS);
    // Two bytes copied over the low half of the 7 set below would give 0x0101 = 257, so even a
    // partial read shows up. The value differs from a DWORD in type as well as size.
    const uint16_t two = 0x0101;
    RegSetValueExW(s, u"Width", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&two), 2);
    RegCloseKey(s);
    saver.m_Adapters[0]->userWidth = 7;
    saver.ReadMonitorSettings(key);
    EXPECT_EQ(saver.m_Adapters[0]->userWidth, 7u);
    RegCloseKey(key);
}

TEST_F(SaverSettings, MonitorWithoutAnAdapterHasNoSubkey) {
    // As a DWORD this is 0xFFFFFFFF, which is no index into the adapter list.
    saver.m_Monitors[1].adapterIndex = static_cast<DWORD>(-1);
    HKEY key = Key();
    saver.WriteMonitorSettings(key);
    HKEY s = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, u"Screen 1", 0, KEY_READ, &s), ERROR_SUCCESS);
    RegCloseKey(s);
    EXPECT_NE(RegOpenKeyExW(key, u"Screen 2", 0, KEY_READ, &s), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace
