// The in-tank modes on the started program with a live tank of the program folder's content: feeding
// and glass taps where the cursor hits the front glass, the feeding camera drag, the chase camera's turns
// and exits, the light switches, and the water change and medicine requests.
#include <functional>
#include <vector>

#include "sim/NereoEngine.h"
#include "tank/ContentFiles.h"
#include "tank/TankObjects.h"
#include "tank_screen_fixture.h"
#include "win32/format.h"

namespace {

class InTankModes : public TankScreenFixture {
protected:
    // The program with a user whose tank (fishCount fish) is the live scene, an empty state below.
    void Live(int32_t fishCount, void (*addObjects)(InTankModes*, TankRecord*) = nullptr) {
        StartProgram();
        MakeUser(fishCount);
        if (addObjects) addObjects(this, Tank());
        app->m_bSceneDirty = true;
        app->BuildTankScene(true);
        ASSERT_TRUE(app->m_bTankShown);
        MoveMouse(400, 300);
        RunFrames(2);
        SettleCamera();
    }
    // The name of the empty state under the states under test.
    std::string Below() const { return win32::Utf16ToUtf8(app->GetGameStateName(&CAquariumApp::EmptyGameState)); }
    // Pushes the state and runs its fade-in.
    void Enter(GameStateHandler state, int32_t frames = 20) {
        app->PushGameState(state, -1);
        RunFrames(frames);
    }
    // One run of the state on top, outside a frame, so that its requests can be read before the tank
    // controller takes them; then the one-frame input is cleared as the frame does.
    void Dispatch() {
        app->ResetTankFrameInput();
        app->DispatchGameState();
    }
    void EndInput() {
        app->ResetFrameMouseState();
        app->ResetTankFrameInput();
    }
    sim::CTankState& Engine() { return app->m_pTankController->m_pEngine->State(); }
    // A screen point away from the back button whose pick ray hits (or misses) the front glass.
    bool GlassPoint(bool hits, int32_t* x, int32_t* y, D3DXVECTOR3* hit) {
        int32_t bx = 0, by = 0, bw = 0, bh = 0;
        app->m_DialogControl.GetDialogPos(app->m_nDlgBackButton, &bx, &by);
        app->m_DialogControl.GetDialogSize(app->m_nDlgBackButton, &bw, &bh);
        const int32_t w = app->m_nBackBufferWidth, h = app->m_nBackBufferHeight;
        for (int32_t py = 5; py < h; py += 37) {
            for (int32_t px = 5; px < w; px += 41) {
                if (px >= bx - 2 && px <= bx + bw + 2 && py >= by - 2 && py <= by + bh + 2) continue;
                Renderer()->SetPickRay(px, py);
                D3DXVECTOR3 at{0, 0, 0};
                if (Renderer()->PickFrontGlass(&at) == hits) {
                    *x = px;
                    *y = py;
                    if (hit) *hit = at;
                    return true;
                }
            }
        }
        return false;
    }
    void BackButtonCentre(int32_t* x, int32_t* y) {
        int32_t bx = 0, by = 0, bw = 0, bh = 0;
        app->m_DialogControl.GetDialogPos(app->m_nDlgBackButton, &bx, &by);
        app->m_DialogControl.GetDialogSize(app->m_nDlgBackButton, &bw, &bh);
        *x = bx + bw / 2;
        *y = by + bh / 2;
    }
    std::u16string Text(int32_t dialog, const char* control) {
        const WCHAR* t = app->m_DialogControl.GetControlText(dialog, control);
        return t ? std::u16string(t) : std::u16string();
    }
    bool Visible(int32_t dialog, const char* control) {
        bool visible = false;
        return app->m_DialogControl.IsControlVisible(dialog, control, &visible) && visible;
    }
    bool Enabled(int32_t dialog, const char* control) {
        bool enabled = false;
        return app->m_DialogControl.IsControlEnabled(dialog, control, &enabled) && enabled;
    }
    // The camera's follow target at each change (-1: the free camera), over frames of one second; each
    // runs before every frame.
    struct Turn {
        int32_t frame;
        int32_t target;
        int32_t viewMode;  // the view mode a frame later
    };
    std::vector<Turn> WatchTurns(int32_t frames, const std::function<void(int32_t)>& each = nullptr) {
        std::vector<Turn> turns;
        int32_t last = app->m_CameraRequest.followMode == 1 ? app->m_CameraRequest.targetFishId : -1;
        for (int32_t i = 0; i < frames && TopStateName() == "AutoChaseMode"; ++i) {
            if (each) each(i);
            RunFrames(1, 1.0f);
            const int32_t target = app->m_CameraRequest.followMode == 1 ? app->m_CameraRequest.targetFishId : -1;
            if (target != last) turns.push_back({i, target, -1});
            if (!turns.empty() && turns.back().frame == i - 1) turns.back().viewMode = app->m_nViewMode;
            last = target;
        }
        return turns;
    }
    std::u16string LanguageFormat(UINT id, int32_t a, int32_t b) {
        WCHAR format[512] = {}, out[512] = {};
        app->LoadLanguageString(id, format);
        win32::FormatW(out, 512, format, a, b);
        return out;
    }
};

// ---- Feeding and taps ----

struct ClickCase {
    const char* what;
    int32_t where;  // 0 a point on the glass, 1 the back button, 2 a point that misses the glass
    int32_t button;
    bool acts;
};

TEST_F(InTankModes, FeedingDropsFoodWhereTheClickHitsTheGlassAndNowhereElse) {
    Live(2);
    Enter(&CAquariumApp::FeedMode);
    ASSERT_EQ(TopStateName(), "FeedMode");
    EXPECT_TRUE(IsVisible(app->m_nDlgMessageBar));
    WCHAR prompt[512] = {};
    app->LoadLanguageString(22, prompt);
    EXPECT_EQ(Text(app->m_nDlgMessageBar, "IDC_TEXT"), prompt);

    const ClickCase cases[] = {
        {"glass", 0, 0, true},
        {"right button on the glass", 0, 1, false},
        {"over the back button", 1, 0, false},
        {"missing the glass", 2, 0, false},
    };
    for (const ClickCase& c : cases) {
        int32_t x = 0, y = 0;
        D3DXVECTOR3 hit{0, 0, 0};
        if (c.where == 1)
            BackButtonCentre(&x, &y);
        else
            ASSERT_TRUE(GlassPoint(c.where == 0, &x, &y, &hit)) << c.what;
        MoveMouse(x, y);
        EndInput();
        PressMouse(c.button);
        ReleaseMouse(c.button);
        Dispatch();
        EXPECT_EQ(app->m_FrameInput.dropFood != 0, c.acts) << c.what;
        if (c.acts) {
            EXPECT_FLOAT_EQ(app->m_FrameInput.foodX, hit.x);
            EXPECT_FLOAT_EQ(app->m_FrameInput.foodY, hit.y);
            EXPECT_FLOAT_EQ(app->m_FrameInput.foodZ, 10.0f);  // not the hit point's depth
            EXPECT_EQ(app->m_hCurrentCursor, app->m_hGlassCursor);
        }
        EndInput();
        if (c.where == 1) {
            // The click on the button went back; the next case starts the mode again.
            EXPECT_NE(TopStateName(), "FeedMode");
            Enter(&CAquariumApp::FeedMode);
        }
        EXPECT_EQ(TopStateName(), "FeedMode") << c.what;
    }

    // Through whole frames the food reaches the engine, at the clicked point.
    int32_t x = 0, y = 0;
    D3DXVECTOR3 hit{0, 0, 0};
    ASSERT_TRUE(GlassPoint(true, &x, &y, &hit));
    const int32_t before = Engine().foodCount;
    MoveMouse(x, y);
    PressMouse(0);
    RunFrames(1);
    ReleaseMouse(0);
    RunFrames(1);
    ASSERT_EQ(Engine().foodCount, before + 1);
    EXPECT_NEAR(Engine().food[before].point[0], hit.x * 10000.0f, 2.0f);
}

TEST_F(InTankModes, FeedingSteersTheCameraWithTheRightAndMiddleButtonsAndTheWheel) {
    Live(0);
    Enter(&CAquariumApp::FeedMode);
    struct Drag {
        int32_t button;  // -1: the wheel
        int32_t dx, dy, wheel;
        float moveX, moveY, moveZ, tilt, turn;
    } drags[] = {
        {1, 20, -10, 0, -2.0f, -1.0f, 0.0f, 0.0f, 0.0f},
        {2, 20, -10, 0, 0.0f, 0.0f, 0.0f, 1.0f, -2.0f},
        {0, 20, -10, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // the left button does not drag
        {-1, 0, 0, 120, 0.0f, 0.0f, -12.0f, 0.0f, 0.0f},
    };
    for (const Drag& d : drags) {
        MoveMouse(300, 300);
        EndInput();
        app->ResetCameraRequest();
        if (d.button >= 0) PressMouse(d.button);
        if (d.wheel) Wheel(d.wheel);
        MoveMouse(300 + d.dx, 300 + d.dy);
        Dispatch();
        const CameraRequest& r = app->m_CameraRequest;
        EXPECT_FLOAT_EQ(r.moveX, d.moveX) << d.button;
        EXPECT_FLOAT_EQ(r.moveY, d.moveY) << d.button;
        EXPECT_FLOAT_EQ(r.moveZ, d.moveZ) << d.button;
        EXPECT_FLOAT_EQ(r.tilt, d.tilt) << d.button;
        EXPECT_FLOAT_EQ(r.turn, d.turn) << d.button;
        EXPECT_EQ(app->m_Mouse.wheelDelta, 0);
        EXPECT_TRUE(app->m_bFreeCameraThisFrame);
        if (d.button >= 0) ReleaseMouse(d.button);
        EndInput();
        // A right-button release is the camera's, not the way back.
        EXPECT_EQ(TopStateName(), "FeedMode");
    }
}

TEST_F(InTankModes, TappingTheGlassRequestsATapForAllFishAtTheHitPoint) {
    Live(2);
    Enter(&CAquariumApp::TapGlassMode);
    ASSERT_EQ(TopStateName(), "TapGlassMode");
    WCHAR prompt[512] = {};
    app->LoadLanguageString(17, prompt);
    EXPECT_EQ(Text(app->m_nDlgMessageBar, "IDC_TEXT"), prompt);
    SettleCamera();

    const ClickCase cases[] = {
        {"missing the glass", 2, 0, false},
        {"glass", 0, 0, true},
    };
    for (const ClickCase& c : cases) {
        int32_t x = 0, y = 0;
        D3DXVECTOR3 hit{0, 0, 0};
        ASSERT_TRUE(GlassPoint(c.where == 0, &x, &y, &hit)) << c.what;
        MoveMouse(x, y);
        EndInput();
        PressMouse(0);
        ReleaseMouse(0);
        Dispatch();
        const TankFrameInput& in = app->m_FrameInput;
        EXPECT_EQ(in.tapGlass != 0, c.acts) << c.what;
        if (c.acts) {
            EXPECT_EQ(in.tapStrength, 800);
            EXPECT_EQ(in.targetFishId, -1);
            EXPECT_FLOAT_EQ(in.tapX, hit.x);
            EXPECT_FLOAT_EQ(in.tapY, hit.y);
            EXPECT_FLOAT_EQ(in.tapZ, hit.z);
            EXPECT_EQ(app->m_hCurrentCursor, app->m_hCarryCursor);
        }
        EndInput();
    }
    // The right button leaves; the camera goes back to its home preset.
    PressMouse(1);
    ReleaseMouse(1);
    RunFrames(1);
    EXPECT_EQ(TopStateName(), Below());
}

// ---- The chase camera ----

TEST_F(InTankModes, ChaseFollowsEachFishInListOrderThenTheFreeCameraForTwentySecondsEach) {
    Live(3);
    const int32_t ids[3] = {Tank()->fish[0]->engineFishId, Tank()->fish[1]->engineFishId,
                            Tank()->fish[2]->engineFishId};
    app->PushGameState(&CAquariumApp::AutoChaseMode, -1);
    const std::vector<Turn> turns = WatchTurns(110);
    ASSERT_GE(turns.size(), 5u);
    const int32_t expected[5] = {ids[0], ids[1], ids[2], -1, ids[0]};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(turns[i].target, expected[i]) << "turn " << i;
        EXPECT_EQ(turns[i].viewMode, expected[i] == -1 ? VIEW_TITLE : VIEW_TANK) << "turn " << i;
        if (i > 0) {
            // Twenty seconds on the turn timer, counted down by whole frames.
            EXPECT_GE(turns[i].frame - turns[i - 1].frame, 20) << "turn " << i;
            EXPECT_LE(turns[i].frame - turns[i - 1].frame, 22) << "turn " << i;
        }
    }
    EXPECT_FLOAT_EQ(app->m_CameraRequest.transitionSeconds, 5.0f);
    EXPECT_EQ(TopStateName(), "AutoChaseMode");
}

TEST_F(InTankModes, ChaseOnAnEmptyTankFollowsANewFishAfterTheNextFreeCameraTurn) {
    Live(0);
    app->PushGameState(&CAquariumApp::AutoChaseMode, -1);
    int32_t added = -1;
    const std::vector<Turn> turns = WatchTurns(70, [&](int32_t frame) {
        if (frame == 10) {
            EXPECT_EQ(app->m_nViewMode, VIEW_TITLE);
        }
        if (frame != 5) return;
        auto fish = std::make_unique<FishRecord>();
        fish->speciesId = app->m_FishCatalogue.front()->id;
        fish->fresh = 1;
        fish->agePercent = 101;
        fish->adult = 1;
        FishRecord* record = fish.get();
        Tank()->fish.push_back(std::move(fish));
        ASSERT_TRUE(app->AddFishToScene(record));
        added = record->engineFishId;
    });
    ASSERT_GE(turns.size(), 1u);
    // The check at twenty seconds starts a free-camera turn; the fish is followed from the one after.
    EXPECT_EQ(turns[0].target, added);
    EXPECT_EQ(turns[0].viewMode, VIEW_TANK);
    EXPECT_GE(turns[0].frame, 40);
    EXPECT_LE(turns[0].frame, 50);
}

TEST_F(InTankModes, ChaseEndsOnALeftPressOnlyWhileItsBackButtonIsShown) {
    Live(1);
    struct Exit {
        const char* what;
        int32_t second;  // when the input comes
        bool move;       // the cursor moves in that frame
        int32_t button;  // 0 left press, 1 right release
        bool ends;
    } cases[] = {
        {"left press while the button is shown", 1, false, 0, true},
        {"left press after the cursor rested", 8, false, 0, false},
        {"left press with a moving cursor", 8, true, 0, true},
        {"right release (the back button's)", 1, false, 1, true},
    };
    for (const Exit& c : cases) {
        app->PushGameState(&CAquariumApp::AutoChaseMode, -1);
        RunFrames(2, 1.0f);
        for (int32_t s = 2; s < c.second; ++s) RunFrames(1, 1.0f);
        EXPECT_EQ(IsVisible(app->m_nDlgBackButton), c.second < 3) << c.what;
        if (c.move) MoveMouse(app->m_Mouse.x + 30, app->m_Mouse.y);
        if (c.button == 0) {
            PressMouse(0);
            RunFrames(1, 1.0f);
            ReleaseMouse(0);
        } else {
            PressMouse(1);
            ReleaseMouse(1);
        }
        RunFrames(1, 1.0f);
        EXPECT_EQ(TopStateName() != "AutoChaseMode", c.ends) << c.what;
        if (c.ends) {
            EXPECT_EQ(app->m_CameraRequest.followMode, 0) << c.what;
        } else {
            // Moving the cursor shows the button again, and then a press ends the mode.
            MoveMouse(app->m_Mouse.x + 30, app->m_Mouse.y);
            PressMouse(0);
            RunFrames(1, 1.0f);
            ReleaseMouse(0);
            RunFrames(1, 1.0f);
            EXPECT_NE(TopStateName(), "AutoChaseMode") << c.what;
        }
    }
}

// ---- The light switches ----

// The main light of the tank's size, three castles (A and B lit), a stone heap and an object whose
// definition is gone. The castles' model is given one light marker once it is in the scene.
class LightSwitches : public InTankModes {
protected:
    void SetUp() override {
        InTankModes::SetUp();
        Live(0, [](InTankModes* self, TankRecord* tank) { static_cast<LightSwitches*>(self)->Furnish(tank); });
        // One light marker on the castles' shared model.
        CBasic3DObject_DX* castle = app->m_pTankController->GetBasicModelOfInstance(castles[0]->instanceId);
        ASSERT_NE(castle, nullptr);
        if (!castle->m_pMarkers) castle->m_pMarkers = std::make_unique<tank::CModelMarkers>();
        if (castle->m_pMarkers->lights.empty()) {
            tank::MarkerLightRecord light{};
            light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
            castle->m_pMarkers->lights.push_back(light);
        }
        // A castle that never went into the scene: its model has light markers, it has none.
        Tank()->objects.push_back(Record(Object("castle.b3dx"), MODEL_BASIC, 30, 30));
        unplaced = Tank()->objects.back().get();
        unplaced->name[0] = u'Z';
        unplaced->switchedOn = 1;
        Enter(&CAquariumApp::SwitchesMode);
        ASSERT_EQ(TopStateName(), "SwitchesMode");
    }
    void Furnish(TankRecord* tank) {
        CatalogueEntry* light = Object("light_60.b3dx");
        CatalogueEntry* castle = Object("castle.b3dx");
        CatalogueEntry* stones = Object("stones.b3dx");
        ASSERT_TRUE(light && castle && stones);
        tank->mainLights.push_back(Record(light, MODEL_MAIN_LIGHT, 30, 15));
        mainLight = tank->mainLights.back().get();
        for (int32_t i = 0; i < 3; ++i) {
            tank->objects.push_back(Record(castle, MODEL_BASIC, 10.0f + 15.0f * i, 12));
            castles[i] = tank->objects.back().get();
            castles[i]->name[0] = static_cast<char16_t>(u'A' + i);
            castles[i]->switchedOn = i < 2 ? 1 : 0;
        }
        tank->objects.push_back(Record(stones, MODEL_BASIC, 40, 20));
        auto gone = Record(stones, MODEL_BASIC, 20, 25);
        gone->catalogueId = 999;
        tank->objects.push_back(std::move(gone));
        tank->condition.lightOn = 1;
        tank->condition.lightColor = 0;
    }
    int32_t Dialog() { return app->m_nDlgSwitches; }
    int32_t Box(int32_t i) {
        static const char* const names[3] = {"IDC_CHECK_LIGHT_1", "IDC_CHECK_LIGHT_2", "IDC_CHECK_LIGHT_3"};
        return app->m_DialogControl.GetControlValue(Dialog(), names[i], false);
    }
    void SelectRow(int32_t row) {
        app->m_DialogControl.SetControlValue(Dialog(), "IDC_LIGHT_LIST", row);
        RunFrames(3);
    }
    ObjectRecord* mainLight = nullptr;
    ObjectRecord* castles[3] = {};
    ObjectRecord* unplaced = nullptr;
};

TEST_F(LightSwitches, TheListHoldsTheMainLightsAndTheDecorationsWithLightMarkersOnly) {
    std::u16string expected = std::u16string(mainLight->name) + u"\n" + castles[0]->name + u"\n" + castles[1]->name +
                              u"\n" + castles[2]->name;
    EXPECT_EQ(Text(Dialog(), "IDC_LIGHT_LIST"), expected);
    EXPECT_EQ(app->m_nSwitchRowCount, 4);
    EXPECT_EQ(Tank()->objects[4]->instanceId, -1);  // the object without a definition has no instance
    EXPECT_EQ(unplaced->instanceId, -1);
}

TEST_F(LightSwitches, WhileTheLightIsOnOnlyItsColourIsChosenAndTheBoxesActAsOneChoice) {
    EXPECT_EQ(Box(0), 1);
    EXPECT_EQ(Box(1), 0);
    EXPECT_FALSE(Visible(Dialog(), "IDC_LIGHT_LIST"));
    EXPECT_FALSE(Visible(Dialog(), "IDC_ON_OFF"));
    EXPECT_FALSE(Visible(Dialog(), "IDC_LIGHT_COUNT"));
    EXPECT_TRUE(Enabled(Dialog(), "IDC_CHECK_LIGHT_2"));
    struct Pick {
        const char* box;
        int32_t colour;
    } picks[] = {{"IDC_CHECK_LIGHT_2", 1}, {"IDC_CHECK_LIGHT_3", 2}, {"IDC_CHECK_LIGHT_1", 0}};
    for (const Pick& p : picks) {
        ASSERT_TRUE(ClickControl(Dialog(), p.box));
        RunFrames(2);
        EXPECT_EQ(Tank()->condition.lightColor, p.colour) << p.box;
        EXPECT_EQ(Renderer()->m_nLightColour, p.colour) << p.box;
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Box(i), i == p.colour ? 1 : 0) << p.box << " box " << i;
    }
    // Unticking the only ticked box keeps the colour and ticks it again.
    ASSERT_TRUE(ClickControl(Dialog(), "IDC_CHECK_LIGHT_1"));
    RunFrames(3);
    EXPECT_EQ(Tank()->condition.lightColor, 0);
    EXPECT_EQ(Box(0), 1);
}

