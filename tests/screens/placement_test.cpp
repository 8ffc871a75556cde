// The object placement screen on the started program: storage items dragged onto the floor, objects
// dropped onto others, the full tank, the sale from storage, the image sets, a new main light, and leaving.
#include "tank_screen_fixture.h"

namespace {

// The usual course is BuildScene, AddToTank and PutAt for the records, Enter for the screen, then
// DragFirstRowTo and Drop. Records are watched through plain pointers: the lists own them through
// unique_ptr, so a record keeps its address when it moves between storage and tank.
class Placement : public TankScreenFixture {
protected:
    void SetUp() override {
        TankScreenFixture::SetUp();
        StartProgram();
        MakeUser(0);
    }
    // Pushes the screen with arg and runs it until it takes input.
    void Enter(int32_t arg = 0) {
        // Gives the tests the same cursor position at the start, away from the points they use
        // later.
        MoveMouse(20, 20);
        app->PushGameState(&CAquariumApp::PlaceObject, arg);
        RunFrames(3);
        ASSERT_TRUE(RunUntilTop("PlaceObject"));
        RunFrames(20);  // the dialogs fade in
        SettleCamera();
        // Stage 3 is the one that takes input. A fatal assertion leaves only Enter, not the test
        // that called it, so later failures may just follow from this one.
        ASSERT_EQ(app->m_nPlaceObjectStage, 3);
    }
    // The list may be one of the tank's or one of the user's storage. It owns the record; the
    // returned pointer is for looking only and is valid while some list or unique_ptr still holds
    // the record.
    ObjectRecord* AddToTank(RecordList<ObjectRecord>& list, const std::string& file, int32_t category, float fx,
                            float fz) {
        CatalogueEntry* e = Object(file);
        // An expectation rather than a fatal assertion, because GoogleTest allows the fatal kind
        // only in functions that return void.
        EXPECT_NE(e, nullptr) << file;
        list.push_back(Record(e, category, fx, fz));
        return list.back().get();
    }
    // A floor point at fractions of the tank's inner floor.
    D3DXVECTOR3 Floor(float fx, float fz) {
        // The fractions run from 0 to 1 between the inner walls: with x from -10 to 10, fx = 0.3
        // would give -4. The tank's model must be loaded, so BuildScene or Enter has to come
        // first.
        CTankObject_DX* tank = Renderer()->TankModel();
        return D3DXVECTOR3(tank->m_vInnerMin.x + (tank->m_vInnerMax.x - tank->m_vInnerMin.x) * fx, 0.0f,
                           tank->m_vInnerMin.z + (tank->m_vInnerMax.z - tank->m_vInnerMin.z) * fz);
    }
    // Places a record of the tank at a floor point before the screen is entered (tank size known only then).
    void PutAt(ObjectRecord* r, float fx, float fz) {
        const D3DXVECTOR3 p = Floor(fx, fz);
        // Only x and z are set, and only in the record. The scene takes them over when it is built
        // the next time.
        r->x = p.x;
        r->z = p.z;
    }
    // The scene is built once first, so that the tank's size is known when the records are placed.
    void BuildScene() {
        app->BuildTankScene(false);
        ASSERT_NE(Renderer()->TankModel(), nullptr);
        app->m_bSceneDirty = true;  // the screen builds it again with the records added here
    }
    // Presses on the first row of the storage list, then moves onto a floor point and keeps the button held.
    void DragFirstRowTo(const D3DXVECTOR3& floor) {
        // Rows count from 1, and the list needs a selected row before the press because the
        // selection decides which storage item is picked up.
        app->m_DialogControl.SetControlValue(app->m_nDlgPlacement, "IDC_STORAGE_LIST", 1);
        int32_t dx = 0, dy = 0, lx = 0, ly = 0;
        ASSERT_TRUE(app->m_DialogControl.GetDialogPos(app->m_nDlgPlacement, &dx, &dy));
        ASSERT_TRUE(app->m_DialogControl.GetControlPos(app->m_nDlgPlacement, "IDC_STORAGE_LIST", &lx, &ly));
        // Control positions are relative to their dialog, so both are added; the few extra pixels
        // put the cursor inside the first row.
        MoveMouse(dx + lx + 8, dy + ly + 6);
        // One frame with the cursor over the list before the button goes down, so that the move
        // and the press arrive as separate events.
        RunFrames(1);
        PressMouse(0);
        RunFrames(1);
        ASSERT_TRUE(app->m_bPlaceDrag);
        MoveMouseTo(floor);
        // The item leaves the list only once the cursor is off the dialog. If the dialog covered
        // this floor point, the drag would never turn into carrying an object.
        ASSERT_FALSE(app->IsMouseOverDialog(app->m_nDlgPlacement, false));
        RunFrames(3);
    }
    // An empty tank starts with the backgrounds; the storage radio button shows the storage list.
    void ChooseStorage() {
        ASSERT_TRUE(ClickControl(app->m_nDlgPlacement, "IDC_RADIO1"));
        RunFrames(2);
        ASSERT_EQ(app->m_nPlaceListMode, 1);
        app->m_DialogControl.SetControlValue(app->m_nDlgPlacement, "IDC_STORAGE_LIST", 1);
        RunFrames(1);
    }
    // Counts the occupied slots for basic models, each comparison adding 0 or 1. Comparing the
    // number before and after an action shows whether a model was loaded or unloaded.
    int32_t LoadedBasicModels() {
        int32_t n = 0;
        for (int32_t i = 0; i < CTankRenderer::kModelSlots; ++i) n += Renderer()->GetModel(MODEL_BASIC, i) != nullptr;
        return n;
    }
    void Drop() {
        // Releasing the button ends the carrying; two frames let the screen handle it and update
        // its lists.
        ReleaseMouse(0);
        RunFrames(2);
    }
    // Fetches a text from the program's own language table by its number, so the tests compare
    // messages without repeating their wording.
    std::u16string String(UINT id) {
        WCHAR text[512] = {};
        app->LoadLanguageString(id, text);
        return text;
    }
};

TEST_F(Placement, APlantTakenFromStorageAndDroppedOnTheFloorStaysThere) {
    BuildScene();
    // A tank that holds something opens with the storage list, an empty one with the backgrounds.
    // The stones also show the translucency, and stand far from the drop point at 0.3 and 0.4.
    PutAt(AddToTank(Tank()->objects, "stones.b3dx", MODEL_BASIC, 0, 0), 0.85f, 0.85f);
    AddToTank(User()->storagePlants, "ribbongrass.plnx", MODEL_PLANT, 0, 0);
    Enter();
    EXPECT_EQ(app->m_nPlaceListMode, 1);
    EXPECT_TRUE(IsVisible(app->m_nDlgPlacement));
    EXPECT_EQ(app->m_nViewMode, VIEW_PLACE_SELECTED);
    EXPECT_FLOAT_EQ(Tank()->objects.front()->opacity, 0.5f);  // the rest of the tank is translucent

    DragFirstRowTo(Floor(0.3f, 0.4f));
    // The item changes owner as soon as it is dragged onto the tank, not when it is dropped: it is
    // already in the tank's list and gone from storage while m_bPlaceNewObject is still set.
    ASSERT_EQ(Tank()->plants.size(), 1u);
    EXPECT_TRUE(User()->storagePlants.empty());
    EXPECT_TRUE(app->m_bPlaceNewObject);
    ObjectRecord* plant = Tank()->plants.front().get();
    EXPECT_EQ(app->m_NewObject, plant);
    EXPECT_FLOAT_EQ(plant->opacity, 0.99f);
    Drop();

    EXPECT_FALSE(app->m_bPlaceNewObject);
    ASSERT_EQ(Tank()->plants.size(), 1u);
    // Where the renderer's placement pick puts the plant from this cursor.
    Renderer()->SetSelection(plant->instanceId, MODEL_PLANT);
    Renderer()->SetPickRay(app->m_Mouse.x, app->m_Mouse.y);
    D3DXVECTOR3 expected(0, 0, 0);
    ASSERT_TRUE(Renderer()->PickPlacementPoint(&expected, 1));
    EXPECT_NEAR(plant->x, expected.x, 1e-3f);
    EXPECT_NEAR(plant->z, expected.z, 1e-3f);
    PlantInstance* instance = Renderer()->FindPlantInstance(plant->instanceId);
    ASSERT_NE(instance, nullptr);
    // The record and the renderer's instance hold separate positions, and the drop has to bring
    // both to the same place.
    EXPECT_NEAR(instance->position.x, plant->x, 1e-3f);
    EXPECT_EQ(std::u16string(app->m_DialogControl.GetControlText(app->m_nDlgPlacement, "IDC_STORAGE_LIST")),
              String(12));  // storage is empty now
}

TEST_F(Placement, AMovedDecorationDroppedOnAnotherGoesBackWhereItStood) {
    BuildScene();
    ObjectRecord* stones = AddToTank(Tank()->objects, "stones.b3dx", MODEL_BASIC, 0, 0);
    ObjectRecord* castle = AddToTank(Tank()->objects, "castle.b3dx", MODEL_BASIC, 0, 0);
    PutAt(stones, 0.2f, 0.3f);
    PutAt(castle, 0.5f, 0.5f);
    // The positions are copied first because the record's own change while it is carried.
    const float sx = stones->x, sz = stones->z, cx = castle->x, cz = castle->z;
    Enter();
    MoveMouseTo(D3DXVECTOR3(sx, 0, sz));
    RunFrames(1);
    ASSERT_EQ(app->m_NewObject, stones);  // the nearest object is highlighted
    // Pressing on the highlighted object picks it up. Unlike an item from storage it already had a
    // place in the tank, so a refused drop has a position to go back to.
    PressMouse(0);
    RunFrames(1);
    ASSERT_TRUE(app->m_bPlaceNewObject);
    MoveMouseTo(D3DXVECTOR3(cx, 0, cz));
    RunFrames(3);
    EXPECT_EQ(Renderer()->m_nPlacementState, 2);  // overlapping the castle
    Drop();
    EXPECT_FALSE(app->m_bPlaceNewObject);
    EXPECT_EQ(Tank()->objects.size(), 2u);
    EXPECT_FLOAT_EQ(stones->x, sx);
    EXPECT_FLOAT_EQ(stones->z, sz);
    EXPECT_FLOAT_EQ(castle->x, cx);
    EXPECT_FLOAT_EQ(castle->z, cz);
}

TEST_F(Placement, ANewDecorationDroppedOnAnotherGoesBackToStorage) {
    BuildScene();
    ObjectRecord* castle = AddToTank(Tank()->objects, "castle.b3dx", MODEL_BASIC, 0, 0);
    PutAt(castle, 0.4f, 0.5f);
    AddToTank(User()->storageObjects, "driftwood.b3dx", MODEL_BASIC, 0, 0);
    Enter();
    DragFirstRowTo(D3DXVECTOR3(castle->x, 0, castle->z));
    ASSERT_EQ(Tank()->objects.size(), 2u);
    // Read before the drop, since afterwards the record is in storage and this number is the only
    // way to ask whether its instance was removed. The new record is the last in the list, behind
    // the castle.
    const int32_t instance = Tank()->objects.back()->instanceId;
    EXPECT_EQ(Renderer()->m_nPlacementState, 2);
    Drop();
    EXPECT_FALSE(app->m_bPlaceNewObject);
    ASSERT_EQ(Tank()->objects.size(), 1u);
    // The castle must be the one that remains; the refused newcomer goes back to storage because
    // it never had a place in the tank.
    EXPECT_EQ(Tank()->objects.front().get(), castle);
    ASSERT_EQ(User()->storageObjects.size(), 1u);
    EXPECT_EQ(Renderer()->FindBasicInstance(instance), nullptr);
    EXPECT_EQ(app->m_NewObject, nullptr);
}

TEST_F(Placement, AFullTankRefusesPlantsAndDecorationsButFiltersDoNotCount) {
    const struct {
        const char* name;
        int32_t decorations, filters, plants;
        bool plantFromStorage;
        bool accepted;
        // Decorations and plants share a limit of 50. 48 decorations with 2 filters count as 48,
        // so a plant fits. 50 + 0 and 49 + 1 both reach the limit, and the message depends on what
        // was being dragged.
        UINT text;
    } cases[] = {
        {"48 decorations and 2 filters take a plant", 48, 2, 0, true, true, 0},
        {"50 decorations refuse a plant", 50, 0, 0, true, false, 67},
        {"49 decorations and a plant refuse a decoration", 49, 0, 1, false, false, 66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new user for each case starts with empty lists, so the counts contain only what is
        // added below.
        MakeUser(0);
        BuildScene();
        for (int32_t i = 0; i < c.decorations; ++i)
            PutAt(AddToTank(Tank()->objects, "stones.b3dx", MODEL_BASIC, 0, 0), 0.9f, 0.9f);
        for (int32_t i = 0; i < c.filters; ++i) AddToTank(Tank()->objects, "filter.b3dx", MODEL_FILTER, 0, 0);
        for (int32_t i = 0; i < c.plants; ++i)
            PutAt(AddToTank(Tank()->plants, "ribbongrass.plnx", MODEL_PLANT, 0, 0), 0.9f, 0.1f);
        if (c.plantFromStorage)
            AddToTank(User()->storagePlants, "redfeather.plnx", MODEL_PLANT, 0, 0);
        else
            AddToTank(User()->storageObjects, "driftwood.b3dx", MODEL_BASIC, 0, 0);
        app->m_bSceneDirty = true;
        Enter();
        // Taken after Enter and before the drag, so a difference can come only from the item being
        // picked up.
        const size_t before = Tank()->plants.size() + Tank()->objects.size();
        DragFirstRowTo(Floor(0.3f, 0.3f));
        if (c.accepted) {
            EXPECT_TRUE(app->m_bPlaceNewObject);
            EXPECT_EQ(Tank()->plants.size() + Tank()->objects.size(), before + 1);
            Drop();
        } else {
            EXPECT_FALSE(app->m_bPlaceNewObject);
            EXPECT_FALSE(app->m_bPlaceDrag);
            EXPECT_EQ(Tank()->plants.size() + Tank()->objects.size(), before);
            // A refused item must still be in storage, and neither drag nor carrying may stay
            // active behind the message box.
            EXPECT_EQ(User()->storagePlants.size() + User()->storageObjects.size(), 1u);
            EXPECT_EQ(TopStateName(), "GenericMessageDialog");
            EXPECT_EQ(std::u16string(app->m_szMessageTitle), String(62));
            EXPECT_EQ(std::u16string(app->m_szMessageText), String(c.text));
            // The button is still down from the drag. It has to come up before the OK button can
            // be clicked properly, and the box needs the frames to fade in.
            ReleaseMouse(0);
            RunFrames(20);
            ASSERT_TRUE(ClickControl(app->m_nMessageDialog, "IDC_01"));
            RunFrames(3);
        }
        // Leave, so that the next case starts afresh.
        app->m_nPlaceObjectStage = 6;
        // Setting the stage by hand skips the back button and whatever it may ask. FishStatus is
        // the state below, so seeing it on top means the screen is gone.
        ASSERT_TRUE(RunUntilTop("FishStatus"));
    }
}

TEST_F(Placement, SellingFromStorageAsksWithHalfThePriceAndRemovesTheItemOnYes) {
    CatalogueEntry* castle = Object("castle.b3dx");
    ASSERT_NE(castle, nullptr);
    // First the no, then the yes. The no leaves both the item and the screen in place, so the two
    // conditions below prepare things only in the first round.
    for (const char* answer : {"IDC_02", "IDC_01"}) {
        SCOPED_TRACE(answer);
        if (User()->storageObjects.empty()) AddToTank(User()->storageObjects, "castle.b3dx", MODEL_BASIC, 0, 0);
        if (app->m_nPlaceObjectStage != 3 || TopStateName() != "PlaceObject") {
            Enter();
            ChooseStorage();
        }
        app->m_DialogControl.SetControlValue(app->m_nDlgPlacement, "IDC_STORAGE_LIST", 1);
        RunFrames(1);
        ASSERT_TRUE(ClickControl(app->m_nDlgPlacement, "IDC_DELETE"));
        ASSERT_EQ(TopStateName(), "GenericMessageDialog");
        WCHAR format[512] = {}, text[512] = {};
        app->LoadLanguageString(112, format);
        // The expected question is built from the program's own format text, the castle's name and
        // half its catalogue price.
        win32::FormatW(text, 512, format, static_cast<const WCHAR*>(castle->name), castle->price / 2);
        EXPECT_EQ(std::u16string(app->m_szMessageText), std::u16string(text));
        EXPECT_EQ(std::u16string(app->m_szMessageTitle), String(111));
        RunFrames(20);
        ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, answer));
        RunFrames(20);  // the box fades out
        EXPECT_EQ(User()->storageObjects.size(), std::string(answer) == "IDC_01" ? 0u : 1u);
        EXPECT_EQ(User()->tokens, 1000);  // nothing is credited
        EXPECT_EQ(TopStateName(), "PlaceObject");
    }
}

