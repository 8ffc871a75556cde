/*
 * Drives saver objects directly with window messages and checks which ones end a run. A test feeds
 * HandleSaverMessage, EndSaver or the loop, then reads two traces of the end: the saver's
 * finalCleanups counter and a WM_QUIT in the thread's message queue. The queue outlives each
 * saver, so a quit left by one run would show up in the next check unless it is drained.
 */
#include <gtest/gtest.h>

#include "SaverFixture.h"
#include "win32/format.h"

namespace {

// The casts to 16 bits keep a negative x from spreading its sign bits over y: At(-3, -4) has the
// low 32 bits 0xFFFCFFFD, x in the lower half and y in the upper.
LPARAM At(int x, int y) { return static_cast<LPARAM>((static_cast<uint16_t>(y) << 16) | static_cast<uint16_t>(x)); }

// Drains the queue and reports whether a WM_QUIT was in it.
bool QuitPosted() {
    MSG msg;
    bool quit = false;
    // The loop goes on past a WM_QUIT until the queue is empty, so a call also resets the queue
    // for the next check.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = true;
    return quit;
}

TEST(SaverEnd, InputEndsOnlyFullScreenAndTestRuns) {
    struct Case {
        ESaverMode mode;
        UINT msg;
        WPARAM wParam;
        bool ends;
    } cases[] = {
        {SAVER_FULLSCREEN, WM_KEYDOWN, 'A', true},
        {SAVER_FULLSCREEN, WM_LBUTTONDOWN, 0, true},
        {SAVER_FULLSCREEN, WM_RBUTTONDOWN, 0, true},
        {SAVER_FULLSCREEN, WM_MBUTTONDOWN, 0, true},
        {SAVER_FULLSCREEN, WM_ACTIVATEAPP, FALSE, true},
        {SAVER_FULLSCREEN, WM_ACTIVATEAPP, TRUE, false},
        {SAVER_FULLSCREEN, WM_POWERBROADCAST, PBT_APMSUSPEND, true},
        {SAVER_TEST, WM_POWERBROADCAST, PBT_APMSUSPEND, true},
        {SAVER_TEST, WM_KEYDOWN, 'A', false},
        {SAVER_TEST, WM_LBUTTONDOWN, 0, false},
        {SAVER_PREVIEW, WM_KEYDOWN, 'A', false},
        {SAVER_PREVIEW, WM_LBUTTONDOWN, 0, false},
        {SAVER_PREVIEW, WM_POWERBROADCAST, PBT_APMSUSPEND, false},
        {SAVER_FULLSCREEN, WM_DESTROY, 0, true},
        {SAVER_PREVIEW, WM_DESTROY, 0, true},
        {SAVER_TEST, WM_DESTROY, 0, true},
    };
    for (const Case& c : cases) {
        // Drops any quit left over, so that the check below sees only this case's own.
        QuitPosted();
        TestSaver s;
        // The mode is set directly, without CreateSaver, so no window or device is involved.
        s.m_SaverMode = c.mode;
        s.HandleSaverMessage(nullptr, c.msg, c.wParam, 0);
        EXPECT_EQ(s.finalCleanups, c.ends ? 1 : 0) << c.mode << " " << c.msg;
        EXPECT_EQ(QuitPosted(), c.ends) << c.mode << " " << c.msg;
    }
}

TEST(SaverEnd, TheSixthMoveToANewPlaceEnds) {
    TestSaver s;
    s.m_SaverMode = SAVER_FULLSCREEN;
    // Five new places, (10,20) to (14,20), each sent twice: ten messages, but only five count.
    for (int i = 0; i < 5; ++i) {
        s.HandleSaverMessage(nullptr, WM_MOUSEMOVE, 0, At(10 + i, 20));
        // The same place again never counts.
        s.HandleSaverMessage(nullptr, WM_MOUSEMOVE, 0, At(10 + i, 20));
    }
    EXPECT_EQ(s.finalCleanups, 0);
    // The sixth new place ends the run, and negative coordinates count like others.
    s.HandleSaverMessage(nullptr, WM_MOUSEMOVE, 0, At(-3, -4));
    EXPECT_EQ(s.finalCleanups, 1);
    EXPECT_TRUE(QuitPosted());

    TestSaver test;
    test.m_SaverMode = SAVER_TEST;
    for (int i = 0; i < 20; ++i) test.HandleSaverMessage(nullptr, WM_MOUSEMOVE, 0, At(i, i));
    EXPECT_EQ(test.finalCleanups, 0);
}

TEST(SaverEnd, OnlyTheFirstEndCleansUp) {
    QuitPosted();
    TestSaver s;
    s.m_SaverMode = SAVER_FULLSCREEN;
    s.EndSaver();
    // This check also removes the first quit, so the last check of the test can prove that no
    // second one was posted.
    EXPECT_TRUE(QuitPosted());
    // A second end, input and the window's destruction after the end do nothing more.
    s.EndSaver();
    s.HandleSaverMessage(nullptr, WM_KEYDOWN, 'A', 0);
    // Ten new places, more than the six that would end a running saver.
    for (int i = 0; i < 10; ++i) s.HandleSaverMessage(nullptr, WM_MOUSEMOVE, 0, At(i, 0));
    s.HandleSaverMessage(nullptr, WM_DESTROY, 0, 0);
    EXPECT_EQ(s.finalCleanups, 1);
    EXPECT_FALSE(QuitPosted());
}

TEST(SaverEnd, EndClosesTheScreenViewsFirst) {
    TestSaver s;
    s.m_SaverMode = SAVER_FULLSCREEN;
    s.m_bOneScreenOnly = true;
    GiveMonitors(s, 1);
    UseAdapters(s, {Adapter(ModesOf({{640, 480}}), {Device(D3DDEVTYPE_HAL)})});
    ASSERT_EQ(s.BuildAdapterList(), S_OK);
    ASSERT_EQ(s.OpenScreenViews(), S_OK);
    ASSERT_EQ(s.m_dwNumScreenViews, 1u);
    EXPECT_EQ(s.inits, 1);
    s.HandleSaverMessage(nullptr, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(s.deletes, 1);
    EXPECT_EQ(s.m_dwNumScreenViews, 0u);
    EXPECT_EQ(s.m_pD3D, nullptr);
    EXPECT_EQ(s.finalCleanups, 1);
    QuitPosted();
    s.FreeAdapterList();
}

TEST(SaverEnd, TheHostsSignalEndsTheLoopInOrder) {
    QuitPosted();
    // The end request is not part of a saver object, so it is cleared before and after to keep it
    // from ending another test's loop.
    ClearSaverEndRequest();
    TestSaver s;
    s.m_SaverMode = SAVER_FULLSCREEN;
    s.m_bErrorMode = true;  // nothing to open: the loop only waits for its end
    s.m_hrError = E_FAIL;
    // Must come before the raise: the default action of SIGTERM would kill the test process. The
    // request is then already pending when the loop starts.
    InstallSaverEndSignal();
    raise(SIGTERM);
    EXPECT_EQ(s.RunSaverLoop(), S_OK);
    EXPECT_EQ(s.finalCleanups, 1);
    ClearSaverEndRequest();
}

}  // namespace

namespace {

TEST(SaverStart, APreviewWithoutAWindowEntersErrorModeWithoutWaiting) {
    // No window handle at all, and a handle of zero, must be treated alike.
    for (const char16_t* line : {u"saver /p", u"saver /p 0"}) {
        TestSaver s;
        win32::FormatW(s.m_szCommandLine, 512, u"%s", line);
        // Creation still succeeds; the failure is reported through m_bErrorMode and m_hrError.
        EXPECT_EQ(s.CreateSaver(nullptr), S_OK);
        EXPECT_EQ(s.m_SaverMode, SAVER_PREVIEW);
        EXPECT_TRUE(s.m_bErrorMode);
        EXPECT_EQ(s.m_hrError, E_FAIL);
        EXPECT_FALSE(s.m_bWaitForInputIdle);
        s.FreeAdapterList();
        if (s.m_pD3D) s.m_pD3D->Release();
        s.m_pD3D = nullptr;
    }
}

}  // namespace