TEST_F(LightSwitches, WhileTheLightIsOffAtMostTwoLightMarkersAreLit) {
    ASSERT_TRUE(ClickControl(Dialog(), "IDC_RADIO2"));
    RunFrames(2);
    EXPECT_EQ(Tank()->condition.lightOn, 0);
    EXPECT_EQ(Renderer()->m_bLightOn, 0);
    EXPECT_TRUE(Visible(Dialog(), "IDC_LIGHT_LIST"));
    EXPECT_TRUE(Visible(Dialog(), "IDC_ON_OFF"));
    EXPECT_FALSE(Enabled(Dialog(), "IDC_CHECK_LIGHT_1"));
    EXPECT_EQ(Text(Dialog(), "IDC_LIGHT_COUNT"), LanguageFormat(56, 2, 2));  // not the unplaced castle

    struct Row {
        int32_t row;
        bool canSwitch;
    } rows[] = {{1, false}, {4, false}, {2, true}, {3, true}};  // the main light and castle C are unlit
    for (const Row& r : rows) {
        SelectRow(r.row);
        EXPECT_EQ(Enabled(Dialog(), "IDC_ON_OFF"), r.canSwitch) << "row " << r.row;
    }

    // Castle A off: one marker lit, and castle C may come on.
    SelectRow(2);
    ASSERT_TRUE(ClickControl(Dialog(), "IDC_ON_OFF"));
    RunFrames(2);
    EXPECT_EQ(castles[0]->switchedOn, 0);
    const ObjectInstance* instance = Renderer()->FindBasicInstance(castles[0]->instanceId);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->record.switchedOn, 0);  // the scene took the change
    EXPECT_EQ(Text(Dialog(), "IDC_LIGHT_COUNT"), LanguageFormat(56, 1, 2));
    SelectRow(4);
    EXPECT_TRUE(Enabled(Dialog(), "IDC_ON_OFF"));
    ASSERT_TRUE(ClickControl(Dialog(), "IDC_ON_OFF"));
    RunFrames(2);
    EXPECT_EQ(castles[2]->switchedOn, 1);
    EXPECT_EQ(Text(Dialog(), "IDC_LIGHT_COUNT"), LanguageFormat(56, 2, 2));

    // The light on again: the list goes.
    ASSERT_TRUE(ClickControl(Dialog(), "IDC_RADIO1"));
    RunFrames(2);
    EXPECT_EQ(Renderer()->m_bLightOn, 1);
    EXPECT_FALSE(Visible(Dialog(), "IDC_LIGHT_LIST"));
}

