// The aquarium main screen on the started program: the frame-rate watch, fish following, glass taps,
// camera steering, the side menu, the finish confirmation, the first visit, a user without a tank, the
// records kept in step, and tank switching.
#include <filesystem>

#include "tank_screen_fixture.h"

namespace {

class MainScreen : public TankScreenFixture {
protected:
    // A user with fishCount fish in the tank, RunAquarium pushed and run until it runs its tank frames.
    void Enter(int32_t fishCount = 3, bool firstVisitDone = true) {
        StartProgram();
        UserRecord* user = MakeUser(fishCount);
        user->firstVisitDone = firstVisitDone ? 1 : 0;
        MoveMouse(100, 300);
        app->PushGameState(&CAquariumApp::RunAquarium, -1);
        RunFrames(3);
        if (firstVisitDone) {
            ASSERT_TRUE(RunUntilTop("RunAquarium"));
            RunFrames(1);
            ASSERT_EQ(app->m_nRunAquariumStage, 2);
            ASSERT_TRUE(app->m_bTankShown);
        }
    }
    void ExpectSentToShop(int32_t id, bool linked) {
        StartProgram();
        UserRecord* user = MakeUser(0);
        user->currentTankId = id;
        if (!linked) user->currentTank = nullptr;
        app->PushGameState(&CAquariumApp::RunAquarium, -1);
        RunFrames(10);
        // The shop's entrance runs over the main screen, which waits in its first stage.
        EXPECT_EQ(TopStateName(), "ShopEntrance");
        EXPECT_TRUE(JournalHas("(ShopEntrance) First Time"));
        EXPECT_FALSE(app->m_bTankShown);
        EXPECT_EQ(app->m_nRunAquariumStage, 0);
        EXPECT_EQ(app->m_nViewMode, VIEW_MENU);
    }
    // The display presets shown by the slow-computer hint, faded in and closed with their cancel button.
    void CloseDisplayPresets() {
        RunFrames(20, 0.06f);
        ASSERT_TRUE(IsVisible(app->m_nDlgDisplaySimple));
        ASSERT_TRUE(ClickControl(app->m_nDlgDisplaySimple, "IDC_CANCEL", 0.06f));
        EXPECT_NE(TopStateName(), "DisplaySimple");
    }
    size_t JournalPrefixCount(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& t : JournalTexts()) n += t.rfind(prefix, 0) == 0;
        return n;
    }
    // A screen point whose pick ray hits fish instance id; false when no fish of the tank can be hit.
    bool FishOnScreen(int32_t* id, int32_t* x, int32_t* y) {
        CTankRenderer* r = Renderer();
        for (auto& fish : Tank()->fish) {
            FishInstance* instance = r->FindFishInstance(fish->engineFishId);
            if (!instance) continue;
            const D3DXVECTOR3 at = instance->buffers ? instance->buffers->m_vPosition : instance->position;
            if (!ScreenOf(at, x, y) || OverMenus(*x, *y)) continue;
            r->SetPickRay(*x, *y);
            if (r->RayHitsFish(instance)) {
                *id = fish->engineFishId;
                return true;
            }
        }
        return false;
    }
    // Whether a screen point lies on one of the main screen's four menu dialogs (shown or not) or off the
    // screen: the screen takes no fish clicks there.
    bool OverMenus(int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= static_cast<int32_t>(app->m_d3dsdBackBuffer.Width) ||
            y >= static_cast<int32_t>(app->m_d3dsdBackBuffer.Height))
            return true;
        for (int32_t id : {app->m_nDlgSideMenu, app->m_nDlgSideMoveTo, app->m_nDlgMenuButton, app->m_nDlgSlowButton}) {
            int32_t dx = 0, dy = 0, w = 0, h = 0;
            if (!app->m_DialogControl.GetDialogPos(id, &dx, &dy) || !app->m_DialogControl.GetDialogSize(id, &w, &h))
                continue;
            if (x >= dx && x <= dx + w && y >= dy && y <= dy + h) return true;
        }
        return false;
    }
    // A screen point, away from the dialogs, whose pick ray hits none of the tank's fish.
    bool EmptyWater(int32_t* x, int32_t* y) {
        CTankRenderer* r = Renderer();
        const int32_t candidates[][2] = {{60, 560}, {60, 60}, {300, 560}, {300, 40}, {150, 300}, {450, 550}};
        for (const auto& c : candidates) {
            if (OverMenus(c[0], c[1])) continue;
            r->SetPickRay(c[0], c[1]);
            bool hit = false;
            for (auto& fish : Tank()->fish)
                if (FishInstance* instance = r->FindFishInstance(fish->engineFishId)) hit |= r->RayHitsFish(instance);
            if (!hit) {
                *x = c[0];
                *y = c[1];
                return true;
            }
        }
        return false;
    }
};

