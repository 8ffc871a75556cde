// The shop on the started program with the program folder's catalogues: the entrance's buttons, the
// stock, the department lists with their prices, and purchases of fish, tanks and objects clicked
// through the dialogs as the user does.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DIBText.h"
#include "screen_fixture.h"
#include "tank/ModelCategory.h"
#include "tank/TankController.h"
#include "tank/TankRenderer.h"
#include "win32/utf.h"

namespace {

// A null text becomes an empty string, so callers can compare the result directly.
std::string U8(const WCHAR* s) { return s ? win32::Utf16ToUtf8(s) : std::string(); }

// Splits at newlines. Empty text gives no rows rather than one empty row, which lets a test check
// for an empty list. A newline at the very end would add an empty last row: "A\n" gives "A" and
// "".
std::vector<std::string> Rows(const WCHAR* text) {
    std::vector<std::string> rows;
    std::string all = U8(text), row;
    if (all.empty()) return rows;
    for (char c : all) {
        if (c == '\n') {
            rows.push_back(row);
            row.clear();
        } else {
            row += c;
        }
    }
    rows.push_back(row);
    return rows;
}

// Drives the shop through its dialogs. StartShop comes first, since it creates both the
// application and the user. A visit is then Enter, SelectRow, Buy where wanted, and Leave; without
// Leave the next Enter would stack a department on the one still open.
class ShopTest : public ScreenFixture {
protected:
    // The started program with its catalogues and a user with plenty of tokens and no tank.
    void StartShop() {
        Start();
        // An empty state under the screens under test, so that the title never runs.
        app->PushGameState(&CAquariumApp::EmptyGameState, -1);
        ASSERT_EQ(RunFrames(2), S_OK);
        app->ChangeToEXEPath();
        // The catalogues may be loaded already after the first frames, and loading them a second
        // time is avoided.
        if (app->m_FishCatalogue.empty()) app->LoadCatalogues();
        ASSERT_FALSE(app->m_FishCatalogue.empty());
        // The application's own user is released before its pointer is replaced below.
        app->ReleaseCurrentUser();
        user = new UserRecord;
        win32::FormatW(user->name, 14, u"%s", u"Shopper");
        user->tokens = 100000;
        user->clock.wYear = 2024;
        user->clock.wMonth = 5;
        user->clock.wDay = 14;
        // The fake system clock starts at noon on the same day. The hour 9 tells the two apart: a
        // date with hour 9 was taken from the user's calendar.
        user->clock.wHour = 9;
        app->m_pCurrentUser = user;
        app->m_bDemoUser = false;
    }
    // The list holds the record through a unique_ptr, so the returned pointer stays valid when
    // more tanks are added. Without current the user's current tank and its id are left as they
    // were.
    TankRecord* AddTank(int32_t id, int32_t catalogueId, bool current) {
        user->tanks.push_back(std::make_unique<TankRecord>());
        TankRecord* t = user->tanks.back().get();
        t->id = id;
        t->catalogueId = catalogueId;
        win32::FormatW(t->name, 64, u"Tank %d", id);
        if (current) {
            user->currentTank = t;
            user->currentTankId = id;
        }
        return t;
    }
    // The record is added first and the position worked out from the new list size: the first
    // object stands at x 15, the second at 20. The returned pointer survives later additions to
    // the list.
    ObjectRecord* AddObject(RecordList<ObjectRecord>& list, int32_t catalogueId, int32_t category, bool on) {
        list.push_back(std::make_unique<ObjectRecord>());
        ObjectRecord* o = list.back().get();
        o->catalogueId = catalogueId;
        o->category = category;
        o->switchedOn = on ? 1 : 0;
        o->x = 10.0f + 5.0f * static_cast<float>(list.size());
        o->y = 0.0f;
        o->z = 10.0f;
        return o;
    }
    // Pushes a department with its code and runs it to its browsing stage.
    void Enter(GameStateHandler state, int32_t code) {
        // A failed ASSERT in here leaves only this helper. The test that called it goes on, as
        // with the other void helpers.
        app->PushGameState(state, code);
        ASSERT_EQ(RunFrames(4), S_OK);
    }
    std::vector<std::string> ListRows() {
        return Rows(app->m_DialogControl.GetControlText(app->m_nDlgShopMenu, "IDC_LIST"));
    }
    std::string Text(int32_t dialog, const char* control) {
        return U8(app->m_DialogControl.GetControlText(dialog, control));
    }
    bool Enabled(int32_t dialog, const char* control) {
        // The false start value is what remains if the call writes nothing.
        bool enabled = false;
        app->m_DialogControl.IsControlEnabled(dialog, control, &enabled);
        return enabled;
    }
    bool Shown(int32_t dialog, const char* control) {
        bool visible = false;
        app->m_DialogControl.IsControlVisible(dialog, control, &visible);
        return visible;
    }
    // Rows count from 1. The value is set directly instead of by a click, and the two frames give
    // the department time to notice the new row and load its preview.
    void SelectRow(int32_t row) {
        app->m_DialogControl.SetControlValue(app->m_nDlgShopMenu, "IDC_LIST", row);
        ASSERT_EQ(RunFrames(2), S_OK);
    }
    // Notices are compared with the language library's own string for the id, so the tests do not
    // repeat its wording.
    std::string LanguageString(UINT id) {
        WCHAR text[512];
        app->LoadLanguageString(id, text);
        return U8(text);
    }
    // Clicks "Buy" on the selected row, closes a notice when one comes (and reports its text), then
    // answers the naming dialog or the question.
    struct Purchase {
        std::string notice;       // the notice's text, "" when none came
        std::string defaultName;  // what the naming dialog proposed ("" for a question)
    };
    // A row must be selected before the call. A nameDialog of 0 or more is the naming dialog to
    // expect; -1 means that a yes/no question should come. The checks are EXPECTs because a
    // function that returns a value cannot use ASSERT. Only one frame has run since the last click
    // when this returns, so callers run more before they look at the results.
    Purchase Buy(int32_t nameDialog, bool accept = true) {
        Purchase p;
        EXPECT_TRUE(Enabled(app->m_nDlgShopMenu, "IDC_PURCHASE"));
        EXPECT_TRUE(ClickControl(app->m_nDlgShopMenu, "IDC_PURCHASE"));
        // The frames give the notice or the next dialog time to appear.
        EXPECT_EQ(RunFrames(20), S_OK);
        if (IsVisible(app->m_nDlgMsgBoxOkSmall)) {
            p.notice = Text(app->m_nDlgMsgBoxOkSmall, "IDC_TEXT");
            // A notice is expected to carry the same title, language string 57, whatever its text.
            EXPECT_EQ(Text(app->m_nDlgMsgBoxOkSmall, "IDC_TITLE"), LanguageString(57));
            EXPECT_TRUE(ClickControl(app->m_nDlgMsgBoxOkSmall, "IDC_01"));
            EXPECT_EQ(RunFrames(20), S_OK);
        }
        if (nameDialog >= 0) {
            EXPECT_TRUE(IsVisible(nameDialog));
            p.defaultName = Text(nameDialog, "IDC_EDIT1");
            EXPECT_TRUE(ClickControl(nameDialog, accept ? "IDC_ACCEPT" : "IDC_CANCEL"));
        } else {
            EXPECT_TRUE(IsVisible(app->m_nDlgMsgBoxYesNo));
            EXPECT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, accept ? "IDC_01" : "IDC_02"));
        }
        return p;
    }
    // The right button's release leaves a department.
    void Leave() {
        // Both messages go out before a frame runs, so the department has to handle a complete
        // click that arrived between two frames.
        PressMouse(1);
        ReleaseMouse(1);
        ASSERT_EQ(RunFrames(2), S_OK);
    }
    // Runs frames one by one until the placement screen is on top (then returns its argument) or
    // count frames have run without it (-2).
    int32_t RunUntilPlacement(int32_t count = 30) {
        // The stack is looked at before a frame runs, so a placement screen already on top uses up
        // none. A failed frame gives -3. Both negative results differ from the arguments 0 and 1
        // that the tests expect.
        for (int32_t i = 0; i < count; ++i) {
            const GameStateEntry& top = app->m_GameStates[app->m_nGameStateTop];
            if (top.handler == static_cast<GameStateHandler>(&CAquariumApp::PlaceObject)) return top.param;
            if (RunFrames(1) != S_OK) return -3;
        }
        return -2;
    }
    // The rows of the stock fish of the catalogue's species in order: "<name> 1" .. "<name> 5".
    std::vector<std::string> StockRows(const std::vector<int32_t>& perSpecies) {
        // The numbers are positions within a species, not marks of single fish. With 4 fish left
        // the rows end at 4 and show no gap, whichever fish was sold. The vector must not be
        // longer than the catalogue.
        std::vector<std::string> rows;
        for (size_t s = 0; s < perSpecies.size(); ++s)
            for (int32_t i = 1; i <= perSpecies[s]; ++i)
                rows.push_back(U8(app->m_FishCatalogue[s]->name) + " " + std::to_string(i));
        return rows;
    }

    // The same record that StartShop hands to the application as its current user. The tests read
    // and change it through this pointer and do not delete it.
    UserRecord* user = nullptr;
};

