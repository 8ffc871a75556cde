// The game-state stack: pushes and pops frame by frame, its capacity, the name table and the fades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AquariumApp.h"
#include "JournalCapture.h"
#include "TempDir.h"
#include "win32/utf.h"

namespace {

// What one state does in its run.
enum class Act { None, Push, Pop, PopThenPush, PushThree };

// One frame: the state expected to run with its flags and argument, and what it then does.
struct Frame {
    const char* state;  // "" when only the empty sentinel runs
    bool firstTime;
    bool childReturned;
    // Expected m_nGameStateParam. The pushed argument is seen in a state's first run only; a later
    // run of the same state expects -1.
    int32_t param;
    Act act;
    // Read for Push and PopThenPush only; the other acts ignore it, so their rows hold 0.
    char pushed;    // the state pushed ('A', 'B' or 'C')
    // For PopThenPush this is the argument of the push, since the pop's result is fixed at 0.
    // PushThree brings its own arguments.
    int32_t value;  // its argument, or the pop's result
};

// An application whose states A, B and C do nothing but log their run and then carry out the
// current frame's act, so a table can script the stack from inside a running state.
class StackApp : public CAquariumApp {
public:
    struct Run {
        std::string state;
        bool firstTime, childReturned;
        int32_t param;
    };
    std::vector<Run> runs;
    // Points into the test's table and is not owned. While it is null, a state only logs its run
    // and leaves the stack alone.
    const Frame* frame = nullptr;

    void A(bool f, bool c) { Step("A", f, c); }
    void B(bool f, bool c) { Step("B", f, c); }
    void C(bool f, bool c) { Step("C", f, c); }
    // The casts turn pointers to StackApp members into the base class's handler type, so these
    // handlers may be called only on a StackApp object. Any letter other than A or B gives C.
    static GameStateHandler Handler(char name) {
        switch (name) {
            case 'A': return static_cast<GameStateHandler>(&StackApp::A);
            case 'B': return static_cast<GameStateHandler>(&StackApp::B);
            default: return static_cast<GameStateHandler>(&StackApp::C);
        }
    }

private:
    void Step(const char* name, bool f, bool c) {
        // Logged before the act, so the entry shows the flags and argument as dispatched, whatever
        // the push or pop then changes.
        runs.push_back({name, f, c, m_nGameStateParam});
        if (!frame) return;
        switch (frame->act) {
            case Act::None: break;
            case Act::Push: PushGameState(Handler(frame->pushed), frame->value); break;
            case Act::Pop: ReturnGameState(frame->value); break;
            case Act::PopThenPush:
                // The pop comes first, so the pushed state takes over the popped position instead
                // of lying above it.
                ReturnGameState(0);
                PushGameState(Handler(frame->pushed), frame->value);
                break;
            case Act::PushThree:
                // Only C, pushed last, is on top at the next dispatch. B and A wait below without
                // having run, which is how a state can get its first run after a child has already
                // returned.
                PushGameState(Handler('A'), 1);
                PushGameState(Handler('B'), 2);
                PushGameState(Handler('C'), 3);
                break;
        }
    }
};

class StackTest : public ::testing::Test {
protected:
    // Runs once the fixture's directories exist and before the test body constructs its
    // application, so the variable is set by then.
    void SetUp() override { setenv("AQUA_REGISTRY_DIR", registry.str().c_str(), 1); }
    TempDir registry, appData;
    // Built from appData, which therefore has to stay declared before it.
    JournalCapture journal{appData};
};

TEST_F(StackTest, PushesAndPopsRunTheTopStateWithItsFlagsAndArgument) {
    StackApp app;
    // Nothing pushed: the sentinel runs and nothing happens.
    app.DispatchGameState();
    EXPECT_TRUE(app.runs.empty());
    EXPECT_EQ(app.m_nGameStateTop, 0);

    app.PushGameState(StackApp::Handler('A'), 7);
    // The stack, bottom to top, goes A; A B; A after B pops; C after A replaces itself; C A B C
    // after the triple push; then one pop per frame down to the sentinel. The fifth row has both
    // flags set because A's pop and C's push fell in the same frame. B and A in rows seven and
    // eight have both set because each was covered before its first run.
    const Frame frames[] = {
        {"A", true, false, 7, Act::Push, 'B', 3},   {"B", true, false, 3, Act::None, 0, 0},
        {"B", false, false, -1, Act::Pop, 0, 5},    {"A", false, true, -1, Act::PopThenPush, 'C', 9},
        {"C", true, true, 9, Act::PushThree, 0, 0}, {"C", true, false, 3, Act::Pop, 0, 0},
        {"B", true, true, 2, Act::Pop, 0, 0},       {"A", true, true, 1, Act::Pop, 0, 0},
        {"C", false, true, -1, Act::Pop, 0, 4},     {"", false, false, -1, Act::None, 0, 0},
    };
    int n = 0;
    for (const Frame& f : frames) {
        app.runs.clear();
        app.frame = &f;
        app.DispatchGameState();
        if (f.state[0] == 0) {
            EXPECT_TRUE(app.runs.empty()) << "frame " << n;
        } else {
            // Fatal on failure, as the checks below index the first entry. It also proves that a
            // push or pop takes effect at the next dispatch, not within the same one.
            ASSERT_EQ(app.runs.size(), 1u) << "frame " << n;
            EXPECT_EQ(app.runs[0].state, f.state) << "frame " << n;
            EXPECT_EQ(app.runs[0].firstTime, f.firstTime) << "frame " << n;
            EXPECT_EQ(app.runs[0].childReturned, f.childReturned) << "frame " << n;
            EXPECT_EQ(app.runs[0].param, f.param) << "frame " << n;
        }
        ++n;
    }
    EXPECT_EQ(app.m_nGameStateTop, 0);
    // The result of the last pop; the 5 from B's pop and the zeros between have been overwritten.
    EXPECT_EQ(app.m_nGameStateResult, 4);
    // Every pop left an empty entry that keeps nothing of the state.
    for (const GameStateEntry& e : app.m_GameStates) {
        EXPECT_TRUE(e.handler == static_cast<GameStateHandler>(&CAquariumApp::EmptyGameState));
        EXPECT_EQ(e.firstTime, 0);
    }
    // The pop of B at stack position 2, under its (unknown) name.
    const std::vector<std::string> texts = journal.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "() ReturnGameState(5): Stack Pos=2"), texts.end());
}