TEST_F(MainScreen, ThirtySlowFramesShowTheSlowButtonAndItsHintIsTakenOncePerUser) {
    Enter(0);
    const struct {
        float seconds;
        bool shown;
    } cases[] = {{0.05f, false}, {0.06f, true}, {0.05f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        RunFrames(30, c.seconds);
        EXPECT_EQ(IsVisible(app->m_nDlgSlowButton), c.shown);
    }
    RunFrames(30, 0.06f);
    ASSERT_TRUE(IsVisible(app->m_nDlgSlowButton));
    ASSERT_TRUE(ClickControl(app->m_nDlgSlowButton, "IDC_IMAGE_1", 0.06f));
    EXPECT_EQ(User()->slowHintShown, 1);
    EXPECT_EQ(User()->help07Shown, 1);
    EXPECT_EQ(JournalPrefixCount("(DisplaySimple) "), 0u);  // the help picture runs first, above it
    ASSERT_EQ(TopStateName(), "HelpMessageDialog");
    RunFrames(10, 0.06f);  // the help picture fades in before it takes clicks
    EXPECT_TRUE(IsVisible(app->m_nDlgHelpSmall));
    ASSERT_TRUE(ClickControl(app->m_nDlgHelpSmall, "IDC_EXIT", 0.06f));
    // Then the presets, until their cancel button closes them.
    ASSERT_TRUE(RunUntilTop("DisplaySimple"));
    CloseDisplayPresets();
    ASSERT_TRUE(RunUntilTop("RunAquarium"));
    EXPECT_EQ(JournalPrefixCount("(DisplaySimple) ReturnGameState"), 1u);

    // Taken once: slow frames no longer show the button.
    RunFrames(60, 0.06f);
    EXPECT_FALSE(IsVisible(app->m_nDlgSlowButton));
    EXPECT_EQ(TopStateName(), "RunAquarium");
}

TEST_F(MainScreen, TheSecondSlowHintOpensThePresetsWithoutTheHelpPicture) {
    Enter(0);
    User()->help07Shown = 1;
    RunFrames(30, 0.06f);
    ASSERT_TRUE(ClickControl(app->m_nDlgSlowButton, "IDC_IMAGE_1", 0.06f));
    EXPECT_EQ(User()->slowHintShown, 1);
    RunFrames(2, 0.06f);
    EXPECT_EQ(TopStateName(), "DisplaySimple");
    CloseDisplayPresets();
    EXPECT_EQ(JournalPrefixCount("(DisplaySimple) ReturnGameState"), 1u);
    EXPECT_EQ(JournalPrefixCount("(HelpMessageDialog) "), 0u);
    EXPECT_EQ(TopStateName(), "RunAquarium");
}

TEST_F(MainScreen, ALeftClickOnAFishFollowsItAndAClickOnEmptyWaterOrARightClickStops) {
    Enter(3);
    SettleCamera();
    for (const int32_t stopButton : {0, 1}) {
        SCOPED_TRACE(stopButton);
        int32_t fish = -1, x = 0, y = 0;
        ASSERT_TRUE(FishOnScreen(&fish, &x, &y));
        MoveMouse(x, y);
        PressMouse(0);
        RunFrames(1);
        ReleaseMouse(0);
        EXPECT_EQ(app->m_CameraRequest.followMode, 1);
        EXPECT_NE(app->m_CameraRequest.targetFishId, -1);
        bool inTank = false;
        for (auto& f : Tank()->fish) inTank |= f->engineFishId == app->m_CameraRequest.targetFishId;
        EXPECT_TRUE(inTank);
        RunFrames(1);
        EXPECT_EQ(app->m_CameraRequest.followMode, 1);  // the release does not stop it
        EXPECT_EQ(app->m_pTankController->m_CameraRequest.followMode, 1);

        SettleCamera();
        ASSERT_TRUE(EmptyWater(&x, &y));
        MoveMouse(x, y);
        PressMouse(stopButton);
        RunFrames(1);
        ReleaseMouse(stopButton);
        RunFrames(1);
        EXPECT_EQ(app->m_CameraRequest.followMode, 0);
        EXPECT_EQ(app->m_CameraRequest.targetFishId, -1);
        SettleCamera();
    }
}

TEST_F(MainScreen, ALeftPressOnTheFrontGlassTapsItUnlessACameraMoveOrAMenuHasTheClick) {
    Enter(0);
    SettleCamera();
    CTankObject_DX* tank = Renderer()->TankModel();
    ASSERT_NE(tank, nullptr);
    const D3DXVECTOR3 glass((tank->m_vInnerMin.x + tank->m_vInnerMax.x) * 0.5f, tank->m_vBoundsMax.y * 0.5f, 0.0f);
    int32_t gx = 0, gy = 0, mx = 0, my = 0;
    ASSERT_TRUE(ScreenOf(glass, &gx, &gy));
    ASSERT_TRUE(ControlCentre(app->m_nDlgSideMenu, "IDC_ICON_5_1", &mx, &my));
    const struct {
        const char* name;
        bool following, cameraMoving, overMenu;
        bool tap;
    } cases[] = {
        {"plain", false, false, false, true},
        {"following a fish", true, false, false, false},
        {"camera moving", false, true, false, false},
        {"over the side menu", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t x = c.overMenu ? mx : gx, y = c.overMenu ? my : gy;
        Renderer()->SetPickRay(x, y);
        D3DXVECTOR3 expected(0, 0, 0);
        ASSERT_TRUE(Renderer()->PickFrontGlass(&expected));  // the glass is under the cursor in every case
        app->ResetTankFrameInput();
        app->m_Mouse.x = app->m_Mouse.lastX = static_cast<int16_t>(x);
        app->m_Mouse.y = app->m_Mouse.lastY = static_cast<int16_t>(y);
        app->m_Mouse.pressed[0] = app->m_Mouse.held[0] = 1;
        app->m_CameraRequest.followMode = c.following ? 1 : 0;
        app->m_pTankController->m_CameraRequest.followMode = c.following ? 1 : 0;
        Renderer()->m_fTransitionLeft = c.cameraMoving ? 0.5f : CTankRenderer::kIdleTransition;
        app->RunAquarium(false, false);
        EXPECT_EQ(app->m_FrameInput.tapGlass, c.tap ? 1 : 0);
        if (c.tap) {
            EXPECT_EQ(app->m_FrameInput.tapStrength, 800);
            EXPECT_EQ(app->m_FrameInput.targetFishId, -1);
            EXPECT_NEAR(app->m_FrameInput.tapX, expected.x, 1e-3f);
            EXPECT_NEAR(app->m_FrameInput.tapY, expected.y, 1e-3f);
            EXPECT_NEAR(app->m_FrameInput.tapZ, 0.0f, 1e-3f);
        }
        if (c.following) {
            EXPECT_EQ(app->m_CameraRequest.followMode, 0);  // the press stopped the follow
        }
        app->m_Mouse.pressed[0] = app->m_Mouse.held[0] = 0;
        app->m_CameraRequest.followMode = 0;
        app->m_pTankController->m_CameraRequest.followMode = 0;
        Renderer()->m_fTransitionLeft = CTankRenderer::kIdleTransition;
        app->ResetTankFrameInput();
    }
}

TEST_F(MainScreen, DragsAndTheWheelSteerTheCameraByATenthOfTheirPixels) {
    Enter(0);
    SettleCamera();
    const struct {
        int32_t button;
        int32_t dx, dy;
        float CameraRequest::*field;
        float value;
    } cases[] = {
        {1, -10, 0, &CameraRequest::moveX, 1.0f},  // right drag 10 pixels to the left
        {1, 0, 10, &CameraRequest::moveY, 1.0f},   // right drag 10 pixels down
        {2, 0, -10, &CameraRequest::tilt, 1.0f},   // middle drag 10 pixels up
        {2, 10, 0, &CameraRequest::turn, -1.0f},   // middle drag 10 pixels to the right
    };
    float CameraRequest::*const fields[] = {&CameraRequest::moveX, &CameraRequest::moveY, &CameraRequest::moveZ,
                                            &CameraRequest::tilt, &CameraRequest::turn};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        MoveMouse(300, 300);
        RunFrames(1);
        PressMouse(c.button);
        RunFrames(1);
        MoveMouse(300 + c.dx, 300 + c.dy);
        RunFrames(1);
        for (auto f : fields) EXPECT_NEAR(app->m_CameraRequest.*f, f == c.field ? c.value : 0.0f, 1e-4f);
        ReleaseMouse(c.button);
        RunFrames(1);
    }
    MoveMouse(300, 300);
    RunFrames(1);
    Wheel(120);
    RunFrames(1);
    EXPECT_NEAR(app->m_CameraRequest.moveZ, -12.0f, 1e-4f);
    EXPECT_EQ(app->m_Mouse.wheelDelta, 0);
    RunFrames(1);
    EXPECT_NEAR(app->m_CameraRequest.moveZ, 0.0f, 1e-4f);  // one notch moves one frame
}

TEST_F(MainScreen, TheSideMenuClosesTenSecondsAfterTheCursorLeftAndOpensWithoutActingOnTheIcon) {
    Enter(0);
    EXPECT_TRUE(IsVisible(app->m_nDlgSideMenu));
    EXPECT_FALSE(IsVisible(app->m_nDlgMenuButton));
    RunFrames(270);  // nine seconds
    EXPECT_TRUE(IsVisible(app->m_nDlgSideMenu));
    RunFrames(60);
    EXPECT_FALSE(IsVisible(app->m_nDlgSideMenu));
    EXPECT_TRUE(IsVisible(app->m_nDlgMenuButton));

    // A click on the closed menu's finish icon opens the menu and does nothing else.
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ControlCentre(app->m_nDlgSideMenu, "IDC_ICON_9_1", &x, &y));
    MoveMouse(x, y);
    PressMouse(0);
    ReleaseMouse(0);
    RunFrames(1);
    EXPECT_TRUE(IsVisible(app->m_nDlgSideMenu));
    RunFrames(2);  // a hide without fade ends in the next frame
    EXPECT_FALSE(IsVisible(app->m_nDlgMenuButton));
    EXPECT_EQ(TopStateName(), "RunAquarium");
    EXPECT_EQ(app->m_nRunAquariumStage, 2);

    // Held open while the cursor stays on it.
    RunFrames(400);
    EXPECT_TRUE(IsVisible(app->m_nDlgSideMenu));

    // The menu button opens it again after it closed.
    MoveMouse(100, 300);
    RunFrames(330);
    ASSERT_FALSE(IsVisible(app->m_nDlgSideMenu));
    ASSERT_TRUE(ClickControl(app->m_nDlgMenuButton, "IDC_IMAGE_1"));
    RunFrames(1);
    EXPECT_TRUE(IsVisible(app->m_nDlgSideMenu));
    EXPECT_FALSE(IsVisible(app->m_nDlgMenuButton));
}

