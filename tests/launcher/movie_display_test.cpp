// The movie in a shown form on a private X server, with the GStreamer player: it starts after a second,
// is drawn at its own size in the middle of the panel, and gives way to the picture at its end or on a
// click. GTK stays bound to the test's X server, so this test has an executable of its own.
#include "DisplayTest.h"

using namespace launcher_test;

TEST_F(LauncherDisplayTest, TheMovieStartsAfterASecondAndGivesWayToThePicture) {
    PrepareDisc(true);
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    ASSERT_TRUE(application.Initialize(nullptr, nullptr));
    launcher::TMainForm f(services);  // the real movie player
    application.CreateForm(f);
    ASSERT_FALSE(application.Terminated());
    f.ShowForm();
    Pump(500);
    EXPECT_EQ(f.MediaPlayer.Mode(), vcl::TMPModes::mpNotReady);  // not before its second
    EXPECT_TRUE(f.MainAppImage.Visible());

    const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (f.MediaPlayer.Mode() != vcl::TMPModes::mpPlaying && g_get_monotonic_time() < deadline) Pump(20);
    ASSERT_EQ(f.MediaPlayer.Mode(), vcl::TMPModes::mpPlaying);
    EXPECT_FALSE(f.MainAppImage.Visible());
    Pump(300);
    vcl::TBitmap shot;
    f.Window()->Snapshot(shot);
    // The movie (288 x 216) is drawn at its own size, centred in the 319 x 239 panel at (9, 9).
    EXPECT_EQ(shot.Pixel(9 + 5, 9 + 5), 0u);
    EXPECT_NE(shot.Pixel(9 + 159, 9 + 119), 0u);

    while (f.MediaPlayer.Mode() == vcl::TMPModes::mpPlaying && g_get_monotonic_time() < deadline + 10 * G_USEC_PER_SEC)
        Pump(20);
    EXPECT_EQ(f.MediaPlayer.Mode(), vcl::TMPModes::mpNotReady);  // played to its end
    EXPECT_TRUE(f.MainAppImage.Visible());

    f.MainAppImage.Click();
    EXPECT_EQ(f.MediaPlayer.Mode(), vcl::TMPModes::mpPlaying);
    Pump(200);
    f.MoviePanel.Click();
    EXPECT_TRUE(f.MainAppImage.Visible());
    EXPECT_EQ(f.MediaPlayer.Mode(), vcl::TMPModes::mpNotReady);
}