TEST_F(StackTest, APushBeyondTheCapacityAndAPopOfTheSentinelAreRefused) {
    StackApp app;
    // The refused pop must leave the result at 0 rather than store the 3. The journal names the
    // sentinel FishStatus because that is the name found for the empty state.
    app.ReturnGameState(3);
    EXPECT_EQ(app.m_nGameStateTop, 0);
    EXPECT_FALSE(app.m_bChildReturned);
    EXPECT_EQ(app.m_nGameStateResult, 0);
    EXPECT_TRUE(journal.Contains("(FishStatus) ReturnGameState(3): Stack empty"));

    // The sentinel holds position 0, so 19 pushes fill positions 1 to 19.
    for (int i = 1; i <= 19; ++i) app.PushGameState(StackApp::Handler('A'), i);
    EXPECT_EQ(app.m_nGameStateTop, 19);
    // A handler with a name in the table, so the journal line can be checked for it, and an
    // argument that would show up if it overwrote the top entry.
    app.PushGameState(&CAquariumApp::FadeOut, 99);
    EXPECT_EQ(app.m_nGameStateTop, 19);
    EXPECT_EQ(app.m_GameStates[19].param, 19);
    EXPECT_TRUE(journal.Contains("(FadeOut) PushGameState: Stack full, Stack Pos=19"));
    // The top still runs as pushed.
    app.DispatchGameState();
    ASSERT_EQ(app.runs.size(), 1u);
    EXPECT_EQ(app.runs[0].param, 19);
}