// Runs without a tank, so the lists cannot depend on one. Codes 6 and 3 are expected to show the
// same devices.
TEST_F(ShopTest, EachDepartmentListsItsEntriesWithTheirPricesAndNoTankVariants) {
    StartShop();
    struct Case {
        int32_t code;
        std::vector<std::string> rows;
    } cases[] = {
        {1, {"Large Tank 120 cm", "Small Tank 60 cm", "Medium Tank 90 cm"}},
        {4, {"Sea Anemone", "Orange Starfish"}},
        {5,
         {"Broad Sword", "Little Castle", "Driftwood Root", "Glow Lantern", "Red Feather", "Ribbon Grass",
          "River Stones"}},
        // The filter and the timer device once each: their variants per tank type are not listed.
        {6, {"Air Stone", "Auto Feeder", "Sponge Filter", "Hood Light 120 cm", "Hood Light 60 cm", "Hood Light 90 cm"}},
        {3, {"Air Stone", "Auto Feeder", "Sponge Filter", "Hood Light 120 cm", "Hood Light 60 cm", "Hood Light 90 cm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Enter(&CAquariumApp::ShopMenuObjects, c.code);
        EXPECT_EQ(ListRows(), c.rows);
        EXPECT_EQ(Text(app->m_nDlgTokens, "IDC_TOKENS"), "Tokens: 100000");
        // Each row shows its model's name, description and price.
        for (size_t row = 1; row <= c.rows.size(); ++row) {
            SelectRow(static_cast<int32_t>(row));
            EXPECT_EQ(Text(app->m_nDlgShopMenu, "IDC_NAME"), c.rows[row - 1]);
            // Selecting a row also sets the preview entry, which the next checks use as the source
            // of name and price.
            ASSERT_NE(app->m_PreviewEntry, nullptr);
            EXPECT_EQ(U8(app->m_PreviewEntry->name), c.rows[row - 1]);
            EXPECT_EQ(Text(app->m_nDlgShopMenu, "IDC_COST"),
                      "Price: " + std::to_string(app->m_PreviewEntry->price) + " tokens");
            // More than 20 characters rules out an empty or token description without tying the
            // test to its wording.
            EXPECT_GT(Text(app->m_nDlgShopMenu, "IDC_DESC").size(), 20u);
            EXPECT_EQ(app->m_nViewMode, VIEW_SHOP);
        }
        Leave();
        EXPECT_FALSE(IsVisible(app->m_nDlgShopMenu));
    }
}

TEST_F(ShopTest, TheDescriptionWrapsInsideItsBoxInEveryDepartment) {
    // A description is longer than one line of its box: unwrapped, all but its first line were cut off.
    StartShop();
    // The fish department needs stock, and with it a selected fish, to have something to describe.
    AddTank(1, 2, true);
    app->RestockShop();
    for (int32_t code : {2, 1, 5}) {
        SCOPED_TRACE(code);
        if (code == 2)
            Enter(&CAquariumApp::ShopMenuFish, code);
        else
            Enter(&CAquariumApp::ShopMenuObjects, code);
        CDIBDialog* menu = app->m_DialogControl.GetDialog(app->m_nDlgShopMenu);
        ASSERT_NE(menu, nullptr);
        // The cast gives null when the control is not a text control, and the ASSERT below then
        // stops the test before it is used.
        auto* description = dynamic_cast<CDIBText*>(menu->FindControl("IDC_DESC"));
        ASSERT_NE(description, nullptr);
        EXPECT_TRUE(description->GetWordBreak());
        Leave();
    }
}

TEST_F(ShopTest, AnEntryOfAnotherKindIsNotListed) {
    StartShop();
    auto odd = std::make_unique<CatalogueEntry>();
    odd->id = 990;
    odd->kind = MODEL_FISH;
    win32::FormatW(odd->name, 64, u"%s", u"Stray Fish");
    // The stray entry goes to the front, where a missing kind check would show at once: it would
    // be the first row and push the others down by one.
    app->m_ObjectCatalogue.insert(app->m_ObjectCatalogue.begin(), std::move(odd));
    Enter(&CAquariumApp::ShopMenuObjects, 5);
    EXPECT_EQ(ListRows().front(), "Broad Sword");
    EXPECT_EQ(ListRows().size(), 7u);
}

TEST_F(ShopTest, TheButtonIsEnabledOnlyForAPriceWithinTheTokens) {
    StartShop();
    // The values lie around the price of 500: one below is refused, the exact price is accepted.
    // Tokens are set before the department is entered.
    for (int32_t tokens : {0, 499, 500, 501}) {
        SCOPED_TRACE(tokens);
        user->tokens = tokens;
        Enter(&CAquariumApp::ShopMenuObjects, 1);
        SelectRow(2);  // the small tank, 500 tokens
        EXPECT_EQ(Enabled(app->m_nDlgShopMenu, "IDC_PURCHASE"), tokens >= 500);
        Leave();
    }
}

// Five records per species follow each other in catalogue order. Index 7 is 7 / 5 = 1, the second
// species, and 7 % 5 % 2 = 0 for its sex. Within a species the sexes run 0, 1, 0, 1, 0, so there
// are three of sex 0 and two of sex 1.
TEST_F(ShopTest, ARestockGivesFiveFishPerSpeciesAndBringsSoldFishBack) {
    StartShop();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        app->RestockShop();
        ASSERT_EQ(user->shopStock.size(), 5 * app->m_FishCatalogue.size());
        for (size_t i = 0; i < user->shopStock.size(); ++i) {
            const FishRecord& f = *user->shopStock[i];
            EXPECT_EQ(f.speciesId, app->m_FishCatalogue[i / 5]->id) << i;
            EXPECT_EQ(f.snapshot.sex, static_cast<int32_t>(i % 5 % 2)) << i;
            EXPECT_EQ(f.snapshot.health, 30000);
            EXPECT_EQ(f.snapshot.fullness, 30000);
            EXPECT_EQ(f.agePercent, 101);
            EXPECT_EQ(f.startClock, 0);
            EXPECT_EQ(f.fresh, 1);
            EXPECT_EQ(f.adult, 1);
            EXPECT_EQ(f.name[0], 0);
        }
        // The second round starts one fish short. The full count and the unbroken pattern expected
        // there show that a restock rebuilds the stock instead of adding to it.
        user->shopStock.erase(user->shopStock.begin() + 2);  // sold
    }
}

TEST_F(ShopTest, TheEntranceDimsEveryDepartmentButTanksUntilTheUserHasATank) {
    StartShop();
    // A tank id whose record is missing counts as no tank: the record decides.
    enum class Has { Nothing, IdOnly, Tank };
    // The order matters: StartShop runs once, and the tank added in the last round stays with the
    // user.
    for (Has has : {Has::Nothing, Has::IdOnly, Has::Tank}) {
        SCOPED_TRACE(static_cast<int>(has));
        const bool withTank = has == Has::Tank;
        user->currentTankId = has == Has::Nothing ? -1 : 1;
        if (withTank) AddTank(1, 1, true);
        app->PushGameState(&CAquariumApp::ShopEntrance, -1);
        ASSERT_EQ(RunFrames(20), S_OK);
        EXPECT_TRUE(app->m_bInShop);
        EXPECT_TRUE(IsVisible(app->m_nDlgShopEntrance));
        EXPECT_EQ(U8(app->m_szMusicName), "music//shop.wav");
        // Saved on the way in.
        EXPECT_TRUE(std::filesystem::exists(appData.path() / "Coralline" / "NereoBrineWater_Glide" / "Shopper.usr"));
        const int32_t dlg = app->m_nDlgShopEntrance;
        for (int32_t i = 1; i <= 6; ++i) {
            SCOPED_TRACE(i);
            const std::string plain = "IDC_CATAGORY" + std::to_string(i) + "_1";
            const std::string lit = "IDC_CATAGORY" + std::to_string(i) + "_2";
            // Button 1 leads to the tanks and is open to everybody. The rest, button 6 for the
            // exit included, need a tank record.
            const bool available = i == 1 || withTank;
            EXPECT_EQ(Enabled(dlg, plain.c_str()), available);
            int32_t x = 0, y = 0;
            ASSERT_TRUE(ControlCentre(dlg, plain.c_str(), &x, &y));
            MoveMouse(x, y);
            ASSERT_EQ(RunFrames(1), S_OK);
            // Hovering swaps two images: the lit one replaces the plain one. On a dimmed button
            // the plain image stays and no button counts as hovered.
            EXPECT_EQ(Shown(dlg, lit.c_str()), available);
            EXPECT_EQ(Shown(dlg, plain.c_str()), !available);
            EXPECT_EQ(app->m_nShopHovered, available ? i : 0);
        }
        // The corner lies off the buttons, so the hover state has to fall back to 0.
        MoveMouse(0, 0);
        ASSERT_EQ(RunFrames(1), S_OK);
        EXPECT_EQ(app->m_nShopHovered, 0);
        // The exit: leaves the shop only with a tank.
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ControlCentre(dlg, "IDC_CATAGORY6_1", &x, &y));
        MoveMouse(x, y);
        ASSERT_EQ(RunFrames(1), S_OK);
        // ControlCentre does not ask for visibility, so the click is sent even when the lit image
        // is hidden. Without a tank it must have no effect.
        ASSERT_TRUE(ClickControl(dlg, "IDC_CATAGORY6_2"));
        ASSERT_EQ(RunFrames(20), S_OK);
        EXPECT_EQ(TopStateName() == "ShopEntrance", !withTank);
        EXPECT_EQ(app->m_bInShop, !withTank);
        if (!withTank) {
            // The entrance that refused to close is taken off by hand, and its flag is reset with
            // it, so that the next round starts from outside the shop.
            app->ReturnGameState(0);
            app->m_bInShop = false;
        }
    }
}

