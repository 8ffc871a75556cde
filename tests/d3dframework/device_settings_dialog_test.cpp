// The device settings dialog run headless from its resource template over scripted adapters: the
// opening state, the cascade of refills, disabled choices, conflict filtering, OK and Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DeviceEnumeration.h"
#include "DeviceSettingsDialog.h"
#include "DeviceSettingsDialogIds.h"
#include "d3d9/layer.h"
#include "win32/user.h"

namespace {

using d3d9::AdapterProfile;
using d3d9::DeviceProfile;
using Step = std::function<void(HWND)>;
using Texts = std::vector<std::u16string>;

constexpr D3DDISPLAYMODE kDesktop = {1024, 768, 60, D3DFMT_X8R8G8B8};

DeviceProfile Hal() {
    DeviceProfile d;
    d.type = D3DDEVTYPE_HAL;
    d.multiSampleTypes = {{D3DMULTISAMPLE_NONE, 1}, {D3DMULTISAMPLE_2_SAMPLES, 2}, {D3DMULTISAMPLE_4_SAMPLES, 1}};
    d.multiSampleConflicts = {{D3DFMT_D16, D3DMULTISAMPLE_4_SAMPLES}};
    return d;
}

DeviceProfile WindowedOnlyRef() {
    DeviceProfile d;
    d.type = D3DDEVTYPE_REF;
    d.fullScreen = false;
    return d;
}

DeviceProfile FullScreenOnlyHal() {
    DeviceProfile d;
    d.type = D3DDEVTYPE_HAL;
    d.windowed = false;
    return d;
}

// "Primary card": HAL (both uses) and a windowed-only REF device, modes in two formats, one of them at
// the default refresh rate. "Second card": a HAL device for full screen only.
std::vector<AdapterProfile> StandardAdapters(D3DDISPLAYMODE desktop = kDesktop) {
    AdapterProfile primary;
    primary.description = "Primary card";
    primary.desktop = desktop;
    primary.modes = {desktop,
                     {1024, 768, 75, D3DFMT_X8R8G8B8},
                     {800, 600, 0, D3DFMT_X8R8G8B8},
                     {800, 600, 60, D3DFMT_R5G6B5},
                     {640, 480, 60, D3DFMT_R5G6B5}};
    primary.devices = {Hal(), WindowedOnlyRef()};
    AdapterProfile second;
    second.description = "Second card";
    second.desktop = kDesktop;
    second.modes = {kDesktop};
    second.devices = {FullScreenOnlyHal()};
    return {primary, second};
}

std::vector<BYTE> Bytes(const DeviceSettings& s) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&s);
    return std::vector<BYTE>(p, p + sizeof s);
}

class DeviceSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { win32::ResetWindowSystem(); }
    void TearDown() override {
        win32::SetDialogDriver(nullptr);
        if (d3d) d3d->Release();
        win32::ResetWindowSystem();
    }

    void Enumerate(std::vector<AdapterProfile> adapters, bool depthBuffer = true) {
        d3d = d3d9::CreateDirect3D(d3d9::Backend::Recording, &adapters);
        enumeration.m_pD3D = d3d;
        enumeration.AppUsesDepthBuffer = depthBuffer;
        ASSERT_EQ(enumeration.Enumerate(), S_OK);
        std::memset(&settings, 0, sizeof settings);
        ASSERT_EQ(ChooseStartSettings(enumeration, settings, 800, 600, false), S_OK);
        ASSERT_TRUE(settings.windowed);
    }

    // Runs the dialog; each step acts once the dialog has handled everything queued before it.
    int Run(CDeviceSettingsDialog& dialog, std::vector<Step> steps) {
        size_t next = 0;
        win32::SetDialogDriver([&next, steps](HWND dlg) {
            if (next < steps.size())
                steps[next++](dlg);
            else
                EndDialog(dlg, -2);  // a test that forgot to end the dialog
        });
        int result = dialog.ShowDialog(nullptr);
        win32::SetDialogDriver(nullptr);
        return result;
    }

    static win32::ControlState State(HWND dlg, int id) {
        std::optional<win32::ControlState> s = win32::GetControlState(dlg, id);
        EXPECT_TRUE(s.has_value()) << "control " << id;
        return s ? *s : win32::ControlState{};
    }
    static std::u16string Selected(HWND dlg, int id) {
        win32::ControlState s = State(dlg, id);
        return s.selection >= 0 && size_t(s.selection) < s.items.size() ? s.items[size_t(s.selection)] : u"";
    }
    static int IndexOf(const win32::ControlState& s, const std::u16string& text) {
        for (size_t i = 0; i < s.items.size(); ++i)
            if (s.items[i] == text) return int(i);
        return -1;
    }

    IDirect3D9* d3d = nullptr;
    CDeviceEnumeration enumeration;
    DeviceSettings settings;
};