TEST_F(Placement, AStorageItemWithoutANameKeepsItsRowSoTheRowsAfterItStayInPlace) {
    ObjectRecord* unnamed = AddToTank(User()->storagePlants, "ribbongrass.plnx", MODEL_PLANT, 0, 0);
    // The name is emptied, not the record, so the item still exists and must take up a row. Plants
    // are listed before decorations, which makes it row 1 and the castle row 2.
    unnamed->name[0] = 0;
    ObjectRecord* castle = AddToTank(User()->storageObjects, "castle.b3dx", MODEL_BASIC, 0, 0);
    Enter();
    ChooseStorage();
    EXPECT_EQ(std::u16string(app->m_DialogControl.GetControlText(app->m_nDlgPlacement, "IDC_STORAGE_LIST")),
              u"\n" + std::u16string(castle->name));
    app->m_DialogControl.SetControlValue(app->m_nDlgPlacement, "IDC_STORAGE_LIST", 2);
    RunFrames(1);
    ASSERT_TRUE(ClickControl(app->m_nDlgPlacement, "IDC_DELETE"));
    ASSERT_EQ(TopStateName(), "GenericMessageDialog");
    RunFrames(20);
    ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, "IDC_01"));
    RunFrames(3);
    // Selling row 2 must remove the castle and leave the plant. If the nameless item had lost its
    // row, the rows and the records behind them would no longer match.
    EXPECT_TRUE(User()->storageObjects.empty());
    ASSERT_EQ(User()->storagePlants.size(), 1u);
    EXPECT_EQ(User()->storagePlants.front().get(), unnamed);
}

