// The start: the INI file's checks and defaults, titles, paths, the program list, CHKPROC and the
// single-instance rule.
#include "LauncherTest.h"

using namespace launcher_test;
using launcher::TMainForm;

namespace {

const std::string kIniError = "初期化データのロードに失敗しました。\n\nファイル：";

}  // namespace

TEST_F(LauncherTest, MissingRequiredValuesStopWithTheErrorBox) {
    const std::string full[] = {"NAME=Nereo", "KEY=NereoDesk", "INS=setup", "INSVER=5"};
    for (int missing = 0; missing < 5; ++missing) {
        std::string main = "[MAIN]\n";
        for (int i = 0; i < 4; ++i) {
            if (i != missing && !(missing == 4 && i == 3)) main += full[i] + "\n";
        }
        if (missing == 4) main += "INSVER=0\n";  // present, but 0
        WriteIni(main);
        boxes.clear();
        vcl::TApplication app;  // a fresh application for each start
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        auto backend = std::make_unique<FakeMediaBackend>(&mediaLog);
        TMainForm f(services, std::move(backend));
        app.CreateForm(f);
        EXPECT_TRUE(app.Terminated()) << missing;
        ASSERT_EQ(boxes.size(), 1u) << missing;
        EXPECT_EQ(Utf8(boxes[0].text), kIniError + folder() + "LAUNCHER.INI");
        EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
        EXPECT_TRUE(instances.listening.empty());
    }
}

TEST_F(LauncherTest, DefaultsOfTheOptionalKeys) {
    WriteMinimalIni();
    TMainForm& f = Start();
    ASSERT_FALSE(application.Terminated());
    EXPECT_TRUE(boxes.empty()) << BoxTexts()[0];
    EXPECT_EQ(f.TitlePattern, "Nereo");
    EXPECT_EQ(f.AppPathsKey, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NereoDesk");
    EXPECT_EQ(f.UninstallKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nereo");
    EXPECT_TRUE(f.ShowInstall);
    EXPECT_TRUE(f.ShowUninstall);
    EXPECT_EQ(f.ExitMask, 0);
    EXPECT_EQ(f.BannerName, "");
    EXPECT_FALSE(f.URLImageBGPanel.Visible());
    EXPECT_EQ(Utf8(application.Title()), "launcher Nereo");
    EXPECT_EQ(Utf8(f.Caption()), "Nereo launcher");
    EXPECT_EQ(Utf8(f.InstallButton.Hint()), "Nereo ｾｯﾄｱｯﾌﾟを起動します。");
    EXPECT_EQ(Utf8(f.LaunchButton.Hint()), "Nereoを起動します。");
    EXPECT_EQ(Utf8(f.UnInstallButton.Hint()), "Nereoをコンピュータから削除します。");
    EXPECT_EQ(Utf8(f.QuitButton.Hint()), "このlauncherを終了します。");
    EXPECT_EQ(f.ExeListBox.Items.Items(), std::vector<AnsiString>{"NereoDesk"});
    EXPECT_EQ(instances.listening, std::vector<std::string>{"launcher Nereo"});
    EXPECT_FALSE(f.Timer.Enabled());  // no movie
}

TEST_F(LauncherTest, TitlePatternsByKind) {
    struct Case {
        int kind;
        std::string extra;
        std::string setup, uninstall;
        std::string name;
    } cases[] = {
        {5, "", "P5 ｾｯﾄｱｯﾌﾟ", "ｺﾝﾋﾟｭｰﾀからﾌﾟﾛｸﾞﾗﾑを削除", "P5"},
        {6, "", "InstallShield ｳｨｻﾞｰﾄﾞ", "InstallShield ｳｨｻﾞｰﾄﾞ", "P6"},
        {2008, "", "P2008 - InstallShield Wizard", "P2008 - InstallShield Wizard", "P2008"},
        {7, "", "", "", "P7"},
        {5, "[ADDITION]\nINSTITLE=My *\nUNINSTITLE=*Remove\n", "My *", "*Remove", "Own"},
    };
    for (const Case& c : cases) {
        WriteMinimalIni(c.extra, c.kind, c.name);
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        f.FormCreate(&f);
        EXPECT_EQ(Utf8(f.SetupTitlePattern), c.setup) << c.kind;
        EXPECT_EQ(Utf8(f.UninstallTitlePattern), c.uninstall) << c.kind;
        EXPECT_EQ(static_cast<int>(f.SetupKind), c.kind) << "INSVER is kept as stored";
    }
}

TEST_F(LauncherTest, SetupPathIsPrefixedWithTheLaunchersFolderUnlessAbsolute) {
    struct Case {
        std::string ins, expected;
    } cases[] = {
        {"setup", folder() + "setup"},
        {"..\\setup", folder() + "..\\setup"},
        {"D:\\SETUP.EXE", "D:\\SETUP.EXE"},
        {"/opt/disc/setup", "/opt/disc/setup"},
    };
    for (const Case& c : cases) {
        WriteIni("[MAIN]\nNAME=N" + c.ins + "\nKEY=k\nINS=" + c.ins + "\nINSVER=5\n");
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        f.FormCreate(&f);
        EXPECT_EQ(f.SetupPath, c.expected);
    }
}

TEST_F(LauncherTest, ProgramListFromKeyAndOtherExe) {
    WriteMinimalIni();
    TMainForm& f = Start();
    struct Case {
        std::string other;
        std::vector<AnsiString> list;
    } cases[] = {
        {"A.EXE||B.EXE|", {"K", "A.EXE", "", "B.EXE"}},
        {"", {"K"}},
        {"A.EXE", {"K", "A.EXE"}},
        {"|", {"K", ""}},
        {"A|B", {"K", "A", "B"}},
        {"ソ.EXE|B", {"K", Sjis("ソ.EXE"), "B"}},  // "ソ" ends in the byte 0x5C, "|" is 0x7C: no false bar
    };
    for (const Case& c : cases) {
        f.FillProgramList("K", Sjis(c.other));
        EXPECT_EQ(f.ExeListBox.Items.Items(), c.list) << c.other;
    }
}

TEST_F(LauncherTest, BannerAndGlyphs) {
    WriteMinimalIni("[OPTION]\nBANNER_NAME=Partner\nBANNER_URL=https://partner.example/\n");
    WriteBmp(disc.path() / "banner.bmp", 120, 20);
    TMainForm& f = Start();
    EXPECT_EQ(f.BannerName, "Partner ");
    EXPECT_EQ(Utf8(f.URLHomePageButton.Hint()), "Partner ﾎｰﾑﾍﾟｰｼﾞへのﾘﾝｸです。");
    EXPECT_TRUE(f.URLImageBGPanel.Visible());
    EXPECT_EQ(f.URLHomePageButton.Glyph().Width(), 120);
    EXPECT_EQ(f.CRLHomePageButton.Glyph().Width(), 153);  // the program's own resource
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, MissingMakerGlyphShowsItsBoxAndStartGoesOn) {
    WriteMinimalIni();
    std::ofstream(disc.path() / "BANNER.BMP") << "not a bitmap";  // left out silently
    std::ofstream(disc.path() / "LAUNCHER.BMP") << "not a bitmap";
    services.resources = reinterpret_cast<HMODULE>(uintptr_t(0x7777));  // a module without the bitmap
    TMainForm& f = Start();
    EXPECT_FALSE(application.Terminated());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"BMPリソースの読み込みに失敗しました。\n\nID：IDB_CRL16"});
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(f.MainAppImage.Width(), 319);
}