TEST_F(DeviceSettingsDialogTest, OpensWindowedWithTheDesktopModeInDisabledLists) {
    Enumerate(StandardAdapters());
    CDeviceSettingsDialog dialog(&enumeration, &settings);
    int result = Run(dialog, {[&](HWND dlg) {
                         WCHAR caption[64] = {};
                         GetWindowTextW(dlg, caption, 64);
                         EXPECT_EQ(std::u16string(caption), u"Direct3D Settings");

                         win32::ControlState adapters = State(dlg, IDC_ADAPTER_COMBO);
                         EXPECT_EQ(adapters.items, (Texts{u"Primary card", u"Second card"}));
                         EXPECT_EQ(adapters.selection, 0);
                         EXPECT_EQ(adapters.itemData[0], LPARAM(settings.windowedAdapter));

                         win32::ControlState devices = State(dlg, IDC_DEVICE_COMBO);
                         EXPECT_EQ(devices.items, (Texts{u"D3DDEVTYPE_HAL", u"D3DDEVTYPE_REF"}));
                         EXPECT_EQ(devices.selection, 0);
                         EXPECT_EQ(devices.itemData[0], LPARAM(settings.windowedDevice));

                         EXPECT_EQ(State(dlg, IDC_WINDOW).check, UINT(BST_CHECKED));
                         EXPECT_EQ(State(dlg, IDC_FULLSCREEN).check, UINT(BST_UNCHECKED));
                         EXPECT_TRUE(State(dlg, IDC_FULLSCREEN).enabled);

                         struct Expected {
                             int id;
                             std::u16string text;
                             LPARAM value;
                         };
                         for (const Expected& e :
                              {Expected{IDC_ADAPTERFORMAT_COMBO, u"D3DFMT_X8R8G8B8", D3DFMT_X8R8G8B8},
                               Expected{IDC_RESOLUTION_COMBO, u"1024 by 768", (768 << 16) | 1024},
                               Expected{IDC_REFRESHRATE_COMBO, u"60 Hz", 60}}) {
                             win32::ControlState s = State(dlg, e.id);
                             EXPECT_EQ(s.items, Texts{e.text}) << e.id;
                             EXPECT_EQ(s.itemData, std::vector<LPARAM>{e.value}) << e.id;
                             EXPECT_EQ(s.selection, 0) << e.id;
                             EXPECT_FALSE(s.enabled) << e.id;
                         }

                         // The device settings of the windowed combo, preselected from the settings.
                         const DeviceCombo* combo = settings.windowedCombo;
                         win32::ControlState backBuffer = State(dlg, IDC_BACKBUFFERFORMAT_COMBO);
                         ASSERT_GE(backBuffer.selection, 0);
                         EXPECT_EQ(backBuffer.itemData[size_t(backBuffer.selection)], LPARAM(combo->backBufferFormat));
                         win32::ControlState depth = State(dlg, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO);
                         EXPECT_TRUE(depth.enabled);
                         EXPECT_EQ(depth.items, (Texts{u"D3DFMT_D16", u"D3DFMT_D24X8", u"D3DFMT_D24S8"}));
                         EXPECT_EQ(Selected(dlg, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO), u"D3DFMT_D16");
                         // D16 conflicts with four samples.
                         EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_COMBO).items,
                                   (Texts{u"D3DMULTISAMPLE_NONE", u"D3DMULTISAMPLE_2_SAMPLES"}));
                         EXPECT_EQ(Selected(dlg, IDC_MULTISAMPLE_COMBO), u"D3DMULTISAMPLE_NONE");
                         EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_QUALITY_COMBO).items, Texts{u"0"});
                         EXPECT_GE(State(dlg, IDC_VERTEXPROCESSING_COMBO).selection, 0);
                         EXPECT_EQ(State(dlg, IDC_PRESENTINTERVAL_COMBO).itemData.size(),
                                   combo->presentIntervals.Count());
                         EXPECT_GE(State(dlg, IDC_PRESENTINTERVAL_COMBO).selection, 0);
                         EXPECT_TRUE(win32::UserClick(dlg, IDOK));
                     }});
    EXPECT_EQ(result, IDOK);
    // Nothing was changed, so the copy still equals the settings.
    EXPECT_EQ(Bytes(dialog.m_d3dSettings), Bytes(settings));
}