TEST_F(ShopTest, TheEntranceOpensTheDepartmentOfEachButtonAndRestocksOnTheWayBack) {
    StartShop();
    AddTank(1, 1, true);
    app->PushGameState(&CAquariumApp::ShopEntrance, -1);
    ASSERT_EQ(RunFrames(20), S_OK);
    // Button numbers and department codes part after the second: buttons 3, 4 and 5 open codes 4,
    // 5 and 6.
    const struct {
        int32_t button;
        const char* state;
        int32_t code;
    } cases[] = {{1, "ShopMenuObjects", 1},
                 {2, "ShopMenuFish", 2},
                 {3, "ShopMenuObjects", 4},
                 {4, "ShopMenuObjects", 5},
                 {5, "ShopMenuObjects", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const int32_t dlg = app->m_nDlgShopEntrance;
        const std::string plain = "IDC_CATAGORY" + std::to_string(c.button) + "_1";
        const std::string lit = "IDC_CATAGORY" + std::to_string(c.button) + "_2";
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ControlCentre(dlg, plain.c_str(), &x, &y));
        MoveMouse(x, y);
        ASSERT_EQ(RunFrames(1), S_OK);
        // The lit image is the one to click, since hovering has just put it in place of the plain
        // one.
        ASSERT_TRUE(ClickControl(dlg, lit.c_str()));
        ASSERT_EQ(RunFrames(20), S_OK);
        EXPECT_EQ(TopStateName(), c.state);
        EXPECT_EQ(app->m_nShopDepartmentCode, c.code);
        // With the stock emptied here, a full count back at the entrance can only come from a
        // restock on the return.
        user->shopStock.clear();
        Leave();
        ASSERT_EQ(RunFrames(20), S_OK);
        EXPECT_EQ(TopStateName(), "ShopEntrance");
        EXPECT_EQ(user->shopStock.size(), 5 * app->m_FishCatalogue.size());
    }
}

