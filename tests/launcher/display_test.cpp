// The launcher on a private X server: the program's form and its geometry, a second launcher that brings
// the first forward and ends, and a listed window found and activated.
#include "DisplayTest.h"

using namespace launcher_test;

TEST_F(LauncherDisplayTest, TheFormAppearsWithItsGeometryAndPicture) {
    PrepareDisc(false);
    X11TestWindows x(server.display());
    Child launcher(exePath(), Environment());
    ASSERT_GT(launcher.pid(), 0);
    Window w = WaitForWindow(x, launcher.pid());
    ASSERT_NE(w, 0u) << "no launcher window";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(x.display(), w, &a));
    EXPECT_EQ(a.width, 336);
    EXPECT_EQ(a.height, 368);
    // Centred on the 1024 x 768 screen.
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(x.display(), w, DefaultRootWindow(x.display()), 0, 0, &rootX, &rootY, &child);
    EXPECT_EQ(rootX, (1024 - 336) / 2);
    EXPECT_EQ(rootY, (768 - 368) / 2);

    vcl::TBitmap picture;
    picture.LoadFromFile(Sjis(AQUA_DISC_DIR "/LAUNCHER.BMP"));
    bool drawn = WaitUntil(
        [&] {
            XImage* image = XGetImage(x.display(), w, 0, 0, 336, 368, AllPlanes, ZPixmap);
            if (!image) return false;
            // The picture inside its lowered frame at (8, 8), and the black maker panel at (8, 336).
            bool ok = (XGetPixel(image, 9 + 100, 9 + 150) & 0xFFFFFF) == picture.Pixel(100, 150) &&
                      (XGetPixel(image, 9 + 300, 9 + 10) & 0xFFFFFF) == picture.Pixel(300, 10) &&
                      (XGetPixel(image, 9, 360) & 0xFFFFFF) == 0;
            XDestroyImage(image);
            return ok;
        },
        5000);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(launcher.WaitForExit(0), -1);  // still running
}

TEST_F(LauncherDisplayTest, ASecondLauncherBringsTheFirstForwardAndEnds) {
    PrepareDisc(false);
    X11TestWindows x(server.display());
    Child first(exePath(), Environment());
    Window w = WaitForWindow(x, first.pid());
    ASSERT_NE(w, 0u);
    Window cover = x.Create("Another program", "Other", 1);
    XSetInputFocus(x.display(), cover, RevertToParent, CurrentTime);
    ASSERT_EQ(x.Stacking().front(), cover);

    Child second(exePath(), Environment());
    EXPECT_EQ(second.WaitForExit(10000), 0);
    EXPECT_TRUE(WaitUntil([&] { return x.Stacking().front() == w && x.Focus() == w; }, 5000));
    EXPECT_EQ(first.WaitForExit(0), -1);
}

TEST_F(LauncherDisplayTest, AWindowOfAListedTitleIsFoundAndActivated) {
    WriteMinimalIni();
    X11TestWindows x(server.display());
    Window setup = x.Create("NereoDesk Setup", "Other", 31337);
    Window mine = x.Create("Mine Setup", "Other", uint32_t(getpid()));  // the launcher's own: skipped
    Window cover = x.Create("Another program", "Other", 1);
    vcl::X11WindowList realWindows(server.display());
    vcl::ProcProcessList realProcesses;
    launcher::LauncherServices real{realProcesses, realWindows, shell, registry, files, instances};
    launcher::TMainForm f(real, std::make_unique<FakeMediaBackend>(&mediaLog));
    application.CreateForm(f);
    ASSERT_EQ(x.Stacking().front(), cover);
    EXPECT_TRUE(f.ActivateWindowByTitle("*Setup"));
    EXPECT_EQ(x.Stacking().front(), setup);
    EXPECT_EQ(x.Focus(), setup);
    EXPECT_FALSE(f.ActivateWindowByTitle("Nothing like it"));
    (void)mine;
}
