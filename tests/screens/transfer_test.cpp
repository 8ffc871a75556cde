// The fish transfer screen and the reference book on the started program with a live tank of the
// program folder's content: the grouped rows, moves both ways with the scene kept in step, the refusals,
// the first visit, the information line, and the reference book's rows and keys.
#include <sstream>
#include <vector>

#include "tank/TankObjects.h"
#include "tank_screen_fixture.h"
#include "win32/format.h"

namespace {

class FishTransfer : public TankScreenFixture {
protected:
    // A user whose tank holds fish of these names and whose storage holds the others, the tank live.
    void Live(const std::vector<std::u16string>& tank, const std::vector<std::u16string>& storage,
              bool firstVisitDone = true) {
        StartProgram();
        UserRecord* user = MakeUser(0);
        user->firstVisitDone = firstVisitDone ? 1 : 0;
        for (const auto& name : tank) Tank()->fish.push_back(Fish(name, app->m_FishCatalogue.front()->id));
        for (const auto& name : storage) user->storageFish.push_back(Fish(name, app->m_FishCatalogue.front()->id));
        app->m_bSceneDirty = true;
        app->BuildTankScene(true);
        ASSERT_TRUE(app->m_bTankShown);
        MoveMouse(5, 5);
        RunFrames(2);
    }
    static std::unique_ptr<FishRecord> Fish(const std::u16string& name, int32_t species) {
        auto f = std::make_unique<FishRecord>();
        f->speciesId = species;
        f->fresh = 1;
        f->agePercent = 101;
        f->adult = 1;
        f->snapshot.sex = 1;
        std::char_traits<char16_t>::copy(f->name, name.c_str(), name.size() + 1);
        return f;
    }
    void Enter() {
        app->PushGameState(&CAquariumApp::TransferItems, 0);
        RunFrames(20);
    }
    int32_t Dialog() { return app->m_nDlgTransfer; }
    std::u16string Text(int32_t dialog, const char* control) {
        const WCHAR* t = app->m_DialogControl.GetControlText(dialog, control);
        return t ? std::u16string(t) : std::u16string();
    }
    bool Enabled(const char* control) {
        bool enabled = false;
        return app->m_DialogControl.IsControlEnabled(Dialog(), control, &enabled) && enabled;
    }
    std::u16string Language(UINT id) {
        WCHAR text[512] = {};
        app->LoadLanguageString(id, text);
        return text;
    }
    // The 1-based row of a list text whose line is text; 0 when none.
    static int32_t RowOf(const std::u16string& list, const std::u16string& line) {
        int32_t row = 1;
        size_t start = 0;
        while (true) {
            const size_t end = list.find(u'\n', start);
            if (list.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start) == line)
                return row;
            if (end == std::u16string::npos) return 0;
            start = end + 1;
            ++row;
        }
    }
    // Gives a list the focus with a click and selects the row of line.
    void Choose(const char* list, const std::u16string& line) {
        ASSERT_TRUE(ClickControl(Dialog(), list));
        const int32_t row = RowOf(Text(Dialog(), list), line);
        ASSERT_GT(row, 0) << win32::Utf16ToUtf8(line);
        app->m_DialogControl.SetControlValue(Dialog(), list, row);
        RunFrames(3);
    }
    void Click(const char* control) {
        ASSERT_TRUE(ClickControl(Dialog(), control));
        RunFrames(3);
    }
    static std::vector<std::string> Names(const RecordList<FishRecord>& list) {
        std::vector<std::string> names;
        for (const auto& f : list) names.push_back(win32::Utf16ToUtf8(f->name));
        return names;
    }
    bool InScene(const FishRecord* fish) { return Renderer()->FindFishInstance(fish->engineFishId) != nullptr; }
};

TEST_F(FishTransfer, RowsGroupFishByNameAndMovesKeepTheSceneInStep) {
    Live({u"Nemo", u"Nemo", u"Dory", u"Nemo"}, {});
    Enter();
    ASSERT_EQ(TopStateName(), "TransferItems");
    EXPECT_EQ(app->m_nViewMode, VIEW_TRANSFER);
    EXPECT_EQ(Text(Dialog(), "IDC_ITEM_LIST"), u"1 x Dory\n3 x Nemo");
    EXPECT_EQ(Text(Dialog(), "IDC_ITEM_LIST3"), Language(9));
    EXPECT_FALSE(Enabled("IDC_MOVE"));  // the storage list has the focus at first
    EXPECT_FALSE(Enabled("IDC_MOVE2"));

    Choose("IDC_ITEM_LIST", u"3 x Nemo");
    EXPECT_TRUE(Enabled("IDC_MOVE"));
    FishRecord* moved = Tank()->fish[0].get();  // the first Nemo
    Click("IDC_MOVE");
    EXPECT_EQ(Text(Dialog(), "IDC_ITEM_LIST"), u"1 x Dory\n2 x Nemo");
    EXPECT_EQ(Text(Dialog(), "IDC_ITEM_LIST3"), u"1 x Nemo");
    ASSERT_EQ(User()->storageFish.size(), 1u);
    EXPECT_EQ(User()->storageFish[0].get(), moved);
    EXPECT_EQ(Names(Tank()->fish), (std::vector<std::string>{"Nemo", "Dory", "Nemo"}));
    EXPECT_EQ(app->m_pTankController->GetInstanceCount(MODEL_FISH), 3);
    EXPECT_EQ(app->m_pTankController->m_pEngine->State().fishCount, 3);

    // Back into the tank: a new engine fish and scene instance, at the end of the tank's list.
    Choose("IDC_ITEM_LIST3", u"1 x Nemo");
    EXPECT_TRUE(Enabled("IDC_MOVE2"));
    EXPECT_FALSE(Enabled("IDC_MOVE"));
    Click("IDC_MOVE2");
    EXPECT_TRUE(User()->storageFish.empty());
    ASSERT_EQ(Tank()->fish.size(), 4u);
    EXPECT_EQ(Tank()->fish.back().get(), moved);
    EXPECT_TRUE(InScene(moved));
    EXPECT_EQ(app->m_pTankController->GetInstanceCount(MODEL_FISH), 4);
    // The last fish out of storage: the empty text, and nothing to move from it.
    EXPECT_EQ(Text(Dialog(), "IDC_ITEM_LIST3"), Language(9));
    EXPECT_FALSE(Enabled("IDC_MOVE2"));
    EXPECT_EQ(Text(Dialog(), "IDC_ITEM_INFO"), u" ");
}