TEST_F(Placement, AnItemMissingFromTheCataloguesCannotBeSold) {
    auto stray = std::make_unique<ObjectRecord>();
    stray->catalogueId = 987654;
    stray->category = MODEL_BASIC;
    // Six characters are the five letters and the terminating zero.
    std::char_traits<char16_t>::copy(stray->name, u"Stray", 6);
    User()->storageObjects.push_back(std::move(stray));
    Enter();
    ChooseStorage();
    // Starts as true, so that a query which did not fill it in could not pass for a disabled
    // button.
    bool enabled = true;
    ASSERT_TRUE(app->m_DialogControl.IsControlEnabled(app->m_nDlgPlacement, "IDC_DELETE", &enabled));
    EXPECT_FALSE(enabled);
    // The result is ignored on purpose. Whether or not the click reaches the button, no question
    // may open and the item must stay.
    ClickControl(app->m_nDlgPlacement, "IDC_DELETE");
    EXPECT_EQ(TopStateName(), "PlaceObject");
    EXPECT_EQ(User()->storageObjects.size(), 1u);
}

TEST_F(Placement, ASaleWhoseRecordLeftItsListDeletesNothing) {
    AddToTank(User()->storageObjects, "castle.b3dx", MODEL_BASIC, 0, 0);
    AddToTank(User()->storageObjects, "stones.b3dx", MODEL_BASIC, 0, 0);
    Enter();
    ChooseStorage();
    ASSERT_TRUE(ClickControl(app->m_nDlgPlacement, "IDC_DELETE"));
    ASSERT_EQ(TopStateName(), "GenericMessageDialog");
    // The castle's record goes elsewhere while the question is open.
    std::unique_ptr<ObjectRecord> castle = std::move(User()->storageObjects.front());
    // Moving the record out left an empty pointer in the list, which is removed here. The local
    // unique_ptr keeps the castle alive, so the program's pointer to it stays valid although no
    // list contains it.
    User()->storageObjects.erase(User()->storageObjects.begin());
    RunFrames(20);
    ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, "IDC_01"));
    RunFrames(3);
    // The sale has to look for the very record it asked about. Going by row would delete the
    // stones, which have moved up to the first place.
    ASSERT_EQ(User()->storageObjects.size(), 1u);
    EXPECT_EQ(app->m_NewObject, nullptr);
    EXPECT_EQ(TopStateName(), "PlaceObject");
}

