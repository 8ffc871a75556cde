// Set-up, uninstall and launch: the button states, the registered uninstall strings, the searches for
// running programs and their windows, the EXIT mask and the link buttons.
#include "LauncherTest.h"

using namespace launcher_test;
using launcher::TMainForm;

namespace {

const AnsiString kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NereoDesk";
const AnsiString kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nereo";

}  // namespace

TEST_F(LauncherTest, RefreshButtonsByWhatIsInstalled) {
    struct Case {
        const char* name;
        int kind;
        std::string appPath, uninstallString;
        std::set<std::string> existing;
        bool launch, uninstall, install;
        std::string uninstallerPath, uninstallerArgs;
    } cases[] = {
        {"nothing installed", 5, "", "", {}, false, false, true, "", ""},
        {"installed with its log",
         5,
         "C:\\Prog\\NereoDesk.exe",
         "C:\\WIN\\UNINST.EXE -f\"C:\\Prog\\log.isu\"",
         {"C:\\Prog\\NereoDesk.exe", "C:\\Prog\\log.isu"},
         true,
         true,
         false,
         "C:\\WIN\\UNINST.EXE",
         "-f\"C:\\Prog\\log.isu\""},
        {"log gone",
         5,
         "C:\\Prog\\NereoDesk.exe",
         "C:\\WIN\\UNINST.EXE -f\"C:\\Prog\\log.isu\"",
         {"C:\\Prog\\NereoDesk.exe", "C:\\WIN\\UNINST.EXE"},
         true,
         false,
         true,
         "C:\\WIN\\UNINST.EXE",
         "-f\"C:\\Prog\\log.isu\""},
        {"no quoted log",
         6,
         "",
         "C:\\WIN\\UNINST.EXE -f",
         {"C:\\WIN\\UNINST.EXE"},
         false,
         false,
         true,
         "C:\\WIN\\UNINST.EXE",
         "-f"},
        {"program missing",
         5,
         "C:\\Prog\\NereoDesk.exe",
         "U.EXE \"C:\\log\"",
         {"C:\\log"},
         false,
         true,
         true,
         "U.EXE",
         "\"C:\\log\""},
        {"2008 quoted path",
         2008,
         "/opt/n/NereoDesk",
         "\"C:\\Path\\setup.exe\"   -uninstall  ",
         {"/opt/n/NereoDesk", "C:\\Path\\setup.exe"},
         true,
         true,
         false,
         "C:\\Path\\setup.exe",
         "-uninstall"},
        {"2008 one quote",
         2008,
         "",
         "\"C:\\Path\\setup.exe -uninstall",
         {"C:\\Path\\setup.exe -uninstall"},
         false,
         false,
         true,
         "",
         ""},
        {"2008 unquoted", 2008, "", "C:\\Path\\setup.exe", {"C:\\Path\\setup.exe"}, false, false, true, "", ""},
    };
    int number = 0;
    for (const Case& c : cases) {
        WriteIni("[MAIN]\nNAME=Q" + std::to_string(++number) +
                 "\nKEY=NereoDesk\nINS=setup\nINSVER=" + std::to_string(c.kind) + "\n[ADDITION]\nUNINSKEY=Nereo\n");
        registry.values.clear();
        registry.values[{kAppPaths, ""}] = c.appPath;
        registry.values[{kUninstall, "UninstallString"}] = c.uninstallString;
        files.paths = {c.existing.begin(), c.existing.end()};
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        app.CreateForm(f);
        ASSERT_FALSE(app.Terminated()) << c.name;
        const bool launchEnabled = f.RefreshButtons();
        EXPECT_EQ(launchEnabled, c.launch) << c.name;
        EXPECT_EQ(f.LaunchButton.Enabled(), c.launch) << c.name;
        EXPECT_EQ(f.UnInstallButton.Enabled(), c.uninstall) << c.name;
        EXPECT_EQ(f.InstallButton.Enabled(), c.install) << c.name;
        EXPECT_EQ(f.UninstallerPath, c.uninstallerPath) << c.name;
        EXPECT_EQ(f.UninstallerArgs, c.uninstallerArgs) << c.name;
        // The focus goes to the first button that can take it.
        EXPECT_EQ(f.ActiveControl(), c.install  ? static_cast<vcl::TControl*>(&f.InstallButton)
                                     : c.launch ? &f.LaunchButton
                                                : &f.UnInstallButton)
            << c.name;
    }
}