TEST_F(LightSwitches, TheEngineTakesTheTanksEquipmentSwitchesEveryFrame) {
    struct Switches {
        uint8_t bubbles, filter, timers;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {1, 1, 1}};
    for (const Switches& c : cases) {
        Tank()->condition.bubblesOn = c.bubbles;
        Tank()->condition.filterOn = c.filter;
        Tank()->condition.timersOn = c.timers;
        RunFrames(1);
        EXPECT_EQ(Engine().bubblesOn, c.bubbles);
        EXPECT_EQ(Engine().filterOn, c.filter);
        EXPECT_EQ(Engine().timersOn, c.timers);
    }
}

TEST_F(LightSwitches, TheBackButtonActsInTheSameRunAsAChangedBox) {
    RunFrames(2);
    ASSERT_EQ(app->m_nSwitchesStage, 2);
    app->m_DialogControl.SetControlValue(Dialog(), "IDC_CHECK_LIGHT_2", 1);
    EndInput();
    PressMouse(1);
    ReleaseMouse(1);  // the back button takes the right button here
    Dispatch();
    EndInput();
    EXPECT_EQ(TopStateName(), Below());
}

// ---- Water change and medicine ----

TEST_F(InTankModes, WaterChangeAndMedicineReachTheTankAfterTheirPicture) {
    Live(2);
    struct Care {
        GameStateHandler state;
        const char* name;
        bool cutShort;
    } cases[] = {
        {&CAquariumApp::ChangeWaterMode, "ChangeWaterMode", false},
        {&CAquariumApp::AddMedicineMode, "AddMedicineMode", false},
        {&CAquariumApp::ChangeWaterMode, "ChangeWaterMode", true},
    };
    for (const Care& c : cases) {
        Engine().waterQuality = 6000;
        Engine().treated = 0;
        const int32_t lastChange = Engine().lastWaterChange = -1;
        app->PushGameState(c.state, -1);
        bool pictureShown = false;
        int32_t frames = 0;
        for (; frames < 200 && TopStateName() != Below(); ++frames) {
            if (c.cutShort && frames == 20) PressMouse(1);
            if (c.cutShort && frames == 21) ReleaseMouse(1);
            RunFrames(1, 0.25f);
            pictureShown |= TopStateName() == c.name && IsVisible(app->m_nDlgImage);
        }
        EXPECT_TRUE(pictureShown) << c.name;
        ASSERT_EQ(TopStateName(), Below()) << c.name;
        // Twelve seconds of picture at four frames a second, besides the fades; a right press cuts it.
        if (c.cutShort) {
            EXPECT_LT(frames, 40) << c.name;
        } else {
            EXPECT_GT(frames, 48) << c.name;
        }
        const bool water = c.state == &CAquariumApp::ChangeWaterMode;
        EXPECT_EQ(Engine().lastWaterChange != lastChange, water) << c.name;
        EXPECT_EQ(Engine().treated, water ? 0 : 1) << c.name;
        if (water) {
            EXPECT_GE(Engine().waterQuality, 14000) << c.name;
        }
        EXPECT_FLOAT_EQ(app->m_fFade, 1.0f) << c.name;
    }
}