TEST_F(Placement, AnEmptyNewTankStartsWithTheBackgroundsAndTheSetsLoadWhenAnotherRowIsChosen) {
    // The test chooses row 2 of the backgrounds and row 3 of the floors, so the catalogues must
    // have at least that many entries.
    ASSERT_GE(app->m_BackgroundCatalogue.size(), 2u);
    ASSERT_GE(app->m_FloorCatalogue.size(), 3u);
    MoveMouse(20, 20);
    // The argument 1 brings up a hint before the screen takes input, so Enter, which expects the
    // placement screen on top, cannot be used here.
    app->PushGameState(&CAquariumApp::PlaceObject, 1);
    RunFrames(3);
    ASSERT_TRUE(RunUntilTop("GenericMessageDialog"));
    EXPECT_EQ(std::u16string(app->m_szMessageTitle), String(84));
    EXPECT_EQ(std::u16string(app->m_szMessageText), String(83));
    EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxOkSmall);
    RunFrames(20);
    ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxOkSmall, "IDC_01"));
    ASSERT_TRUE(RunUntilTop("PlaceObject"));
    RunFrames(20);
    EXPECT_EQ(app->m_nPlaceListMode, 2);
    EXPECT_EQ(app->m_nPlaceArgument, 0);  // the hint is shown once
    EXPECT_EQ(app->m_nViewMode, VIEW_PLACE);

    // The background the tank has: nothing loads.
    CBackdropSet* before = Renderer()->m_pBackgroundSet.get();
    app->m_DialogControl.SetControlValue(app->m_nDlgPlacement, "IDC_STORAGE_LIST", 1);
    RunFrames(2);
    EXPECT_EQ(Renderer()->m_pBackgroundSet.get(), before);
    EXPECT_FALSE(IsVisible(app->m_nDlgLoadingSmall));

    // Another one loads with its companion.
    CBackdropSet* reflection = Renderer()->m_pBackgroundReflectionSet.get();
    app->m_DialogControl.SetControlValue(app->m_nDlgPlacement, "IDC_STORAGE_LIST", 2);
    RunFrames(3);
    // Rows and background numbers count from 1, the catalogue from 0, so row 2 is number 2 and
    // entry 1. The floors below follow the same rule: row 3 is entry 2.
    EXPECT_EQ(Tank()->backgroundNo, 2);
    ASSERT_NE(Renderer()->m_pBackgroundSet, nullptr);
    EXPECT_NE(Renderer()->m_pBackgroundSet.get(), before);
    EXPECT_EQ(std::u16string(Renderer()->m_pBackgroundSet->m_szName),
              std::u16string(app->m_BackgroundCatalogue[1]->name));
    ASSERT_NE(Renderer()->m_pBackgroundReflectionSet, nullptr);
    EXPECT_NE(Renderer()->m_pBackgroundReflectionSet.get(), reflection);

    // The floors.
    ASSERT_TRUE(ClickControl(app->m_nDlgPlacement, "IDC_RADIO3"));
    RunFrames(2);
    EXPECT_EQ(app->m_nPlaceListMode, 3);
    app->m_DialogControl.SetControlValue(app->m_nDlgPlacement, "IDC_STORAGE_LIST", 3);
    RunFrames(3);
    EXPECT_EQ(Tank()->floorNo, 3);
    // Choosing a floor must not touch the background picked before, although both use the same
    // list control.
    EXPECT_EQ(Tank()->backgroundNo, 2);
    ASSERT_NE(Renderer()->m_pFloorSet, nullptr);
    EXPECT_EQ(std::u16string(Renderer()->m_pFloorSet->m_szName), std::u16string(app->m_FloorCatalogue[2]->name));
}