TEST_F(MainScreen, TheMoveToIconOpensItsSubmenuWhichARightClickClosesAndWhoseIconsAct) {
    Enter(0);
    ASSERT_TRUE(ClickControl(app->m_nDlgSideMenu, "IDC_ICON_7_1"));
    EXPECT_EQ(app->m_nMenuSelection, 6);
    EXPECT_TRUE(IsVisible(app->m_nDlgSideMoveTo));
    EXPECT_TRUE(IsVisible(app->m_nDlgBackButton));
    MoveMouse(100, 300);
    RunFrames(2);
    EXPECT_EQ(app->m_nMenuIconState[0][6], 3);  // held pressed while its submenu is open

    PressMouse(1);
    RunFrames(1);
    ReleaseMouse(1);
    RunFrames(2);
    EXPECT_EQ(app->m_nMenuSelection, 0);
    EXPECT_FALSE(IsVisible(app->m_nDlgSideMoveTo));
    EXPECT_NE(app->m_nMenuIconState[0][6], 3);

    // The album icon of the submenu: the album runs, then the tank fades in again.
    ASSERT_TRUE(ClickControl(app->m_nDlgSideMenu, "IDC_ICON_7_1"));
    RunFrames(1);
    ASSERT_TRUE(ClickControl(app->m_nDlgSideMoveTo, "IDC_ICON_3_1"));
    EXPECT_EQ(app->m_nMenuSelection, 0);
    EXPECT_EQ(app->m_nRunAquariumStage, 1);
    // Without photos the album says so in a small box and returns when it is closed.
    for (int32_t i = 0; i < 120 && JournalPrefixCount("(Album) ReturnGameState") == 0; ++i) {
        if (TopStateName() == "GenericMessageDialog" && app->m_nMessageDialog >= 0) {
            RunFrames(20);
            ClickControl(app->m_nMessageDialog, "IDC_01");
        }
        RunFrames(1);
    }
    EXPECT_EQ(JournalPrefixCount("(Album) ReturnGameState"), 1u);
    EXPECT_EQ(JournalCount("(RunAquarium) sStage Change: 1"), 2u);  // the start runs again after the album
}