TEST_F(StackTest, TheNameTableHas34NamesInOrderAndAnUnknownHandlerHasNone) {
    StackApp app;
    int count = 0;
    while (CAquariumApp::s_GameStateNames[count].handler) ++count;
    EXPECT_EQ(count, 34);
    // The entry after the last name ends the table, with both handler and name null.
    EXPECT_EQ(CAquariumApp::s_GameStateNames[34].name, nullptr);
    struct Row {
        int number;
        const char* name;
    } rows[] = {{1, "StartGame"},        {9, "PlaceObject"},        {11, "FishStatus"},
                {18, "DisplaySettings"}, {26, "RunAquarium"},       {27, "GenericMessageDialog"},
                {29, "ProcessBornFish"}, {33, "HelpMessageDialog"}, {34, "ScreenSaverSettings"}};
    // Row numbers count from 1, table indexes from 0.
    for (const Row& r : rows) EXPECT_EQ(win32::Utf16ToUtf8(CAquariumApp::s_GameStateNames[r.number - 1].name), r.name);
    // The empty state reports the first of its five names.
    EXPECT_EQ(win32::Utf16ToUtf8(app.GetGameStateName(&CAquariumApp::EmptyGameState)), "FishStatus");
    EXPECT_EQ(win32::Utf16ToUtf8(app.GetGameStateName(&CAquariumApp::FadeIn)), "FadeIn");
    EXPECT_EQ(win32::Utf16ToUtf8(app.GetGameStateName(StackApp::Handler('B'))), "");
    EXPECT_EQ(win32::Utf16ToUtf8(app.GetGameStateName(nullptr)), "");
    // Every other handler appears once.
    for (int i = 0; i < 34; ++i)
        for (int j = i + 1; j < 34; ++j)
            if (CAquariumApp::s_GameStateNames[i].handler == CAquariumApp::s_GameStateNames[j].handler) {
                // A name is looked up by handler, so a handler listed twice would report only one
                // of its names. The empty state alone may repeat.
                EXPECT_TRUE(CAquariumApp::s_GameStateNames[i].handler ==
                            static_cast<GameStateHandler>(&CAquariumApp::EmptyGameState))
                    << win32::Utf16ToUtf8(CAquariumApp::s_GameStateNames[j].name);
            }
}

// The fade states, with the frame time of the previous frame as the frame routine leaves it.
TEST_F(StackTest, FadesRunLinearlyOverOneSecondUnlessAlreadyAtTheirEnd) {
    // A start at or past the end pops in the first run and keeps its value, even -0.5 or 1.5.
    // Otherwise the first run changes nothing and the second starts from the full range, not from
    // the start value: fading out from 0.3 gives 1 - 0.25 = 0.75 next.
    struct Case {
        bool fadeIn;
        float start;
        std::vector<float> fades;  // after each run, the last one the run that pops
    } cases[] = {
        {false, 0.0f, {0.0f}},
        {false, -0.5f, {-0.5f}},
        {false, 0.3f, {0.3f, 0.75f, 0.5f, 0.25f, 0.0f}},
        {true, 1.0f, {1.0f}},
        {true, 1.5f, {1.5f}},
        {true, 0.0f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {true, 0.6f, {0.6f, 0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const Case& c : cases) {
        StackApp app;
        app.m_fFade = c.start;
        app.PushGameState(c.fadeIn ? &CAquariumApp::FadeIn : &CAquariumApp::FadeOut, -1);
        app.m_fFrameDelta = 0.7f;  // the frame before the push: not counted
        for (size_t i = 0; i < c.fades.size(); ++i) {
            // Checked before each run, so a fade that pops too early fails here; the check after
            // the loop catches one that pops too late.
            ASSERT_EQ(app.m_nGameStateTop, 1) << c.fadeIn << " " << c.start << " run " << i;
            app.DispatchGameState();
            // Set after the dispatch, so it counts from the second run on: four steps of 0.25 make
            // up the one second.
            app.m_fFrameDelta = 0.25f;
            EXPECT_FLOAT_EQ(app.m_fFade, c.fades[i]) << c.fadeIn << " " << c.start << " run " << i;
        }
        EXPECT_EQ(app.m_nGameStateTop, 0) << c.fadeIn << " " << c.start;
    }
}

TEST_F(StackTest, AFadeOvershootingItsEndStopsAtTheEnd) {
    StackApp app;
    app.m_fFade = 1.0f;
    app.PushGameState(&CAquariumApp::FadeOut, -1);
    app.DispatchGameState();
    // The second run gives 1 - 0.6 = 0.4. The third would reach -0.2 and has to stop at exactly 0
    // and pop.
    app.m_fFrameDelta = 0.6f;
    app.DispatchGameState();
    EXPECT_FLOAT_EQ(app.m_fFade, 0.4f);
    app.DispatchGameState();
    EXPECT_EQ(app.m_fFade, 0.0f);
    EXPECT_EQ(app.m_nGameStateTop, 0);
    EXPECT_TRUE(journal.Contains("(FadeOut) First Time"));
    EXPECT_TRUE(journal.Contains("(FadeOut) sStage Change: 1"));
}

}  // namespace