TEST_F(Placement, ANewMainLightIsPlacedWithTheDialogsHiddenAndGoesToStorageOffTheFloor) {
    ObjectRecord* light = AddToTank(Tank()->mainLights, "light_60.b3dx", MODEL_MAIN_LIGHT, 0, 0);
    light->switchedOn = 1;
    app->m_bPlaceNewObject = true;
    // This is how a record is handed to the screen for placing: the flag and the pointer are set
    // before the state is pushed. The flag alone is not enough; without a record the screen clears
    // it.
    app->m_NewObject = light;
    Enter();
    EXPECT_EQ(app->m_nViewMode, VIEW_PLACE_LIGHT);
    EXPECT_FALSE(IsVisible(app->m_nDlgPlacement));
    EXPECT_FALSE(IsVisible(app->m_nDlgBackButton));
    EXPECT_TRUE(app->m_bPlaceNewObject);
    // Above the water: no floor under the cursor.
    MoveMouse(200, 5);
    PressMouse(0);
    RunFrames(1);
    Drop();
    // The drop without a floor under the cursor ends the carrying, and the light moves from the
    // tank's list to storage instead of being lost.
    EXPECT_FALSE(app->m_bPlaceNewObject);
    EXPECT_TRUE(Tank()->mainLights.empty());
    ASSERT_EQ(User()->storageMainLights.size(), 1u);
    EXPECT_EQ(User()->storageMainLights.front().get(), light);
}