TEST_F(MainScreen, TheFinishConfirmationSavesTheUserOnceAndReturns) {
    Enter(1);
    const std::filesystem::path file = appData.path() / "Coralline" / "NereoBrineWater_Glide" / "Tester.usr";
    for (const char* answer : {"IDC_02", "IDC_01"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(ClickControl(app->m_nDlgSideMenu, "IDC_ICON_9_1"));
        RunFrames(1);
        ASSERT_EQ(TopStateName(), "GenericMessageDialog");
        ASSERT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxYesNo);
        WCHAR title[512] = {};
        app->LoadLanguageString(105, title);
        EXPECT_EQ(std::u16string(app->m_szMessageTitle), std::u16string(title));
        EXPECT_FALSE(std::filesystem::exists(file));
        RunFrames(20);  // the box fades in before it takes clicks
        ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, answer));
        RunFrames(3);
    }
    EXPECT_EQ(JournalCount("SaveCurrentUser"), 1u);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(TopStateName(), "RunAquarium");
    EXPECT_EQ(JournalPrefixCount("(RunAquarium) ReturnGameState(0)"), 1u);
}

TEST_F(MainScreen, TheFirstVisitShowsTheTransferScreenOnceAndThenTheHelpPicture) {
    Enter(0, false);
    // The transfer screen's own picture, then the screen, closed with a yes to its question.
    ASSERT_TRUE(RunUntilTop("HelpMessageDialog"));
    RunFrames(20);
    ASSERT_TRUE(ClickControl(app->m_nDlgHelpSmall, "IDC_EXIT"));
    ASSERT_TRUE(RunUntilTop("TransferItems"));
    RunFrames(20);
    ASSERT_TRUE(ClickControl(app->m_nDlgTransfer, "IDC_CANCEL"));
    ASSERT_TRUE(RunUntilTop("GenericMessageDialog"));
    RunFrames(20);
    ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, "IDC_01"));
    // Then the main screen's help picture.
    ASSERT_TRUE(RunUntilTop("HelpMessageDialog"));
    RunFrames(20);
    EXPECT_TRUE(IsVisible(app->m_nDlgHelpSmall));
    EXPECT_EQ(JournalPrefixCount("(TransferItems) ReturnGameState"), 1u);
    ASSERT_TRUE(ClickControl(app->m_nDlgHelpSmall, "IDC_EXIT"));
    ASSERT_TRUE(RunUntilTop("RunAquarium"));
    RunFrames(60);
    EXPECT_EQ(TopStateName(), "RunAquarium");
    EXPECT_EQ(JournalPrefixCount("(TransferItems) ReturnGameState"), 1u);
    EXPECT_EQ(JournalPrefixCount("(HelpMessageDialog) ReturnGameState"), 2u);
    EXPECT_EQ(User()->firstVisitDone, 1);  // marked by the transfer screen as it closed
}