// ---- The space key ----

TEST_F(InTankModes, TheSpaceKeyTakesAPhotoFromTheTankModesButNotForTheTitleUser) {
    Live(1);
    struct Space {
        GameStateHandler state;
        const char* name;
        bool demoUser;
        bool photo;
    } cases[] = {
        {&CAquariumApp::FeedMode, "FeedMode", false, true},
        {&CAquariumApp::TapGlassMode, "TapGlassMode", false, true},
        {&CAquariumApp::AutoChaseMode, "AutoChaseMode", false, true},
        {&CAquariumApp::AutoChaseMode, "AutoChaseMode", true, false},
        {&CAquariumApp::SwitchesMode, "SwitchesMode", false, false},
    };
    for (const Space& c : cases) {
        app->m_bDemoUser = c.demoUser;
        Enter(c.state);
        ASSERT_EQ(TopStateName(), c.name);
        PressKey(VK_SPACE);
        RunFrames(1);
        // Pushed in this frame, so on top until the next one runs it.
        EXPECT_EQ(TopStateName() == "ScreenShot", c.photo) << c.name << (c.demoUser ? " (title user)" : "");
        // The flag is the state's to clear, except for the title user's chase.
        EXPECT_EQ(app->m_KeyState[VK_SPACE] != 0, !c.photo) << c.name;
        ReleaseKey(VK_SPACE);
        // The photo takes a few frames; the first photo of a user also shows a notice, answered here.
        for (int32_t i = 0; i < 300 && TopStateName() != c.name && TopStateName() != Below(); ++i) {
            if (TopStateName() == "GenericMessageDialog" && app->m_nMessageDialog >= 0) {
                RunFrames(20);
                ClickControl(app->m_nMessageDialog, "IDC_01");
            }
            RunFrames(1);
        }
        ASSERT_TRUE(TopStateName() == c.name || TopStateName() == Below()) << c.name << ": " << TopStateName();
        // Leave the state through its back button (the right button, except in the feeding mode).
        for (int32_t i = 0; i < 5 && TopStateName() == c.name; ++i) {
            int32_t x = 0, y = 0;
            BackButtonCentre(&x, &y);
            MoveMouse(x, y);
            RunFrames(1);
            PressMouse(0);
            RunFrames(1);
            ReleaseMouse(0);
            RunFrames(1);
        }
        ASSERT_EQ(TopStateName(), Below()) << c.name;
        app->m_bDemoUser = false;
    }
}

}  // namespace