TEST_F(Placement, AMainLightFromStorageReplacesTheTanksOneAndSwitchesOffLitDecorationsBeyondThePower) {
    BuildScene();
    ObjectRecord* old = AddToTank(Tank()->mainLights, "light_60.b3dx", MODEL_MAIN_LIGHT, 0, 0);
    old->switchedOn = 1;
    // Decorations with a light of their own (the hood model has one light marker), and a plain one.
    ObjectRecord* lit[3] = {AddToTank(Tank()->objects, "light_120.b3dx", MODEL_BASIC, 0, 0),
                            AddToTank(Tank()->objects, "light_120.b3dx", MODEL_BASIC, 0, 0),
                            AddToTank(Tank()->objects, "stones.b3dx", MODEL_BASIC, 0, 0)};
    for (ObjectRecord* r : lit) {
        PutAt(r, 0.8f, 0.8f);
        r->switchedOn = 1;
    }
    ObjectRecord* fresh = AddToTank(User()->storageMainLights, "light_120.b3dx", MODEL_MAIN_LIGHT, 0, 0);
    Enter();
    // The markers are counted on the object's instance, so this works only after Enter has built
    // the scene. It is fatal because the budget checked below rests on one marker per hood.
    ASSERT_EQ(app->CountLightMarkers(lit[0]), 1);
    EXPECT_EQ(app->CountLightMarkers(lit[2]), 0);

    DragFirstRowTo(Floor(0.3f, 0.3f));
    // The swap happens during the drag, before the drop: a tank has one main light, so the new one
    // takes its place and the old one goes to storage.
    ASSERT_EQ(Tank()->mainLights.size(), 1u);
    EXPECT_EQ(Tank()->mainLights.front().get(), fresh);
    ASSERT_EQ(User()->storageMainLights.size(), 1u);
    EXPECT_EQ(User()->storageMainLights.front().get(), old);
    EXPECT_EQ(fresh->switchedOn, 1);
    EXPECT_EQ(Tank()->condition.lightOn, 0);
    EXPECT_EQ(Renderer()->m_bLightOn, 0);
    EXPECT_EQ(app->m_nViewMode, VIEW_PLACE_LIGHT);
    // The first hood uses up the budget of one and the second no longer fits. The stones have no
    // marker at all, but they come after that point and are switched off too.
    EXPECT_EQ(lit[0]->switchedOn, 1);  // within the budget of one light
    EXPECT_EQ(lit[1]->switchedOn, 0);
    EXPECT_EQ(lit[2]->switchedOn, 0);  // everything after the budget ran out
    Drop();
    EXPECT_FALSE(app->m_bPlaceNewObject);
    EXPECT_EQ(Tank()->mainLights.size(), 1u);
}