TEST_F(LauncherTest, ActivationRereadsTheRegistry) {
    WriteMinimalIni();
    TMainForm& f = Start();
    Activate(f);
    EXPECT_FALSE(f.LaunchButton.Enabled());
    registry.values[{kAppPaths, ""}] = "/opt/n/NereoDesk";
    files.paths.insert("/opt/n/NereoDesk");
    Activate(f);
    EXPECT_TRUE(f.LaunchButton.Enabled());
    EXPECT_EQ(f.AppPath, "/opt/n/NereoDesk");
}

TEST_F(LauncherTest, RunSetupStartsItOrBringsItsWindowForward) {
    struct Case {
        const char* name;
        int kind;
        std::string runningProgram;  // "" none
        bool setupWindow;            // a window titled "ｾｯﾄｱｯﾌﾟ"
        bool started;
        std::vector<uint64_t> activated;
    } cases[] = {
        {"nothing runs", 5, "", false, true, {}},
        {"set-up runs", 5, "/media/disc/SETUP", true, false, {1}},
        {"set-up runs, own window title", 5, "/media/disc/setup", false, false, {2}},
        {"kind 5 engine", 5, "C:\\WIN\\_ISDEL.EXE", false, false, {2}},
        {"kind 6 engine", 6, "/x/IKERNEL.EXE", false, false, {3}},
        {"kind 6 ignores the kind 5 engine", 6, "/x/_isdel.exe", false, true, {}},
        {"kind 2008 engine", 2008, "/x/ikernel.exe", false, false, {4}},
        {"other kind does nothing", 3, "", false, false, {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        WriteMinimalIni("", c.kind, "S" + std::to_string(++number));
        processes.list = std::vector<vcl::ProcessEntry>{};
        if (!c.runningProgram.empty()) processes.Add(50, c.runningProgram);
        windows.windows.clear();
        windows.activated.clear();
        shell.calls.clear();
        if (c.setupWindow) windows.Add(1, u"ｾｯﾄｱｯﾌﾟ", 50);
        windows.Add(2, win32::Utf8ToUtf16("S" + std::to_string(number) + " ｾｯﾄｱｯﾌﾟ"), 50);
        windows.Add(3, u"InstallShield ｳｨｻﾞｰﾄﾞ", 50);
        windows.Add(4, win32::Utf8ToUtf16("S" + std::to_string(number) + " - InstallShield Wizard"), 50);
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        app.CreateForm(f);
        f.InstallButtonClick(&f);
        EXPECT_EQ(shell.calls.size(), c.started ? 1u : 0u) << c.name;
        if (c.started) {
            EXPECT_EQ(shell.calls[0], (FakeShell::Call{folder() + "setup", "", folder()})) << c.name;
        }
        EXPECT_EQ(windows.ActivatedIds(), c.activated) << c.name;
        EXPECT_FALSE(f.Closed()) << c.name;
    }
}

TEST_F(LauncherTest, RunUninstallerByKind) {
    struct Case {
        const char* name;
        int kind;
        std::string uninstallString;
        std::string running;
        bool confirmWindow;
        FakeShell::Call started;  // file "" when nothing starts
        std::vector<uint64_t> activated;
    } cases[] = {
        {"kind 5 starts the uninstaller with the rest",
         5,
         "C:\\WIN\\UNINST.EXE -f\"C:\\Prog\\log.isu\"",
         "",
         false,
         {"C:\\WIN\\UNINST.EXE", "-f\"C:\\Prog\\log.isu\"", "C:\\WIN\\"},
         {}},
        {"kind 5 running", 5, "C:\\WIN\\UNINST.EXE -f\"x\"", "/w/uninst.exe", true, {}, {1}},
        {"kind 5 running, pattern", 5, "C:\\WIN\\UNINST.EXE -f\"x\"", "/w/UNINST.EXE", false, {}, {2}},
        {"kind 5 ignores IKERNEL",
         5,
         "C:\\WIN\\UNINST.EXE -f\"x\"",
         "/w/IKERNEL.EXE",
         false,
         {"C:\\WIN\\UNINST.EXE", "-f\"x\"", "C:\\WIN\\"},
         {}},
        {"kind 6 with IKERNEL running", 6, "C:\\WIN\\UNINST.EXE -f\"x\"", "/w/IKERNEL.EXE", false, {}, {3}},
        {"kind 2008 starts the disc's set-up", 2008, "\"/opt/n/setup\" -uninstall", "", false, {"", "", ""}, {}},
        {"other kind does nothing", 9, "C:\\WIN\\UNINST.EXE -f\"x\"", "", false, {}, {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "U" + std::to_string(++number);
        WriteMinimalIni("", c.kind, name);
        registry.values.clear();
        registry.values[{"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name,
                         "UninstallString"}] = c.uninstallString;
        processes.list = std::vector<vcl::ProcessEntry>{};
        if (!c.running.empty()) processes.Add(60, c.running);
        windows.windows.clear();
        windows.activated.clear();
        shell.calls.clear();
        if (c.confirmWindow) windows.Add(1, u"ﾌｧｲﾙ削除の確認", 60);
        windows.Add(2, u"ｺﾝﾋﾟｭｰﾀからﾌﾟﾛｸﾞﾗﾑを削除", 60);
        windows.Add(3, u"InstallShield ｳｨｻﾞｰﾄﾞ", 60);
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        app.CreateForm(f);
        Activate(f);
        f.UnInstallButtonClick(&f);  // whatever the button's state
        FakeShell::Call expected = c.started;
        if (launcher::SetupKindFromIni(c.kind) == launcher::TSetupKind::Version2008)
            expected = {folder() + "setup", "", folder()};
        if (expected.file.empty()) {
            EXPECT_TRUE(shell.calls.empty()) << c.name;
        } else {
            ASSERT_EQ(shell.calls.size(), 1u) << c.name;
            EXPECT_EQ(shell.calls[0], expected) << c.name;
        }
        EXPECT_EQ(windows.ActivatedIds(), c.activated) << c.name;
    }
}

TEST_F(LauncherTest, LaunchActivatesARunningProgramOrStartsIt) {
    struct Case {
        const char* name;
        std::vector<vcl::ProcessEntry> processes;
        bool snapshotFails;
        bool setupClassWindow;
        bool started;
    } cases[] = {
        {"not running", {{70, "/opt/n/Other"}}, false, false, true},
        {"running, found by file name without regard to case", {{70, "/opt/n/nereodesk"}}, false, false, false},
        {"another listed program", {{71, "C:\\x\\HELPER.EXE"}}, false, false, false},
        {"the launcher's own process does not count", {{1000, "/opt/n/NereoDesk"}}, false, false, true},
        {"no snapshot: nothing counts as running", {{70, "/opt/n/NereoDesk"}}, true, false, true},
        {"SETUP.EXE counts while an InstallShield window exists", {{72, "/bin/sh"}}, false, true, false},
        {"an empty list entry matches no process", {{73, "/opt/n/"}}, false, false, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        WriteMinimalIni("[ADDITION]\nTITLE=Nereo*\nOTHEREXE=helper.exe||setup.exe\n", 5,
                        "R" + std::to_string(++number));
        registry.values[{kAppPaths, ""}] = "/opt/n/NereoDesk";
        processes.list = c.processes;
        if (c.snapshotFails) processes.list.reset();
        windows.windows.clear();
        windows.activated.clear();
        shell.calls.clear();
        windows.Add(8, u"Nereo - tank", 70);
        if (c.setupClassWindow) windows.Add(9, u"whatever", 74, "InstallShield_Win");
        vcl::TApplication app;
        app.SetExeName(Sjis(exePath()));
        app.SetTitle("launcher");
        TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
        app.CreateForm(f);
        Activate(f);
        f.LaunchApplication();
        if (c.started) {
            ASSERT_EQ(shell.calls.size(), 1u) << c.name;
            EXPECT_EQ(shell.calls[0], (FakeShell::Call{"/opt/n/NereoDesk", "", "/opt/n/"})) << c.name;
            EXPECT_TRUE(windows.activated.empty()) << c.name;
        } else {
            EXPECT_TRUE(shell.calls.empty()) << c.name;
            EXPECT_EQ(windows.ActivatedIds(), std::vector<uint64_t>{8}) << c.name;
        }
    }
}

TEST_F(LauncherTest, ExitMaskClosesAfterTheMarkedActions) {
    struct Case {
        int mask;
        bool install, launch, uninstall;
    } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false},
                 {4, false, false, true},  {7, true, true, true},   {6, false, true, true}};
    int number = 0;
    for (const Case& c : cases) {
        for (int button = 0; button < 3; ++button) {
            WriteMinimalIni("[OPTION]\nEXIT=" + std::to_string(c.mask) + "\n", 5, "E" + std::to_string(++number));
            shell.result = false;  // the action fails: the close follows it all the same
            boxes.clear();
            vcl::TApplication app;
            app.SetExeName(Sjis(exePath()));
            app.SetTitle("launcher");
            TMainForm f(services, std::make_unique<FakeMediaBackend>(&mediaLog));
            app.CreateForm(f);
            registry.values[{"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\E" + std::to_string(number),
                             "UninstallString"}] = "/x/uninst -f";
            Activate(f);
            void (TMainForm::*handlers[])(vcl::TObject*) = {&TMainForm::InstallButtonClick,
                                                            &TMainForm::LaunchButtonClick,
                                                            &TMainForm::UnInstallButtonClick};
            const bool expected[] = {c.install, c.launch, c.uninstall};
            (f.*handlers[button])(&f);
            EXPECT_EQ(f.Closed(), expected[button]) << c.mask << " button " << button;
            EXPECT_EQ(app.Terminated(), expected[button]);  // closing the main form ends the program
            EXPECT_FALSE(boxes.empty());                    // each action failed with its box
        }
    }
    shell.result = true;
}

TEST_F(LauncherTest, ShellOpenFileFailureAndWorkingFolder) {
    WriteMinimalIni();
    TMainForm& f = Start();
    shell.result = false;
    EXPECT_FALSE(f.ShellOpenFile("/opt/n/NereoDesk", ""));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), "アプリケーションを起動できませんでした。\n\nファイル: /opt/n/NereoDesk");
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(boxes[0].owner, application.Handle());  // the form is not on screen here

    shell.result = true;
    const std::string longFolder = "/" + std::string(260, 'd') + "/";
    EXPECT_TRUE(f.ShellOpenFile(Sjis(longFolder + "prog"), "-a"));
    EXPECT_TRUE(f.ShellOpenFile("https://www.example.com/page", ""));
    ASSERT_EQ(shell.calls.size(), 3u);
    EXPECT_EQ(shell.calls[1].folder, "");  // too long a folder: started in the current one
    EXPECT_EQ(shell.calls[1].parameters, "-a");
    EXPECT_EQ(shell.calls[2].folder, "");  // web pages have no folder
}

TEST_F(LauncherTest, IsProcessRunningComparesFileNames) {
    WriteMinimalIni();
    TMainForm& f = Start();
    processes.Add(80, "/media/cdrom/Setup");
    processes.Add(1000, "/usr/bin/own");  // the launcher itself
    struct Case {
        std::string path;
        bool running;
    } cases[] = {{"D:\\SETUP", true},     {"/elsewhere/setup", true}, {"E:setup", true},
                 {"setup.exe", false},    {"/usr/bin/own", false},    {"", false},
                 {"/media/cdrom/", false}};
    for (const Case& c : cases) EXPECT_EQ(f.IsProcessRunning(Sjis(c.path)), c.running) << c.path;
    processes.list.reset();
    EXPECT_FALSE(f.IsProcessRunning("D:\\SETUP"));
}

TEST_F(LauncherTest, LinkButtonsAskBeforeOpeningTheirPages) {
    WriteMinimalIni("[OPTION]\nBANNER_NAME=Partner\nBANNER_URL=https://partner.example/\n");
    TMainForm& f = Start();
    boxAnswer = IDNO;
    f.CRLHomePageButton.Click();
    f.URLHomePageButton.Click();
    EXPECT_TRUE(shell.calls.empty());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Utf8(boxes[0].text), "CORALLINE ホームページを表示します。\nインターネット接続の準備はよろしいですか？");
    EXPECT_EQ(Utf8(boxes[1].text), "Partner ホームページを表示します。\nインターネット接続の準備はよろしいですか？");
    EXPECT_EQ(boxes[1].flags, MB_YESNO | MB_ICONQUESTION);

    boxAnswer = IDYES;
    f.CRLHomePageButton.Click();
    f.URLHomePageButton.Click();
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0].file, Utf8(f.MakerHomePageAddress));
    EXPECT_EQ(shell.calls[1].file, "https://partner.example/");
    EXPECT_FALSE(f.Closed());
}