TEST_F(DeviceSettingsDialogTest, FullscreenFillsEveryListThroughTheCascadeAndOkKeepsTheChoice) {
    Enumerate(StandardAdapters());
    const D3DDISPLAYMODE fullscreenMode = settings.fullscreenDisplayMode;
    CDeviceSettingsDialog dialog(&enumeration, &settings);
    int result = Run(
        dialog,
        {
            [](HWND dlg) { EXPECT_TRUE(win32::UserClick(dlg, IDC_FULLSCREEN)); },
            [&](HWND dlg) {
                EXPECT_EQ(State(dlg, IDC_WINDOW).check, UINT(BST_UNCHECKED));
                win32::ControlState formats = State(dlg, IDC_ADAPTERFORMAT_COMBO);
                EXPECT_TRUE(formats.enabled);
                // Each adapter format once, in combo order.
                EXPECT_EQ(formats.items, (Texts{u"D3DFMT_X8R8G8B8", u"D3DFMT_R5G6B5"}));
                ASSERT_GE(formats.selection, 0);
                EXPECT_EQ(formats.itemData[size_t(formats.selection)], LPARAM(fullscreenMode.Format));

                win32::ControlState resolutions = State(dlg, IDC_RESOLUTION_COMBO);
                EXPECT_TRUE(resolutions.enabled);
                EXPECT_EQ(resolutions.items, (Texts{u"800 by 600", u"1024 by 768"}));
                EXPECT_EQ(Selected(dlg, IDC_RESOLUTION_COMBO), u"1024 by 768");
                EXPECT_EQ(State(dlg, IDC_REFRESHRATE_COMBO).items, (Texts{u"60 Hz", u"75 Hz"}));
                EXPECT_EQ(Selected(dlg, IDC_REFRESHRATE_COMBO), u"60 Hz");
                EXPECT_TRUE(State(dlg, IDC_REFRESHRATE_COMBO).enabled);

                for (int id : {IDC_BACKBUFFERFORMAT_COMBO, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, IDC_MULTISAMPLE_COMBO,
                               IDC_MULTISAMPLE_QUALITY_COMBO, IDC_VERTEXPROCESSING_COMBO, IDC_PRESENTINTERVAL_COMBO})
                    EXPECT_GE(State(dlg, id).selection, 0) << id;
                EXPECT_EQ(Selected(dlg, IDC_PRESENTINTERVAL_COMBO), u"D3DPRESENT_INTERVAL_DEFAULT");

                // A refresh rate of 0 at 800 by 600.
                EXPECT_TRUE(win32::UserSelect(dlg, IDC_RESOLUTION_COMBO, 0));
            },
            [&](HWND dlg) {
                EXPECT_EQ(State(dlg, IDC_REFRESHRATE_COMBO).items, Texts{u"Default Rate"});
                EXPECT_EQ(State(dlg, IDC_REFRESHRATE_COMBO).itemData, std::vector<LPARAM>{0});
                // Another adapter format refills the resolutions and back-buffer formats of that format.
                EXPECT_TRUE(win32::UserSelect(dlg, IDC_ADAPTERFORMAT_COMBO, 1));
            },
            [&](HWND dlg) {
                EXPECT_EQ(State(dlg, IDC_RESOLUTION_COMBO).items, (Texts{u"640 by 480", u"800 by 600"}));
                EXPECT_EQ(Selected(dlg, IDC_RESOLUTION_COMBO), u"800 by 600");  // the full-screen size kept
                EXPECT_EQ(State(dlg, IDC_BACKBUFFERFORMAT_COMBO).items, Texts{u"D3DFMT_R5G6B5"});
                EXPECT_TRUE(win32::UserSelect(dlg, IDC_MULTISAMPLE_COMBO,
                                              IndexOf(State(dlg, IDC_MULTISAMPLE_COMBO), u"D3DMULTISAMPLE_2_SAMPLES")));
            },
            [&](HWND dlg) {
                EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_QUALITY_COMBO).items, (Texts{u"0", u"1"}));
                EXPECT_TRUE(win32::UserSelect(dlg, IDC_MULTISAMPLE_QUALITY_COMBO, 1));
                EXPECT_TRUE(win32::UserClick(dlg, IDOK));
            },
        });
    EXPECT_EQ(result, IDOK);
    const DeviceSettings& s = dialog.m_d3dSettings;
    EXPECT_FALSE(s.windowed);
    EXPECT_EQ(s.fullscreenAdapter, settings.windowedAdapter);
    EXPECT_EQ(s.fullscreenDisplayMode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(s.fullscreenDisplayMode.Width, 800u);
    EXPECT_EQ(s.fullscreenDisplayMode.Height, 600u);
    EXPECT_EQ(s.fullscreenDisplayMode.RefreshRate, 60u);
    ASSERT_NE(s.fullscreenCombo, nullptr);
    EXPECT_FALSE(s.fullscreenCombo->isWindowed);
    EXPECT_EQ(s.fullscreenCombo->adapterFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(s.fullscreenCombo->backBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(s.fullscreenMultisampleType, D3DMULTISAMPLE_2_SAMPLES);
    EXPECT_EQ(s.fullscreenMultisampleQuality, 1u);
    // The windowed half is untouched.
    EXPECT_EQ(s.windowedCombo, settings.windowedCombo);
    EXPECT_EQ(std::memcmp(&s.windowedDisplayMode, &settings.windowedDisplayMode, sizeof(D3DDISPLAYMODE)), 0);
}

TEST_F(DeviceSettingsDialogTest, DevicesOfOneUseDisableTheOtherRadioButton) {
    Enumerate(StandardAdapters());
    CDeviceSettingsDialog dialog(&enumeration, &settings);
    int result = Run(dialog, {
                                 [](HWND dlg) {
                                     EXPECT_TRUE(win32::UserSelect(dlg, IDC_DEVICE_COMBO, 1));
                                 },  // REF: windowed only
                                 [](HWND dlg) {
                                     EXPECT_FALSE(State(dlg, IDC_FULLSCREEN).enabled);
                                     EXPECT_TRUE(State(dlg, IDC_WINDOW).enabled);
                                     EXPECT_EQ(State(dlg, IDC_WINDOW).check, UINT(BST_CHECKED));
                                     EXPECT_FALSE(win32::UserClick(dlg, IDC_FULLSCREEN));
                                     EXPECT_TRUE(win32::UserSelect(dlg, IDC_ADAPTER_COMBO, 1));  // full-screen-only HAL
                                 },
                                 [](HWND dlg) {
                                     EXPECT_EQ(State(dlg, IDC_DEVICE_COMBO).items, Texts{u"D3DDEVTYPE_HAL"});
                                     EXPECT_FALSE(State(dlg, IDC_WINDOW).enabled);
                                     EXPECT_TRUE(State(dlg, IDC_FULLSCREEN).enabled);
                                     EXPECT_EQ(State(dlg, IDC_FULLSCREEN).check, UINT(BST_CHECKED));
                                     EXPECT_EQ(State(dlg, IDC_WINDOW).check, UINT(BST_UNCHECKED));
                                     EXPECT_TRUE(State(dlg, IDC_ADAPTERFORMAT_COMBO).enabled);
                                     EXPECT_EQ(Selected(dlg, IDC_RESOLUTION_COMBO), u"1024 by 768");
                                     EXPECT_TRUE(win32::UserClick(dlg, IDOK));
                                 },
                             });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(dialog.m_d3dSettings.windowed);
    AdapterRecord* second = static_cast<AdapterRecord*>(enumeration.m_pAdapterInfoList->GetAt(1));
    EXPECT_EQ(dialog.m_d3dSettings.fullscreenAdapter, second);
    ASSERT_NE(dialog.m_d3dSettings.fullscreenCombo, nullptr);
    EXPECT_EQ(dialog.m_d3dSettings.fullscreenCombo->adapterOrdinal, second->adapterOrdinal);
}

TEST_F(DeviceSettingsDialogTest, MultisampleTypesThatConflictWithTheDepthFormatAreLeftOut) {
    Enumerate(StandardAdapters());
    CDeviceSettingsDialog dialog(&enumeration, &settings);
    const Texts withoutFour = {u"D3DMULTISAMPLE_NONE", u"D3DMULTISAMPLE_2_SAMPLES"};
    const Texts all = {u"D3DMULTISAMPLE_NONE", u"D3DMULTISAMPLE_2_SAMPLES", u"D3DMULTISAMPLE_4_SAMPLES"};
    int result = Run(dialog,
                     {
                         [&](HWND dlg) {
                             EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_COMBO).items, withoutFour);
                             EXPECT_TRUE(win32::UserSelect(dlg, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, 1));  // D24X8
                         },
                         [&](HWND dlg) {
                             EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_COMBO).items, all);
                             EXPECT_TRUE(win32::UserSelect(dlg, IDC_MULTISAMPLE_COMBO, 2));
                         },
                         [&](HWND dlg) {
                             EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_QUALITY_COMBO).items, Texts{u"0"});
                             // Back to D16: four samples go, and the selection falls back to the first entry.
                             EXPECT_TRUE(win32::UserSelect(dlg, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, 0));
                         },
                         [&](HWND dlg) {
                             EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_COMBO).items, withoutFour);
                             EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_COMBO).selection, 0);
                             EXPECT_TRUE(win32::UserClick(dlg, IDOK));
                         },
                     });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_d3dSettings.windowedDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(dialog.m_d3dSettings.windowedMultisampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(DeviceSettingsDialogTest, DesktopAtTheDefaultRateShowsDefaultRate) {
    Enumerate(StandardAdapters({1024, 768, 0, D3DFMT_X8R8G8B8}));
    CDeviceSettingsDialog dialog(&enumeration, &settings);
    int result = Run(dialog, {[](HWND dlg) {
                         EXPECT_EQ(State(dlg, IDC_REFRESHRATE_COMBO).items, Texts{u"Default Rate"});
                         EXPECT_EQ(State(dlg, IDC_REFRESHRATE_COMBO).itemData, std::vector<LPARAM>{0});
                         EXPECT_TRUE(win32::UserClick(dlg, IDCANCEL));
                     }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DeviceSettingsDialogTest, WithoutDepthBufferTheDepthListIsDisabledAndNotUsed) {
    Enumerate(StandardAdapters(), false);
    CDeviceSettingsDialog dialog(&enumeration, &settings);
    int result = Run(dialog, {[](HWND dlg) {
                         win32::ControlState depth = State(dlg, IDC_DEPTHSTENCILBUFFERFORMAT_COMBO);
                         EXPECT_FALSE(depth.enabled);
                         EXPECT_EQ(depth.items, Texts{u"(not used)"});
                         EXPECT_EQ(depth.itemData, std::vector<LPARAM>{0});
                         EXPECT_EQ(depth.selection, 0);
                         // Conflicts are with real depth formats only: every type is offered.
                         EXPECT_EQ(State(dlg, IDC_MULTISAMPLE_COMBO).items.size(), 3u);
                         EXPECT_TRUE(win32::UserClick(dlg, IDOK));
                     }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_d3dSettings.windowedDepthStencilFormat, D3DFMT_UNKNOWN);
}

TEST_F(DeviceSettingsDialogTest, CancelEscapeAndTheCloseBoxLeaveTheSettingsAlone) {
    Enumerate(StandardAdapters());
    const std::vector<BYTE> before = Bytes(settings);
    struct Case {
        const char* name;
        Step end;
    };
    for (const Case& c : {Case{"cancel", [](HWND dlg) { EXPECT_TRUE(win32::UserClick(dlg, IDCANCEL)); }},
                          Case{"escape", [](HWND dlg) { EXPECT_TRUE(win32::UserKey(dlg, VK_ESCAPE)); }},
                          Case{"close box", [](HWND dlg) { EXPECT_TRUE(win32::UserCloseDialog(dlg)); }}}) {
        SCOPED_TRACE(c.name);
        CDeviceSettingsDialog dialog(&enumeration, &settings);
        int result = Run(dialog, {
                                     [](HWND dlg) { EXPECT_TRUE(win32::UserClick(dlg, IDC_FULLSCREEN)); },
                                     [](HWND dlg) { EXPECT_TRUE(win32::UserSelect(dlg, IDC_RESOLUTION_COMBO, 0)); },
                                     c.end,
                                 });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_FALSE(dialog.m_d3dSettings.windowed);  // the copy was edited ...
        EXPECT_EQ(Bytes(settings), before);           // ... the caller's settings were not
    }
}

TEST_F(DeviceSettingsDialogTest, TemplatePlacesEveryControlInDialogUnits) {
    Enumerate(StandardAdapters());
    CDeviceSettingsDialog dialog(&enumeration, &settings);
    struct Placed {
        int id;
        win32::ControlKind kind;
        RECT units;  // left, top, right, bottom
    };
    const std::vector<Placed> placed = {
        {IDC_ADAPTER_COMBO, win32::ControlKind::ComboBox, {124, 15, 273, 115}},
        {IDC_DEVICE_COMBO, win32::ControlKind::ComboBox, {124, 32, 273, 132}},
        {IDC_WINDOW, win32::ControlKind::RadioButton, {16, 68, 114, 83}},
        {IDC_FULLSCREEN, win32::ControlKind::RadioButton, {16, 83, 114, 98}},
        {IDC_ADAPTERFORMAT_COMBO, win32::ControlKind::ComboBox, {124, 101, 273, 305}},
        {IDC_RESOLUTION_COMBO, win32::ControlKind::ComboBox, {124, 118, 273, 322}},
        {IDC_REFRESHRATE_COMBO, win32::ControlKind::ComboBox, {124, 135, 273, 339}},
        {IDC_BACKBUFFERFORMAT_COMBO, win32::ControlKind::ComboBox, {124, 170, 273, 270}},
        {IDC_DEPTHSTENCILBUFFERFORMAT_COMBO, win32::ControlKind::ComboBox, {124, 187, 273, 287}},
        {IDC_MULTISAMPLE_COMBO, win32::ControlKind::ComboBox, {124, 204, 273, 304}},
        {IDC_MULTISAMPLE_QUALITY_COMBO, win32::ControlKind::ComboBox, {124, 221, 273, 321}},
        {IDC_VERTEXPROCESSING_COMBO, win32::ControlKind::ComboBox, {124, 238, 273, 338}},
        {IDC_PRESENTINTERVAL_COMBO, win32::ControlKind::ComboBox, {124, 255, 273, 355}},
        {IDOK, win32::ControlKind::Button, {86, 286, 136, 300}},
        {IDCANCEL, win32::ControlKind::Button, {152, 286, 202, 300}},
    };
    Run(dialog, {[&](HWND dlg) {
            std::vector<win32::ControlState> all = win32::GetControlStates(dlg);
            EXPECT_EQ(all.size(), 29u);
            size_t groups = 0, labels = 0;
            for (const win32::ControlState& s : all) {
                if (s.kind == win32::ControlKind::GroupBox) ++groups;
                if (s.kind == win32::ControlKind::Static) ++labels;
            }
            EXPECT_EQ(groups, 3u);
            EXPECT_EQ(labels, 11u);
            for (const Placed& p : placed) {
                win32::ControlState s = State(dlg, p.id);
                EXPECT_EQ(s.kind, p.kind) << p.id;
                EXPECT_EQ(s.dialogUnits.left, p.units.left) << p.id;
                EXPECT_EQ(s.dialogUnits.top, p.units.top) << p.id;
                EXPECT_EQ(s.dialogUnits.right, p.units.right) << p.id;
                EXPECT_EQ(s.dialogUnits.bottom, p.units.bottom) << p.id;
            }
            EXPECT_EQ(State(dlg, IDC_FULLSCREEN).text, u"&Fullscreen");
            EXPECT_TRUE(State(dlg, IDC_WINDOW).style & WS_GROUP);
            EXPECT_FALSE(State(dlg, IDC_ADAPTER_COMBO).style & CBS_SORT);
            EndDialog(dlg, IDCANCEL);
        }});
}

}  // namespace