TEST_F(ShopTest, TheStockListNumbersEachSpeciesAndAPurchaseTakesItsRowAway) {
    StartShop();
    AddTank(1, 2, true);  // the large tank
    app->RestockShop();
    const size_t species = app->m_FishCatalogue.size();
    Enter(&CAquariumApp::ShopMenuFish, 2);
    std::vector<int32_t> perSpecies(species, 5);
    EXPECT_EQ(ListRows(), StockRows(perSpecies));
    // Row 3 is the third fish of the first species, so the sale takes that species from five rows
    // to four and leaves the others alone.
    SelectRow(3);
    const Purchase p = Buy(app->m_nDlgFishPurchase);
    EXPECT_EQ(p.notice, "");
    ASSERT_EQ(RunFrames(5), S_OK);
    perSpecies[0] = 4;
    EXPECT_EQ(ListRows(), StockRows(perSpecies));
    // The record list, the application's own count and the rows on screen must all have shrunk by
    // one.
    EXPECT_EQ(user->shopStock.size(), 5 * species - 1);
    EXPECT_EQ(app->m_nShopStockCount, static_cast<int32_t>(5 * species - 1));
    // The selected row is kept across visits.
    SelectRow(7);
    Leave();
    Enter(&CAquariumApp::ShopMenuFish, 2);
    EXPECT_EQ(app->m_DialogControl.GetControlValue(app->m_nDlgShopMenu, "IDC_LIST", false), 7);
}

// Row 1 is stock index 0 with sex 0, shown as female; row 2 is index 1 with sex 1, shown as male.
TEST_F(ShopTest, AFishIsDescribedWithItsSexAndAge) {
    StartShop();
    AddTank(1, 2, true);
    app->RestockShop();
    Enter(&CAquariumApp::ShopMenuFish, 2);
    // The model is fetched again at each use, because selecting another row replaces it and a kept
    // pointer could dangle. The cast gives null if the preview is not a fish.
    const auto fish = [&]() {
        return dynamic_cast<const CFishObject_DX*>(app->m_pTankController->m_pRenderer->m_pPreviewModel.get());
    };
    for (int32_t row : {1, 2}) {
        SCOPED_TRACE(row);
        SelectRow(row);
        ASSERT_NE(fish(), nullptr);
        // The language's line shows the species and the sex word (it leaves out the age that follows them).
        const std::string sex = row == 1 ? "female" : "male";
        const std::string name = U8(app->m_FishCatalogue[0]->name);
        EXPECT_EQ(Text(app->m_nDlgShopMenu, "IDC_NAME"), name + " (" + sex + ")");
        EXPECT_EQ(Text(app->m_nDlgShopMenu, "IDC_DESC"), U8(fish()->m_szDescription));
        EXPECT_EQ(Text(app->m_nDlgShopMenu, "IDC_COST"), "Price: " + std::to_string(fish()->m_nPrice) + " tokens");
        EXPECT_EQ(app->m_PreviewStock, user->shopStock[static_cast<size_t>(row - 1)].get());
    }
}

// The expected numbers show where truncation bites: maturity 7 at 100 percent gives 6 days, not 7,
// and 3 at 200 percent gives 5, not 6. At 101 percent, the value of the shop's stock fish, 7 and
// 30 come out whole.
TEST_F(ShopTest, TheAgeInDaysTruncatesEachDivision) {
    const struct {
        int32_t maturity, percent, days;
    } cases[] = {{30, 101, 30}, {7, 101, 7}, {7, 100, 6}, {1, 50, 0}, {100, 50, 50}, {3, 200, 5}, {0, 101, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CAquariumApp::FishAgeDays(c.maturity, c.percent), c.days) << c.maturity << " " << c.percent;
}

// The number is kept whole and the species gives way. For "Gold Comet" and 123 the number and its
// space take 4 of the 12 characters, which leaves 8: "Gold Com 123". An empty species still leaves
// the space in front of the number.
TEST_F(ShopTest, TheDefaultNameCutsTheSpeciesSoThatNameAndNumberFitTwelveCharacters) {
    const struct {
        const char16_t* species;
        int32_t n;
        const char* name;
    } cases[] = {
        {u"Lyre Guppy", 1, "Lyre Guppy 1"},
        {u"Blue Streak", 1, "Blue Strea 1"},
        {u"Banded Angel", 2, "Banded Ang 2"},
        {u"Lyre Guppy", 10, "Lyre Gupp 10"},
        {u"Gold Comet", 123, "Gold Com 123"},
        {u"Koi", 7, "Koi 7"},
        {u"", 1, " 1"},
    };
    for (const auto& c : cases) {
        WCHAR out[14];
        CAquariumApp::DefaultFishName(c.species, c.n, out);
        EXPECT_EQ(U8(out), c.name);
        EXPECT_LE(U8(out).size(), 12u);
    }
}

// A purchase succeeds in all five cases; only the destination changes. The limit is 50 fish, so 49
// still leaves room. A tank that is full or unsuitable, or a missing one, sends the fish to
// storage with a notice of its own.
TEST_F(ShopTest, AFishGoesIntoTheTankOrIntoStorageWithItsNotice) {
    struct Case {
        const char* what;
        int32_t tankType;  // 0: no tank; 99: a type the catalogue does not hold, which nothing fits
        int32_t fishInTank;
        UINT notice;  // 0 none
        bool intoTank;
    } cases[] = {
        {"a tank with room", 2, 0, 0, true},
        {"a tank with 49 fish", 2, 49, 0, true},
        {"a tank with 50 fish", 2, 50, 58, false},
        {"a tank the species does not suit", 99, 0, 99, false},
        {"no tank", 0, 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartShop();
        TankRecord* tank = c.tankType ? AddTank(1, c.tankType, true) : nullptr;
        // The cases that ask for fish all have a tank, so the pointer is not null when this loop
        // runs.
        for (int32_t i = 0; i < c.fishInTank; ++i) tank->fish.push_back(std::make_unique<FishRecord>());
        app->RestockShop();
        // Copied by value because the purchase takes the record out of the stock, and the
        // comparison below still needs its fields.
        const FishRecord stock = *user->shopStock[1];
        Enter(&CAquariumApp::ShopMenuFish, 2);
        SelectRow(2);
        const Purchase p = Buy(app->m_nDlgFishPurchase);
        EXPECT_EQ(p.notice, c.notice ? LanguageString(c.notice) : "");
        ASSERT_EQ(RunFrames(5), S_OK);
        ASSERT_NE(app->m_pSoundEffects[SFX_CASHER], nullptr);
        // The sound is expected for fish that go to storage as well.
        EXPECT_TRUE(app->m_pSoundEffects[SFX_CASHER]->IsPlaying());
        const FishRecord* bought = nullptr;
        if (c.intoTank) {
            ASSERT_EQ(tank->fish.size(), size_t(c.fishInTank + 1));
            EXPECT_TRUE(user->storageFish.empty());
            bought = tank->fish.back().get();
        } else {
            ASSERT_EQ(user->storageFish.size(), 1u);
            if (tank) {
                EXPECT_EQ(tank->fish.size(), size_t(c.fishInTank));
            }
            bought = user->storageFish.back().get();
        }
        // A copy of the stock record with the name given.
        EXPECT_EQ(U8(bought->name), p.defaultName);
        EXPECT_EQ(bought->speciesId, stock.speciesId);
        EXPECT_EQ(bought->snapshot.sex, stock.snapshot.sex);
        EXPECT_EQ(bought->agePercent, 101);
        EXPECT_EQ(user->tokens, 100000);  // purchases leave the tokens alone
        ASSERT_EQ(user->purchases.size(), 1u);
        EXPECT_EQ(user->purchases[0]->speciesId, stock.speciesId);
        EXPECT_EQ(user->purchases[0]->count, 1);
        // The application and its temporary state are replaced between cases. After the last case
        // this leaves a fresh fixture without an application for the framework's own TearDown,
        // which accepts that.
        TearDown();
        SetUp();
    }
}

// The proposed number is the species' purchase count plus one. After one purchase the dialog
// proposes 2; the cancel leaves the count at 1, so 2 is proposed again.
TEST_F(ShopTest, ThePurchaseHistoryNumbersTheProposedNamesAndACancelBuysNothing) {
    StartShop();
    AddTank(1, 2, true);
    app->RestockShop();
    Enter(&CAquariumApp::ShopMenuFish, 2);
    ASSERT_EQ(U8(app->m_FishCatalogue[0]->name), "Banded Angel");
    struct Step {
        bool accept;
        std::string proposed;
        int32_t count;  // the species' purchase count afterwards
    } steps[] = {{true, "Banded Ang 1", 1},
                 {false, "Banded Ang 2", 1},
                 {true, "Banded Ang 2", 2},
                 {true, "Banded Ang 3", 3}};
    size_t stock = user->shopStock.size();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.proposed);
        // Row 1 stays a fish of the first species throughout, since at most three of its five are
        // sold.
        SelectRow(1);
        const Purchase p = Buy(app->m_nDlgFishPurchase, s.accept);
        ASSERT_EQ(RunFrames(5), S_OK);
        EXPECT_EQ(p.defaultName, s.proposed);
        if (s.accept) --stock;
        EXPECT_EQ(user->shopStock.size(), stock);
        // Repeated purchases raise the count of a single history entry instead of adding new ones.
        ASSERT_EQ(user->purchases.size(), 1u);
        EXPECT_EQ(user->purchases[0]->count, s.count);
        EXPECT_TRUE(IsVisible(app->m_nDlgShopMenu));
    }
    // Three of the four steps were accepted, and the tank has room for them.
    EXPECT_EQ(user->currentTank->fish.size(), 3u);
}

