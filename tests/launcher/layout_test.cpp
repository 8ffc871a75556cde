// The layout arithmetic: the form grows with the picture, the buttons share the width by which of them
// are shown, and the link buttons by whether there is a banner.
#include "LauncherTest.h"

using namespace launcher_test;

namespace {

struct Rect {
    int left, top, width, height;
    bool operator==(const Rect&) const = default;
};
Rect Of(const vcl::TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }
constexpr Rect kHidden{-1, -1, -1, -1};
Rect Shown(const vcl::TControl& c) { return c.Visible() ? Of(c) : kHidden; }

std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.left << "," << r.top << "," << r.width << "," << r.height << ")";
}

struct LayoutCase {
    const char* name;
    int pictureWidth, pictureHeight;  // 0: no picture
    bool install, uninstall, banner;
    Rect client, imageFrame, buttonPanel;
    Rect installButton, launchButton, uninstallButton, quitButton;
    Rect makerPanel, bannerPanel;
    int makerButtonWidth;
};

// Picture 419 x 239: dw = 100, h = 50. Picture 218 x 200: dw = -101, dh = -39, h = -50 (toward zero).
const LayoutCase kCases[] = {
    {"design size",
     0,
     0,
     true,
     true,
     true,
     {0, 0, 336, 368},
     {8, 8, 321, 241},
     {8, 256, 321, 73},
     {8, 8, 145, 25},
     {8, 40, 145, 25},
     {168, 8, 145, 25},
     {168, 40, 145, 25},
     {8, 336, 153, 25},
     {176, 336, 153, 25},
     153},
    {"100 wider",
     419,
     239,
     true,
     true,
     true,
     {0, 0, 436, 368},
     {8, 8, 421, 241},
     {8, 256, 421, 73},
     {8, 8, 195, 25},
     {8, 40, 195, 25},
     {218, 8, 195, 25},
     {218, 40, 195, 25},
     {8, 336, 203, 25},
     {226, 336, 203, 25},
     203},
    {"100 wider and taller",
     419,
     339,
     true,
     true,
     false,
     {0, 0, 436, 468},
     {8, 8, 421, 341},
     {8, 356, 421, 73},
     {8, 8, 195, 25},
     {8, 40, 195, 25},
     {218, 8, 195, 25},
     {218, 40, 195, 25},
     {8, 436, 421, 25},
     kHidden,
     421},
    {"only Install",
     0,
     0,
     true,
     false,
     false,
     {0, 0, 336, 368},
     {8, 8, 321, 241},
     {8, 256, 321, 73},
     {8, 8, 305, 25},
     {8, 40, 145, 25},
     kHidden,
     {168, 40, 145, 25},
     {8, 336, 321, 25},
     kHidden,
     321},
    {"only Uninstall, wider",
     419,
     239,
     false,
     true,
     true,
     {0, 0, 436, 368},
     {8, 8, 421, 241},
     {8, 256, 421, 73},
     kHidden,
     {8, 40, 195, 25},
     {8, 8, 405, 25},
     {218, 40, 195, 25},
     {8, 336, 203, 25},
     {226, 336, 203, 25},
     203},
    {"neither, wider",
     419,
     239,
     false,
     false,
     true,
     {0, 0, 436, 368},
     {8, 8, 421, 241},
     {8, 256, 421, 73},
     kHidden,
     {8, 8, 405, 25},
     kHidden,
     {8, 40, 405, 25},
     {8, 336, 203, 25},
     {226, 336, 203, 25},
     203},
    {"smaller, odd difference",
     218,
     200,
     true,
     true,
     true,
     {0, 0, 235, 329},
     {8, 8, 220, 202},
     {8, 217, 220, 73},
     {8, 8, 95, 25},
     {8, 40, 95, 25},
     {118, 8, 95, 25},
     {118, 40, 95, 25},
     {8, 297, 103, 25},
     {126, 297, 103, 25},
     103},
};

}  // namespace

TEST_F(LauncherTest, ArrangeLayoutForEachCombination) {
    int number = 0;
    for (const LayoutCase& c : kCases) {
        const std::filesystem::path picture = disc.path() / "LAUNCHER.BMP";
        std::filesystem::remove(picture);
        if (c.pictureWidth) WriteBmp(picture, c.pictureWidth, c.pictureHeight);
        WriteMinimalIni(std::string("[OPTION]\nINS=") + (c.install ? "1" : "0") + "\nUNINS=" +
                            (c.uninstall ? "1" : "0") + (c.banner ? "\nBANNER_URL=https://b.example/\n" : "\n"),
                        5, "L" + std::to_string(++number));
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        launcher::TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        app.CreateForm(f);
        ASSERT_FALSE(app.Terminated()) << c.name;
        EXPECT_EQ(Of(f), c.client) << c.name;
        EXPECT_EQ(Of(f.MainAppImageBGPanel), c.imageFrame) << c.name;
        EXPECT_EQ(Of(f.MoviePanel), (Rect{1, 1, c.imageFrame.width - 2, c.imageFrame.height - 2})) << c.name;
        EXPECT_EQ(Of(f.MainAppBtnBGPanel), c.buttonPanel) << c.name;
        EXPECT_EQ(Shown(f.InstallButton), c.installButton) << c.name;
        EXPECT_EQ(Shown(f.LaunchButton), c.launchButton) << c.name;
        EXPECT_EQ(Shown(f.UnInstallButton), c.uninstallButton) << c.name;
        EXPECT_EQ(Shown(f.QuitButton), c.quitButton) << c.name;
        EXPECT_EQ(Shown(f.CRLImageBGPanel), c.makerPanel) << c.name;
        EXPECT_EQ(f.CRLHomePageButton.Width(), c.makerButtonWidth) << c.name;
        EXPECT_EQ(Shown(f.URLImageBGPanel), c.bannerPanel) << c.name;
        if (c.banner) {
            EXPECT_EQ(f.URLHomePageButton.Width(), c.bannerPanel.width) << c.name;
        }
    }
}