TEST_F(FishTransfer, TheTankRefusesAFishPastFiftyOneThatDoesNotFitAndOneTheSceneCannotTake) {
    struct Refusal {
        const char* what;
        int32_t tankFish;
        int32_t species;  // 0: the first of the catalogue; 9001 too big for the tank; 9002 without a model file
        UINT notice;
    } cases[] = {
        {"fifty fish in the tank", 50, 0, 65},
        {"too big for the tank", 1, 9001, 100},
        {"the scene cannot take it", 1, 9002, 114},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> tank(size_t(c.tankFish), u"Tank fish");
        Live(tank, {u"Alpha", u"Omega", u"Beta"});
        const CatalogueEntry& first = *app->m_FishCatalogue.front();
        auto big = std::make_unique<CatalogueEntry>(first);
        big->id = 9001;
        big->sizeX = big->sizeY = big->sizeZ = 1000.0f;
        auto lost = std::make_unique<CatalogueEntry>(first);
        lost->id = 9002;
        std::char_traits<char16_t>::copy(lost->path, u"brine fish//missing.fshx", 25);
        app->m_FishCatalogue.push_back(std::move(big));
        app->m_FishCatalogue.push_back(std::move(lost));
        FishRecord* omega = User()->storageFish[1].get();
        if (c.species) omega->speciesId = c.species;
        const std::vector<std::string> storageBefore = Names(User()->storageFish);
        Enter();

        Choose("IDC_ITEM_LIST3", u"1 x Omega");
        Click("IDC_MOVE2");
        ASSERT_EQ(TopStateName(), "GenericMessageDialog");
        RunFrames(20);  // the box fades in
        EXPECT_EQ(std::u16string(app->m_szMessageTitle), Language(62));
        EXPECT_EQ(std::u16string(app->m_szMessageText), Language(c.notice));
        EXPECT_EQ(app->m_nMessageDialog, app->m_nDlgMsgBoxOkSmall);
        // Both lists as they were, the fish back in its place.
        EXPECT_EQ(Names(User()->storageFish), storageBefore);
        EXPECT_EQ(User()->storageFish[1].get(), omega);
        EXPECT_EQ(static_cast<int32_t>(Tank()->fish.size()), c.tankFish);
        EXPECT_EQ(app->m_pTankController->GetInstanceCount(MODEL_FISH), c.tankFish);

        ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxOkSmall, "IDC_01"));
        RunFrames(20);
        EXPECT_EQ(TopStateName(), "TransferItems");
        EXPECT_TRUE(IsVisible(Dialog()));
        TearDown();
        SetUp();
    }
}

TEST_F(FishTransfer, TheFirstVisitShowsItsPictureAndAsksBeforeItCloses) {
    Live({u"Nemo"}, {}, false);
    Enter();
    ASSERT_EQ(TopStateName(), "HelpMessageDialog");
    EXPECT_TRUE(IsVisible(app->m_nDlgHelpSmall));
    ASSERT_TRUE(ClickControl(app->m_nDlgHelpSmall, "IDC_EXIT"));
    RunFrames(20);
    ASSERT_EQ(TopStateName(), "TransferItems");

    struct Answer {
        const char* button;
        bool closes;
    } answers[] = {{"IDC_02", false}, {"IDC_01", true}};
    for (const Answer& a : answers) {
        Click("IDC_CANCEL");
        ASSERT_EQ(TopStateName(), "GenericMessageDialog") << a.button;
        EXPECT_EQ(std::u16string(app->m_szMessageTitle), Language(128));
        EXPECT_EQ(std::u16string(app->m_szMessageText), Language(129));
        RunFrames(20);  // the box fades in
        ASSERT_TRUE(ClickControl(app->m_nDlgMsgBoxYesNo, a.button));
        RunFrames(20);
        EXPECT_EQ(TopStateName() != "TransferItems", a.closes) << a.button;
        EXPECT_EQ(User()->firstVisitDone, a.closes ? 1 : 0) << a.button;
    }

    // After the first visit the screen closes without a question.
    Enter();
    ASSERT_EQ(TopStateName(), "TransferItems");
    Click("IDC_CANCEL");
    EXPECT_NE(TopStateName(), "TransferItems");
    EXPECT_NE(TopStateName(), "GenericMessageDialog");
}