TEST_F(Placement, ADragFromTheBackgroundListTakesNothingOutOfStorage) {
    AddToTank(User()->storagePlants, "ribbongrass.plnx", MODEL_PLANT, 0, 0);
    Enter();
    ASSERT_EQ(app->m_nPlaceListMode, 2);  // the empty tank starts with the backgrounds
    app->m_DialogControl.SetControlValue(app->m_nDlgPlacement, "IDC_STORAGE_LIST", 1);
    // The steps of DragFirstRowTo are repeated here because that helper insists that a drag
    // begins, and here none may. The control is the same, but its rows are backgrounds now, so row
    // 1 must not be taken for the plant in storage.
    int32_t dx = 0, dy = 0, lx = 0, ly = 0;
    ASSERT_TRUE(app->m_DialogControl.GetDialogPos(app->m_nDlgPlacement, &dx, &dy));
    ASSERT_TRUE(app->m_DialogControl.GetControlPos(app->m_nDlgPlacement, "IDC_STORAGE_LIST", &lx, &ly));
    MoveMouse(dx + lx + 8, dy + ly + 6);
    RunFrames(1);
    PressMouse(0);
    RunFrames(1);
    EXPECT_FALSE(app->m_bPlaceDrag);
    MoveMouseTo(Floor(0.3f, 0.3f));
    RunFrames(3);
    Drop();
    EXPECT_EQ(User()->storagePlants.size(), 1u);
    EXPECT_TRUE(Tank()->plants.empty());
    EXPECT_FALSE(app->m_bPlaceNewObject);
}

TEST_F(Placement, WithoutACurrentTankTheScreenReturnsAtOnce) {
    User()->currentTank = nullptr;
    // The pointer and the number both name the current tank, so both are cleared.
    User()->currentTankId = -1;
    // Set beforehand to show that the early return also ends a pending placement.
    app->m_bPlaceNewObject = true;
    app->PushGameState(&CAquariumApp::PlaceObject, 0);
    RunFrames(2);
    EXPECT_EQ(TopStateName(), "FishStatus");
    EXPECT_FALSE(app->m_bPlaceNewObject);
    size_t returns = 0;
    // rfind with position 0 matches only at the start of the line, and each match adds 1. Exactly
    // one return is required, since a second would also pop the state underneath.
    for (const std::string& t : JournalTexts()) returns += t.rfind("(PlaceObject) ReturnGameState(0)", 0) == 0;
    EXPECT_EQ(returns, 1u);
}