TEST_F(ShopTest, AFishBoughtIntoTheShownTankSwimsInIt) {
    StartShop();
    AddTank(1, 2, true);
    // The scene has to exist before the purchase: the test is about a fish that joins a tank
    // already on show.
    app->BuildTankScene(true);
    ASSERT_TRUE(app->m_bTankShown);
    app->RestockShop();
    Enter(&CAquariumApp::ShopMenuFish, 2);
    SelectRow(4);
    Buy(app->m_nDlgFishPurchase);
    ASSERT_EQ(RunFrames(5), S_OK);
    ASSERT_EQ(user->currentTank->fish.size(), 1u);
    const FishRecord& fish = *user->currentTank->fish[0];
    // An id above 0 links the record to a fish in the running scene. Reading it back through the
    // controller and counting one instance confirm that the link is real.
    EXPECT_GT(fish.engineFishId, 0);
    FishRecord read;
    EXPECT_TRUE(app->m_pTankController->ReadFish(fish.engineFishId, &read));
    EXPECT_EQ(app->m_pTankController->GetInstanceCount(MODEL_FISH), 1);
}

TEST_F(ShopTest, ASpeciesWhoseModelDoesNotLoadCannotBeBought) {
    StartShop();
    AddTank(1, 2, true);
    auto broken = std::make_unique<CatalogueEntry>();
    broken->id = 60;
    broken->kind = MODEL_FISH;
    // A price of 1 is far below the user's tokens, so only the missing model can be the reason for
    // a disabled button.
    broken->price = 1;
    win32::FormatW(broken->path, 64, u"%s", u".\\brine fish\\missing.fshx");
    win32::FormatW(broken->name, 64, u"%s", u"Ghost Fish");
    // The entry goes in before the restock, which makes stock from the catalogue. Its five fish
    // then fill rows 1 to 5, and row 6 is the first fish of the next species.
    app->m_FishCatalogue.insert(app->m_FishCatalogue.begin(), std::move(broken));
    app->RestockShop();
    Enter(&CAquariumApp::ShopMenuFish, 2);
    // The working fish is tried first, so the button is seen to change from enabled to disabled.
    SelectRow(6);  // a fish whose model loads
    EXPECT_TRUE(Enabled(app->m_nDlgShopMenu, "IDC_PURCHASE"));
    SelectRow(1);
    EXPECT_FALSE(Enabled(app->m_nDlgShopMenu, "IDC_PURCHASE"));
    EXPECT_TRUE(JournalHas("Failed to Load Fish File: .\\brine fish\\missing.fshx"));
}

TEST_F(ShopTest, AnEmptyStockDisablesTheButton) {
    // RestockShop is not called here, so the new user's stock is empty.
    StartShop();
    Enter(&CAquariumApp::ShopMenuFish, 2);
    EXPECT_TRUE(ListRows().empty());
    EXPECT_FALSE(Enabled(app->m_nDlgShopMenu, "IDC_PURCHASE"));
}