TEST_F(FishTransfer, TheInformationLineNamesTheSpeciesAndTheSexWithTheAgeGiven) {
    Live({}, {u"Juvenile"});
    User()->storageFish[0]->snapshot.sex = 0;
    User()->storageFish[0]->adult = 0;
    User()->storageFish[0]->agePercent = 50;
    Enter();
    CBaseTankObject_DX* preview = Renderer()->m_pPreviewModel.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(app->m_PreviewStock, User()->storageFish[0].get());
    const std::u16string info = Text(Dialog(), "IDC_ITEM_INFO");
    EXPECT_NE(info.find(preview->m_szName), std::u16string::npos);
    EXPECT_NE(info.find(Language(52)), std::u16string::npos);
    EXPECT_EQ(info.find(u"(?)"), std::u16string::npos);  // the three values suit the text
    EXPECT_EQ(info.find(u'%'), std::u16string::npos);
}

// ---- The reference book ----

class ReferenceBookScreen : public FishTransfer {
protected:
    void Open() {
        Live({u"Nemo"}, {});
        app->PushGameState(&CAquariumApp::ReferenceBook, -1);
        RunFrames(20);
        ASSERT_EQ(TopStateName(), "ReferenceBook");
    }
    int32_t Row() { return app->m_DialogControl.GetControlValue(app->m_nDlgReferenceBook, "IDC_LIST", false); }
    void Key(UINT key) {
        PressKey(key);
        RunFrames(1);
        ReleaseKey(key);
        RunFrames(1);
    }
};

TEST_F(ReferenceBookScreen, ListsTheFishCatalogueWithTheSelectedSpeciesTexts) {
    Open();
    const int32_t book = app->m_nDlgReferenceBook;
    std::u16string expected;
    for (const auto& e : app->m_FishCatalogue) expected += (expected.empty() ? u"" : u"\n") + std::u16string(e->name);
    EXPECT_EQ(Text(book, "IDC_LIST"), expected);
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(app->m_nViewMode, VIEW_REFERENCE);
    ASSERT_NE(Renderer()->m_pPreviewModel, nullptr);
    const std::u16string name = Renderer()->m_pPreviewModel->m_szName;
    EXPECT_EQ(Text(book, "IDC_NAME"), name);
    WCHAR footer[512] = {};
    win32::FormatW(footer, 512, Language(98).c_str(), name.c_str());
    EXPECT_EQ(Text(book, "IDC_FOOTER"), footer);
    EXPECT_EQ(app->m_PreviewEntry, app->m_FishCatalogue.front().get());
    EXPECT_EQ(app->m_PreviewStock, nullptr);
    for (const char* medal : {"IDC_MEDAL", "IDC_NO_MEDAL"}) {
        bool visible = true;
        ASSERT_TRUE(app->m_DialogControl.IsControlVisible(book, medal, &visible));
        EXPECT_FALSE(visible) << medal;
    }
    // The back button (or the right button) closes it.
    PressMouse(1);
    ReleaseMouse(1);
    RunFrames(1);
    EXPECT_NE(TopStateName(), "ReferenceBook");
}

TEST_F(ReferenceBookScreen, TheArrowKeysWalkTheRowsOnceAKeyWithinTheCatalogue) {
    Open();
    const int32_t last = static_cast<int32_t>(app->m_FishCatalogue.size());
    ASSERT_GE(last, 3);
    struct Step {
        UINT key;
        int32_t presses;
        int32_t row;
    } steps[] = {{VK_UP, 1, 1}, {VK_DOWN, 1, 2}, {VK_DOWN, last + 2, last}, {VK_UP, 1, last - 1}, {VK_UP, last + 2, 1}};
    for (const Step& s : steps) {
        for (int32_t i = 0; i < s.presses; ++i) Key(s.key);
        EXPECT_EQ(Row(), s.row) << "key " << s.key << " x " << s.presses;
    }
    // The row follows to the species shown.
    Key(VK_DOWN);
    EXPECT_EQ(app->m_PreviewEntry, app->m_FishCatalogue[1].get());

    // With the list focused in the front dialog, the list moves its row and the screen does not move it
    // again.
    app->m_DialogControl.ActivateDialog(app->m_nDlgReferenceBook);
    app->m_DialogControl.SetControlFocus(app->m_nDlgReferenceBook, "IDC_LIST", true);
    ASSERT_EQ(app->m_DialogControl.GetActiveDialog()->id, app->m_nDlgReferenceBook);
    Key(VK_DOWN);
    EXPECT_EQ(Row(), 3);
    Key(VK_UP);
    EXPECT_EQ(Row(), 2);
}

}  // namespace