TEST_F(LauncherTest, CheckProcQuitsSilentlyWhenAListedProgramRuns) {
    struct Case {
        std::string ini;
        std::vector<AnsiString> params;
        bool running;
        bool quits;
    } cases[] = {
        {"", {"chkproc"}, true, true},              // the switch, in any case
        {"[OPTION]\nCHKPROC=1\n", {}, true, true},  // or the key
        {"[OPTION]\nCHKPROC=1\n", {}, false, false},
        {"", {}, true, false},  // neither: the check is not made
        {"", {"OTHER"}, true, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        WriteMinimalIni("[ADDITION]\nOTHEREXE=helper\n" + c.ini, 5, "C" + std::to_string(++number));
        processes.list = std::vector<vcl::ProcessEntry>{};
        if (c.running) processes.Add(77, "/opt/x/Helper");
        boxes.clear();
        instances.listening.clear();
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        app.SetParams(c.params);
        TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        app.CreateForm(f);
        EXPECT_EQ(app.Terminated(), c.quits);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(instances.listening.empty(), c.quits);
    }
}

TEST_F(LauncherTest, SecondLauncherOfTheSameProductAsksTheFirstAndEnds) {
    WriteMinimalIni();
    Start();
    ASSERT_FALSE(application.Terminated());

    // Another product runs beside it.
    WriteIni("[MAIN]\nNAME=Other\nKEY=o\nINS=setup\nINSVER=5\n");
    {
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        TMainForm other(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        app.CreateForm(other);
        EXPECT_FALSE(app.Terminated());
    }

    // The same product again: the request goes to the first one, which comes to the front.
    WriteMinimalIni();
    vcl::TApplication app;
    app.SetExeName(Sjis(exePath()));
    app.SetTitle("launcher");
    TMainForm second(services, std::make_unique<FakeMediaBackend>(&mediaLog));
    app.CreateForm(second);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(instances.requested, std::vector<std::string>{"launcher Nereo"});
    EXPECT_TRUE(windows.activated.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, WithoutAnAnswerTheSecondLauncherLooksForTheWindowByTitle) {
    WriteMinimalIni();
    Start();
    instances.firstCopyAnswers = false;
    windows.Add(5, u"launcher Nereo", 55);
    vcl::TApplication app;
    app.SetExeName(Sjis(exePath()));
    app.SetTitle("launcher");
    TMainForm second(services, std::make_unique<FakeMediaBackend>(&mediaLog));
    app.CreateForm(second);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(windows.ActivatedIds(), std::vector<uint64_t>{5});
}

TEST_F(LauncherTest, FilesBesideTheProgramAreFoundWhateverTheirCase) {
    WriteMinimalIni();  // written as launcher.ini
    WriteBmp(disc.path() / "Launcher.Bmp", 419, 239);
    TMainForm& f = Start();
    EXPECT_FALSE(application.Terminated());
    EXPECT_EQ(f.IniFileName(), Sjis(folder() + "LAUNCHER.INI"));
    EXPECT_EQ(f.MainAppImage.Width(), 419);
    EXPECT_EQ(f.ClientWidth(), 436);
}