// The new id is one above the highest: 1 and 3 give 4, and the gap at 2 is not filled. The order
// of the tanks does not matter, as 5 and 2 give 6. The proposed name is "Tank 1" in every case, so
// it does not follow the id.
TEST_F(ShopTest, ABoughtTankGetsTheNextFreeIdBecomesCurrentAndGoesToPlacement) {
    struct Case {
        std::vector<int32_t> ids;  // the user's tanks before
        int32_t newId;
    } cases[] = {{{}, 1}, {{1}, 2}, {{1, 3}, 4}, {{5, 2}, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newId);
        StartShop();
        // The existing tanks are not made current, so the current tank checked below must have
        // been set by the purchase.
        for (int32_t id : c.ids) AddTank(id, 1, false);
        Enter(&CAquariumApp::ShopMenuObjects, 1);
        SelectRow(3);  // the medium tank
        const Purchase p = Buy(app->m_nDlgTankPurchase);
        EXPECT_EQ(p.notice, "");
        EXPECT_EQ(p.defaultName, "Tank 1");
        // The placement screen gets 1 for a new tank and 0 for a new object; the flag for a new
        // object stays off here.
        EXPECT_EQ(RunUntilPlacement(), 1);
        EXPECT_FALSE(app->m_bPlaceNewObject);
        ASSERT_EQ(user->tanks.size(), c.ids.size() + 1);
        const TankRecord& t = *user->tanks.back();
        EXPECT_EQ(t.id, c.newId);
        EXPECT_EQ(user->currentTankId, c.newId);
        EXPECT_EQ(user->currentTank, &t);
        EXPECT_EQ(t.catalogueId, 3);
        EXPECT_EQ(t.kind, 5);
        EXPECT_EQ(U8(t.name), "Tank 1");
        EXPECT_EQ(t.bought.wYear, 2024);
        // 9 is the hour of the user's calendar, not the system's noon.
        EXPECT_EQ(t.bought.wHour, 9);
        EXPECT_EQ(t.backgroundNo, 1);
        EXPECT_EQ(t.floorNo, 1);
        EXPECT_EQ(t.condition.waterQuality, 100);
        EXPECT_EQ(t.condition.lightOn, 1);
        EXPECT_EQ(t.condition.filterOn, 1);
        EXPECT_EQ(t.condition.timersOn, 1);
        EXPECT_EQ(t.condition.bubblesOn, 1);
        EXPECT_TRUE(t.fish.empty() && t.plants.empty() && t.objects.empty() && t.mainLights.empty());
        EXPECT_TRUE(app->m_bSceneDirty);
        // Tanks are not counted among the object purchases.
        EXPECT_EQ(user->objectPurchases, 0);
        EXPECT_EQ(user->tokens, 100000);
        TearDown();
        SetUp();
    }
}