TEST_F(MainScreen, AUserWhoseTankIdIsMinusOneIsSentToTheShopAndNoSceneIsBuilt) { ExpectSentToShop(-1, true); }

TEST_F(MainScreen, AUserWhoseTankIdMatchesNoTankIsSentToTheShopAndNoSceneIsBuilt) { ExpectSentToShop(1, false); }

TEST_F(MainScreen, EveryFrameCopiesTheTanksConditionAndSkipsAMissingOne) {
    Enter(2);
    Tank()->condition.lightColor = 7;
    Tank()->condition.clock = -5;
    RunFrames(1);
    const TankConditionBlock* live = app->m_pTankController->GetTankCondition();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(Tank()->condition.lightColor, live->lightColor);
    EXPECT_EQ(Tank()->condition.clock, live->clock);
    EXPECT_EQ(Tank()->condition.waterQuality, live->waterQuality);
    for (auto& fish : Tank()->fish) EXPECT_NE(fish->engineFishId, 0);

    // Without an engine there is no condition to copy: the record keeps its own.
    Tank()->condition.lightColor = 7;
    std::unique_ptr<CNereoEngine> engine = std::move(app->m_pTankController->m_pEngine);
    app->RunAquarium(false, false);
    app->m_pTankController->m_pEngine = std::move(engine);
    EXPECT_EQ(Tank()->condition.lightColor, 7);
}

TEST_F(MainScreen, ChangeTankStepsThroughTheTanksAndWrapsAtBothEnds) {
    StartProgram();
    UserRecord* user = MakeUser(0);
    AddTank(user, 5);
    AddTank(user, 9);
    const struct {
        int32_t from, direction, to;
    } cases[] = {{1, 0, 5}, {5, 0, 9}, {9, 0, 1}, {1, 1, 9},
                 {9, 1, 5}, {5, 1, 1}, {5, 7, 5}};  // any other direction keeps the tank
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from * 10 + c.direction);
        for (auto& t : user->tanks)
            if (t->id == c.from) user->currentTank = t.get();
        user->currentTankId = c.from;
        app->m_bSceneDirty = false;
        app->m_fFade = 1.0f;
        app->PushGameState(&CAquariumApp::ChangeTank, c.direction);
        RunFrames(40);
        EXPECT_NE(TopStateName(), "ChangeTank");
        EXPECT_EQ(user->currentTankId, c.to);
        ASSERT_NE(user->currentTank, nullptr);
        EXPECT_EQ(user->currentTank->id, c.to);
        EXPECT_EQ(app->m_bSceneDirty, c.direction == 0 || c.direction == 1);
    }
}

}  // namespace