TEST_F(Placement, AnItemWithoutAModelGoesBackToStorageAndUnloadsNothing) {
    BuildScene();
    ObjectRecord* stones = AddToTank(Tank()->objects, "stones.b3dx", MODEL_BASIC, 0, 0);
    PutAt(stones, 0.8f, 0.8f);
    auto stray = std::make_unique<ObjectRecord>();
    stray->catalogueId = 987654;
    stray->category = MODEL_BASIC;
    std::char_traits<char16_t>::copy(stray->name, u"Stray", 6);
    ObjectRecord* strayRecord = stray.get();
    User()->storageObjects.push_back(std::move(stray));
    Enter();
    // Counted after Enter, when the models of the tank are loaded, so that only the stray item can
    // change the number.
    const int32_t slots = LoadedBasicModels();
    DragFirstRowTo(Floor(0.3f, 0.3f));
    ASSERT_TRUE(app->m_bPlaceNewObject);  // carried, though the scene could not take it
    // The instance number stays at -1 because there is no model to make an instance from. Putting
    // the item back must not take this number for a real instance.
    EXPECT_EQ(strayRecord->instanceId, -1);
    int32_t x = 0, y = 0;
    // Dropping over the storage list is the way to put a carried item back.
    ASSERT_TRUE(ControlCentre(app->m_nDlgPlacement, "IDC_STORAGE_LIST", &x, &y));
    MoveMouse(x, y);
    RunFrames(1);
    Drop();
    EXPECT_FALSE(app->m_bPlaceNewObject);
    ASSERT_EQ(User()->storageObjects.size(), 1u);
    EXPECT_EQ(User()->storageObjects.front().get(), strayRecord);
    ASSERT_EQ(Tank()->objects.size(), 1u);
    EXPECT_EQ(LoadedBasicModels(), slots);
    // The stones must still have their model: returning an item that never had one may not free
    // somebody else's.
    EXPECT_NE(app->m_pTankController->GetBasicModelOfInstance(stones->instanceId), nullptr);
}

TEST_F(Placement, CarryingNeverStartsWithoutARecordAndAnObjectWithoutAnInstanceHasNoLightMarkers) {
    // The flag without a record to carry, a combination the screen has to clear on entry instead
    // of using the null pointer.
    app->m_bPlaceNewObject = true;
    app->m_NewObject = nullptr;
    Enter();
    EXPECT_FALSE(app->m_bPlaceNewObject);
    ObjectRecord loose;
    loose.category = MODEL_BASIC;
    // A number that belongs to no instance in the scene. The count must be 0 for it, and for a
    // null record as well.
    loose.instanceId = 12345;
    EXPECT_EQ(app->CountLightMarkers(&loose), 0);
    EXPECT_EQ(app->CountLightMarkers(nullptr), 0);
}

TEST_F(Placement, LeavingAsksOnTheFirstVisitAndRestoresTheTanksOpacity) {
    BuildScene();
    PutAt(AddToTank(Tank()->objects, "stones.b3dx", MODEL_BASIC, 0, 0), 0.5f, 0.5f);
    PutAt(AddToTank(Tank()->plants, "ribbongrass.plnx", MODEL_PLANT, 0, 0), 0.2f, 0.5f);
    // With the first visit still open the help box comes up before the screen takes input, so the
    // test enters by hand and closes the box itself.
    User()->firstVisitDone = 0;
    MoveMouse(20, 20);
    app->PushGameState(&CAquariumApp::PlaceObject, 0);
    ASSERT_TRUE(RunUntilTop("HelpMessageDialog"));
    RunFrames(20);
    ASSERT_TRUE(ClickControl(app->m_nDlgHelpSmall, "IDC_EXIT"));
    ASSERT_TRUE(RunUntilTop("PlaceObject"));
    RunFrames(20);
    EXPECT_FLOAT_EQ(Tank()->objects.front()->opacity, 0.5f);
    // The no must leave the screen usable, because the second round clicks the same back button
    // again; only the yes leaves.
    for (const char* answer : {"IDC_02", "IDC_01"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(ClickControl(app->m_nDlgBackButton, "IDC_IMAGE_1"));
        RunFrames(1);
        ASSERT_EQ(TopStateName(), "GenericMessageDialog");
        EXPECT_EQ(std::u16string(app->m_szMessageTitle), String(126));
        RunFrames(20);
        ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, answer));
        RunFrames(3);
    }
    EXPECT_NE(TopStateName(), "PlaceObject");
    // The screen made the tank's objects translucent by changing their records. It must set them
    // back to 1 on leaving, or they would stay translucent in the normal view.
    EXPECT_FLOAT_EQ(Tank()->objects.front()->opacity, 1.0f);
    EXPECT_FLOAT_EQ(Tank()->plants.front()->opacity, 1.0f);
    EXPECT_TRUE(JournalHas("(PlaceObject) sStage Change: 7"));
}

}  // namespace