// The destination depends on the kind of object, the tank and its room. Decorations and plants
// need a tank that suits them and has space. Filters, timer devices and main lights go into a full
// tank too. Without a tank the object goes to storage, with notice 60.
TEST_F(ShopTest, AnObjectGoesToItsListAndANewOneInTheTankToPlacement) {
    struct Case {
        const char* what;
        // The row counts from 1 within the department's list: in department 5, row 1 is the plant
        // "Broad Sword" and row 2 the decoration "Little Castle".
        int32_t code, row;
        int32_t tankType;  // 0: none
        int32_t objects;   // decorations already in the tank
        UINT notice;
        int32_t place;  // the placement screen's argument, -2 when it is not pushed
        // A device made for a tank type has the listed id plus 1000 times the type: filter 311
        // becomes 1311 for type 1 and 2311 for type 2, and timer device 321 becomes 3321 for type
        // 3. Type 99 has no such entry, so 311 itself is bought.
        int32_t category, catalogueId, switchedOn, timerMinutes;
        const char* list;  // where the record went: plants, objects, lights, storagePlants, storageObjects
        // Names are cut to 12 characters: "Little Castle" has 13 and loses its last letter. In
        // "Auto Feeder " the twelfth character is a space, which is kept.
        const char* name;
    } cases[] = {
        {"a decoration", 5, 2, 1, 0, 0, 0, MODEL_BASIC, 103, 0, 0, "objects", "Little Castl"},
        {"a plant", 5, 1, 1, 0, 0, 0, MODEL_PLANT, 202, 0, 0, "plants", "Broad Sword"},
        {"a creature", 4, 2, 1, 0, 0, 0, MODEL_BASIC, 402, 0, 0, "objects", "Orange Starf"},
        {"no tank", 5, 2, 0, 0, 60, -2, MODEL_BASIC, 103, 0, 0, "storageObjects", "Little Castl"},
        {"a plant without a tank", 5, 1, 0, 0, 60, -2, MODEL_PLANT, 202, 0, 0, "storagePlants", "Broad Sword"},
        {"a full tank", 5, 2, 1, 50, 58, -2, MODEL_BASIC, 103, 0, 0, "storageObjects", "Little Castl"},
        {"a tank one short of full", 5, 2, 1, 49, 0, 0, MODEL_BASIC, 103, 0, 0, "objects", "Little Castl"},
        {"a tank nothing suits", 5, 2, 99, 0, 99, -2, MODEL_BASIC, 103, 0, 0, "storageObjects", "Little Castl"},
        {"an air stone", 6, 1, 1, 0, 0, 0, MODEL_BASIC, 331, 1, 0, "objects", "Air Stone"},
        {"an air stone for a full tank", 6, 1, 1, 50, 58, -2, MODEL_BASIC, 331, 1, 0, "storageObjects", "Air Stone"},
        // The devices made for the tank's type; a tank type without one gets the listed device.
        {"a filter", 6, 3, 1, 0, 0, -2, MODEL_FILTER, 1311, 1, 0, "objects", "Sponge Filte"},
        {"a filter for a full tank", 6, 3, 2, 50, 0, -2, MODEL_FILTER, 2311, 1, 0, "objects", "Sponge Filte"},
        {"a filter for a type without one", 6, 3, 99, 0, 0, -2, MODEL_FILTER, 311, 1, 0, "objects", "Sponge Filte"},
        {"a timer device", 6, 2, 3, 0, 0, -2, MODEL_AUTOFEEDER, 3321, 1, 3, "objects", "Auto Feeder "},
        {"a main light", 6, 5, 1, 0, 0, 0, MODEL_MAIN_LIGHT, 301, 1, 0, "lights", "Hood Light 6"},
        {"a main light for a full tank", 6, 5, 1, 50, 0, 0, MODEL_MAIN_LIGHT, 301, 1, 0, "lights", "Hood Light 6"},
        {"a main light without a tank", 6, 5, 0, 0, 60, -2, MODEL_MAIN_LIGHT, 301, 1, 0, "storageLights",
         "Hood Light 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartShop();
        TankRecord* tank = c.tankType ? AddTank(1, c.tankType, true) : nullptr;
        // Even turns add decorations and odd turns plants: 50 makes 25 of each. The tank is full
        // only because both lists count towards one limit.
        for (int32_t i = 0; i < c.objects; ++i)
            AddObject(i % 2 ? tank->plants : tank->objects, 101, i % 2 ? 3 : 1, true);
        // Taken before the purchase, so that the check for filters and timer devices can expect
        // exactly one object more.
        const size_t before = tank ? tank->objects.size() : 0;
        Enter(&CAquariumApp::ShopMenuObjects, c.code);
        SelectRow(c.row);
        const Purchase p = Buy(-1);
        EXPECT_EQ(p.notice, c.notice ? LanguageString(c.notice) : "");
        // Storage and devices that need no placing must give -2, meaning that the screen did not
        // appear within ten frames.
        EXPECT_EQ(RunUntilPlacement(10), c.place);
        RecordList<ObjectRecord>* list = nullptr;
        const std::string where = c.list;
        if (where == "plants") list = &tank->plants;
        if (where == "objects") list = &tank->objects;
        if (where == "lights") list = &tank->mainLights;
        if (where == "storagePlants") list = &user->storagePlants;
        if (where == "storageObjects") list = &user->storageObjects;
        if (where == "storageLights") list = &user->storageMainLights;
        // Stays null when a case names an unknown list, which stops the test here instead of at
        // the dereference below.
        ASSERT_NE(list, nullptr);
        ASSERT_FALSE(list->empty());
        const ObjectRecord* o = list->back().get();
        EXPECT_EQ(o->category, c.category);
        EXPECT_EQ(o->catalogueId, c.catalogueId);
        EXPECT_EQ(o->switchedOn, c.switchedOn);
        EXPECT_EQ(o->timerMinutes, c.timerMinutes);
        EXPECT_EQ(U8(o->name), c.name);
        EXPECT_EQ(o->scale, 1.0f);
        EXPECT_EQ(o->opacity, 1.0f);
        if (c.place >= 0) {
            EXPECT_TRUE(app->m_bPlaceNewObject);
            // The application must point at the record in the list itself, not at a copy, so that
            // placing the object changes the stored one.
            EXPECT_EQ(app->m_NewObject, o);
        } else {
            EXPECT_FALSE(app->m_bPlaceNewObject);
        }
        // These devices are not placed by the user and keep the position 0, 0, 0.
        if (c.category == MODEL_FILTER || c.category == MODEL_AUTOFEEDER) {
            EXPECT_EQ(o->x, 0.0f);
            EXPECT_EQ(o->y, 0.0f);
            EXPECT_EQ(o->z, 0.0f);
            EXPECT_EQ(tank->objects.size(), before + 1);
        }
        // Purchases that end in storage count as well.
        EXPECT_EQ(user->objectPurchases, 1);
        EXPECT_EQ(user->tokens, 100000);
        TearDown();
        SetUp();
    }
}

TEST_F(ShopTest, ASecondFilterOrTimerReplacesTheFirstAndANoBuysNothing) {
    StartShop();
    TankRecord* tank = AddTank(1, 1, true);
    AddObject(tank->objects, 101, MODEL_BASIC, true);
    Enter(&CAquariumApp::ShopMenuObjects, 6);
    // Rows 3 and 2 are the filter and the timer device, each bought twice in a row. With the
    // stones from the start the tank should end with 3 objects, not 5, although all 4 purchases
    // are counted.
    for (int32_t row : {3, 3, 2, 2}) {
        SelectRow(row);
        Buy(-1);
        ASSERT_EQ(RunFrames(25), S_OK);
    }
    int32_t filters = 0, timers = 0;
    for (const auto& o : tank->objects) {
        filters += o->category == MODEL_FILTER;
        timers += o->category == MODEL_AUTOFEEDER;
    }
    EXPECT_EQ(filters, 1);
    EXPECT_EQ(timers, 1);
    EXPECT_EQ(tank->objects.size(), 3u);
    EXPECT_EQ(user->objectPurchases, 4);
    // Answered no: nothing changes.
    SelectRow(3);
    Buy(-1, false);
    ASSERT_EQ(RunFrames(25), S_OK);
    EXPECT_EQ(tank->objects.size(), 3u);
    EXPECT_EQ(user->objectPurchases, 4);
    EXPECT_TRUE(IsVisible(app->m_nDlgShopMenu));
}

// The new light can power one light marker. The decorations are taken in list order: the first lit
// lantern uses the marker up, and the second goes over it. From that point everything is switched
// off, even stones that need no light, while a lantern that was already off costs nothing.
TEST_F(ShopTest, ANewMainLightSendsTheOldOneToStorageAndPowersOneLitDecoration) {
    StartShop();
    TankRecord* tank = AddTank(1, 1, true);
    struct Decoration {
        int32_t id;
        bool on;
        int32_t onAfter;
    } decorations[] = {
        {101, true, 1},   // stones: no light
        {104, false, 0},  // a lantern that is off takes no power
        {104, true, 1},   // the first lit lantern takes the socket's one light marker
        {103, true, 1},   // a castle has no light
        {104, true, 0},   // the second lit lantern is over the budget: from here on everything is off
        {101, true, 0},
    };
    for (const Decoration& d : decorations) AddObject(tank->objects, d.id, MODEL_BASIC, d.on);
    // The unusual x of 33 makes the old light recognisable in storage and shows that its position
    // is kept.
    ObjectRecord* old = AddObject(tank->mainLights, 302, MODEL_MAIN_LIGHT, true);
    old->x = 33.0f;
    tank->condition.lightOn = 1;
    tank->condition.lightColor = 2;
    // Builds the models of the decorations; the loop below makes sure that each one has a model
    // before the purchase.
    app->BuildTankScene(true);
    for (const auto& o : tank->objects)
        ASSERT_NE(app->m_pTankController->GetBasicModelOfInstance(o->instanceId), nullptr);
    Enter(&CAquariumApp::ShopMenuObjects, 6);
    SelectRow(5);
    Buy(-1);
    // Placement being on top shows that the purchase is finished, so the switches and lists can be
    // read.
    EXPECT_EQ(RunUntilPlacement(10), 0);
    for (size_t i = 0; i < std::size(decorations); ++i)
        EXPECT_EQ(tank->objects[i]->switchedOn, decorations[i].onAfter) << i;
    ASSERT_EQ(user->storageMainLights.size(), 1u);
    EXPECT_EQ(user->storageMainLights[0]->catalogueId, 302);
    EXPECT_EQ(user->storageMainLights[0]->x, 33.0f);
    ASSERT_EQ(tank->mainLights.size(), 1u);
    EXPECT_EQ(tank->mainLights[0]->catalogueId, 301);
    EXPECT_EQ(app->m_NewObject, tank->mainLights[0].get());
    // Changing the light leaves it switched off, in the tank's record as in the renderer, while
    // the chosen colour 2 is kept.
    EXPECT_EQ(tank->condition.lightOn, 0);
    EXPECT_EQ(app->m_pTankController->m_pRenderer->m_bLightOn, 0);
    EXPECT_EQ(app->m_pTankController->m_pRenderer->m_nLightColour, 2);
}

TEST_F(ShopTest, AMovedDialogDropsThePreviewWhichTheNextFrameLoadsAgain) {
    StartShop();
    Enter(&CAquariumApp::ShopMenuObjects, 1);
    SelectRow(2);
    CatalogueEntry* shown = app->m_PreviewEntry;
    ASSERT_NE(shown, nullptr);
    int32_t x = 0, y = 0;
    // The dialog's real position is the starting point, so the first case, with no offset, sets
    // the place it already has.
    app->m_DialogControl.GetDialogPos(app->m_nDlgShopMenu, &x, &y);
    struct Case {
        const char* what;
        int32_t dx, dy;
        bool dropped;
    } cases[] = {{"in place", 0, 0, false}, {"moved right", 7, 0, true}, {"moved down", 0, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The offsets add up: the third case moves down from where the second one left the dialog.
        x += c.dx;
        y += c.dy;
        app->m_DialogControl.SetDialogPos(app->m_nDlgShopMenu, x, y);
        app->UpdateShopPreviewRect();
        // The entry and the renderer's model must go together, and only after a real move. An
        // unchanged position keeps both.
        EXPECT_EQ(app->m_PreviewEntry == nullptr, c.dropped);
        EXPECT_EQ(app->m_pTankController->m_pRenderer->m_pPreviewModel == nullptr, c.dropped);
        int32_t cx = 0, cy = 0;
        app->m_DialogControl.GetControlPos(app->m_nDlgShopMenu, "IDC_IMAGE", &cx, &cy);
        // The preview rectangle is in screen coordinates: dialog position plus the image control's
        // position within it.
        EXPECT_EQ(app->m_rcPreview.left, x + cx);
        EXPECT_EQ(app->m_rcPreview.top, y + cy);
        EXPECT_EQ(app->m_rcPreviewLast.left, app->m_rcPreview.left);
        ASSERT_EQ(RunFrames(1), S_OK);
        // The list still has the same row selected, so the frame must bring back the same
        // catalogue entry.
        EXPECT_EQ(app->m_PreviewEntry, shown);
        EXPECT_NE(app->m_pTankController->m_pRenderer->m_pPreviewModel, nullptr);
    }
}

TEST_F(ShopTest, TheBackButtonsLeftClickLeavesADepartment) {
    StartShop();
    AddTank(1, 1, true);
    app->RestockShop();
    for (bool fish : {true, false}) {
        SCOPED_TRACE(fish);
        // The stack depth before entering is what leaving has to restore.
        const int32_t top = app->m_nGameStateTop;
        Enter(fish ? static_cast<GameStateHandler>(&CAquariumApp::ShopMenuFish) : &CAquariumApp::ShopMenuObjects,
              fish ? 2 : 5);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ControlCentre(app->m_nDlgBackButton, "IDC_IMAGE_1", &x, &y));
        MoveMouse(x, y);
        ASSERT_EQ(RunFrames(1), S_OK);
        // Press and release arrive without a frame between them, and a single frame afterwards
        // must be enough to leave.
        PressMouse(0);
        ReleaseMouse(0);
        ASSERT_EQ(RunFrames(1), S_OK);
        EXPECT_EQ(app->m_nGameStateTop, top);
        // The state is gone after the first frame; the dialogs are expected to be hidden after
        // this second one.
        ASSERT_EQ(RunFrames(1), S_OK);
        EXPECT_FALSE(IsVisible(app->m_nDlgShopMenu));
        EXPECT_FALSE(IsVisible(app->m_nDlgTokens));
        // Takes the pointer off the back button before the next department opens.
        MoveMouse(0, 0);
    }
}

// The frame advances the calendar of a real user's shown current tank by the frame's time, never by the
// warm-up seconds of a new scene.
TEST_F(ShopTest, TheFrameRunsTheCalendarOnlyForARealUsersCurrentTank) {
    struct Case {
        const char* what;
        bool demo, current;
        int32_t milliseconds;  // on the clock after ten frames of 0.1 seconds
    } cases[] = {{"a user's tank", false, true, 1000},
                 {"the title's user", true, true, 0},
                 {"no current tank", false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartShop();
        TankRecord* tank = AddTank(1, 1, true);
        app->BuildTankScene(true);
        // Set after the scene is built, so the three cases have the same scene and differ only in
        // user and current tank.
        app->m_bDemoUser = c.demo;
        if (!c.current) user->currentTank = nullptr;
        app->m_nViewMode = VIEW_TANK;
        ASSERT_EQ(RunFrames(1, 0.1f), S_OK);  // the first frame's time is that of the frame before
        const SYSTEMTIME before = user->clock;
        ASSERT_EQ(RunFrames(10, 0.1f), S_OK);
        // Seconds and milliseconds are enough: the calendar starts at 9:00:00.000 and about 1.1
        // seconds pass, so the minute cannot change.
        const int32_t ms = (user->clock.wSecond - before.wSecond) * 1000 + user->clock.wMilliseconds -
                           before.wMilliseconds;
        // Each frame's time is truncated to whole milliseconds: at most one lost per frame.
        EXPECT_LE(ms, c.milliseconds);
        // Ten frames may lose up to 10 milliseconds in all, so 990 to 1000 passes. For the cases
        // that must not run, both limits are 0.
        EXPECT_GE(ms, c.milliseconds == 0 ? 0 : c.milliseconds - 10);
        // One second is well below a minute, so an age above 0 would mean that other time had been
        // counted.
        EXPECT_EQ(tank->ageMinutes, 0);
        TearDown();
        SetUp();
    }
}

// A new user comes in without a tank: only the tank department opens, and once a tank is bought there,
// the entrance opens every department.
TEST_F(ShopTest, AfterBuyingItsFirstTankAUserFindsEveryDepartmentOpen) {
    StartShop();
    app->PushGameState(&CAquariumApp::ShopEntrance, -1);
    ASSERT_EQ(RunFrames(20), S_OK);
    const int32_t dlg = app->m_nDlgShopEntrance;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ControlCentre(dlg, "IDC_CATAGORY1_1", &x, &y));
    MoveMouse(x, y);
    ASSERT_EQ(RunFrames(1), S_OK);
    ASSERT_TRUE(ClickControl(dlg, "IDC_CATAGORY1_2"));
    ASSERT_EQ(RunFrames(20), S_OK);
    ASSERT_EQ(TopStateName(), "ShopMenuObjects");
    // Row 2 is the small tank, whose catalogue id is 1: row numbers and ids are not the same.
    SelectRow(2);
    Buy(app->m_nDlgTankPurchase);
    ASSERT_EQ(RunUntilPlacement(), 1);
    // The placement of the new tank is done.
    app->ReturnGameState(0);
    // Lets the department take over again after the placement screen has gone.
    ASSERT_EQ(RunFrames(3), S_OK);
    EXPECT_EQ(TopStateName(), "ShopMenuObjects");
    Leave();
    // Keeps the pointer off the entrance's buttons, since hovering would put the lit image over a
    // plain one.
    MoveMouse(0, 0);
    ASSERT_EQ(RunFrames(20), S_OK);
    ASSERT_EQ(TopStateName(), "ShopEntrance");
    for (int32_t i = 1; i <= 6; ++i) {
        const std::string plain = "IDC_CATAGORY" + std::to_string(i) + "_1";
        EXPECT_TRUE(Enabled(dlg, plain.c_str())) << i;
    }
    // The buttons follow the tank record, so the purchase must have set the pointer as well as the
    // id.
    ASSERT_NE(user->currentTank, nullptr);
    EXPECT_EQ(user->currentTank->catalogueId, 1);
    // The user file written on the way back holds the tank.
    UserRecord saved;
    // The user file is looked up by name in the game's data folder, so the working folder is
    // changed for the load and put back afterwards.
    app->ChangeToGamePath();
    ASSERT_TRUE(saved.LoadUser(u"Shopper"));
    app->ChangeToEXEPath();
    // Reading into a separate record checks what was written to disk, not what the application
    // still holds in memory.
    ASSERT_EQ(saved.tanks.size(), 1u);
    EXPECT_EQ(saved.currentTankId, 1);
}

}  // namespace
