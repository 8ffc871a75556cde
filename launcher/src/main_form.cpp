#include "launcher/MainForm.h"

#include "launcher/LauncherTexts.h"
#include "vcl/Exceptions.h"
#include "vcl/IniFile.h"
#include "win32/mutex.h"

namespace launcher {

using namespace vcl;

namespace {

constexpr int kClientWidth = 336;
constexpr int kClientHeight = 368;
constexpr int kFontHeight = 12;
constexpr unsigned kMovieDelayMs = 1000;

template <class F>
TNotifyEvent Bind(TMainForm* form, F method) {
    return [form, method](TObject* sender) { (form->*method)(sender); };
}

}  // namespace

TMainForm::TMainForm(LauncherServices& services, std::unique_ptr<IMediaBackend> media)
    : TForm("MainForm"),
      CRLImageBGPanel("CRLImageBGPanel", this),
      CRLHomePageButton("CRLHomePageButton", &CRLImageBGPanel),
      MainAppImageBGPanel("MainAppImageBGPanel", this),
      MoviePanel("MoviePanel", &MainAppImageBGPanel),
      MainAppImage("MainAppImage", &MoviePanel),
      ExeListBox("ExeListBox", this),
      MediaPlayer("MediaPlayer", this, std::move(media)),
      MainAppBtnBGPanel("MainAppBtnBGPanel", this),
      InstallButton("InstallButton", &MainAppBtnBGPanel),
      LaunchButton("LaunchButton", &MainAppBtnBGPanel),
      UnInstallButton("UnInstallButton", &MainAppBtnBGPanel),
      QuitButton("QuitButton", &MainAppBtnBGPanel),
      URLImageBGPanel("URLImageBGPanel", this),
      URLHomePageButton("URLHomePageButton", &URLImageBGPanel),
      m_services(services) {
    SetCaption(Ansi(texts::kFormCaption));
    SetClientSize(kClientWidth, kClientHeight);
    SetFont(Ansi(texts::kFontName), kFontHeight);

    CRLImageBGPanel.SetBounds(8, 336, 153, 25);
    CRLImageBGPanel.SetColor(clBlack);
    CRLImageBGPanel.SetBevelOuter(TBevelCut::bvNone);
    CRLHomePageButton.SetBounds(0, 0, 153, 25);
    CRLHomePageButton.SetFlat(true);
    CRLHomePageButton.SetHint(Ansi(texts::kMakerHint));

    MainAppImageBGPanel.SetBounds(8, 8, 321, 241);
    MainAppImageBGPanel.SetBevelOuter(TBevelCut::bvLowered);
    MoviePanel.SetColor(clBlack);
    MoviePanel.SetBevelOuter(TBevelCut::bvNone);
    MoviePanel.SetAlign(TAlign::alClient);
    MainAppImage.SetBounds(0, 0, 319, 239);
    MainAppImage.SetAutoSize(true);
    MainAppImage.SetCenter(true);

    ExeListBox.SetBounds(96, 136, 121, 97);
    ExeListBox.SetVisible(false);
    MediaPlayer.SetBounds(40, 105, 253, 30);
    MediaPlayer.SetVisible(false);
    MediaPlayer.SetDisplay(&MoviePanel);

    MainAppBtnBGPanel.SetBounds(8, 256, 321, 73);
    MainAppBtnBGPanel.SetBevelOuter(TBevelCut::bvLowered);
    struct ButtonSpec {
        TButton& button;
        const char16_t* caption;
        int tab, left, top;
        const char16_t* hint;
    };
    for (const ButtonSpec& b : {ButtonSpec{InstallButton, texts::kInstallCaption, 0, 8, 8, texts::kInstallHint},
                                ButtonSpec{LaunchButton, texts::kLaunchCaption, 1, 8, 40, texts::kLaunchHint},
                                ButtonSpec{UnInstallButton, texts::kUninstallCaption, 2, 168, 8, texts::kUninstallHint},
                                ButtonSpec{QuitButton, texts::kQuitCaption, 3, 168, 40, texts::kQuitHint}}) {
        b.button.SetBounds(b.left, b.top, 145, 25);
        b.button.SetCaption(Ansi(b.caption));
        b.button.SetTabOrder(b.tab);
        b.button.SetHint(Ansi(b.hint));
    }

    URLImageBGPanel.SetBounds(176, 336, 153, 25);
    URLImageBGPanel.SetColor(clBlack);
    URLImageBGPanel.SetBevelOuter(TBevelCut::bvNone);
    URLHomePageButton.SetBounds(0, 0, 153, 25);
    URLHomePageButton.SetFlat(true);
    URLHomePageButton.SetHint(Ansi(texts::kBannerHint));

    for (TControl* c : {static_cast<TControl*>(&CRLHomePageButton), static_cast<TControl*>(&InstallButton),
                        static_cast<TControl*>(&LaunchButton), static_cast<TControl*>(&UnInstallButton),
                        static_cast<TControl*>(&QuitButton), static_cast<TControl*>(&URLHomePageButton)}) {
        c->SetShowHint(true);
    }

    Timer.SetEnabled(false);
    Timer.OnTimer = Bind(this, &TMainForm::TimerTimer);
    MainAppImage.OnClick = Bind(this, &TMainForm::MainAppImageClick);
    MediaPlayer.OnNotify = Bind(this, &TMainForm::MediaPlayerNotify);
    MoviePanel.OnClick = Bind(this, &TMainForm::MoviePanelClick);
    MoviePanel.OnMouseDown = [this](TObject* s, TMouseButton b, int x, int y) { MoviePanelMouseDown(s, b, x, y); };
    InstallButton.OnClick = Bind(this, &TMainForm::InstallButtonClick);
    LaunchButton.OnClick = Bind(this, &TMainForm::LaunchButtonClick);
    UnInstallButton.OnClick = Bind(this, &TMainForm::UnInstallButtonClick);
    QuitButton.OnClick = Bind(this, &TMainForm::QuitButtonClick);
    CRLHomePageButton.OnClick = Bind(this, &TMainForm::CRLHomePageButtonClick);
    URLHomePageButton.OnClick = Bind(this, &TMainForm::URLHomePageButtonClick);
    OnCreate = Bind(this, &TMainForm::FormCreate);
}

TMainForm::~TMainForm() {
    if (m_instanceMutex) CloseHandle(m_instanceMutex);
}

// The program's folder as it is, then its own name upper-cased with the extension; the file itself is
// found whatever the case of its name.
AnsiString TMainForm::BesideProgram(std::string_view extension) const {
    const AnsiString exe = Application->ExeName();
    return ExtractFilePath(exe) + ChangeFileExt(AnsiUpperCase(ExtractFileName(exe)), extension);
}

AnsiString TMainForm::IniFileName() const { return BesideProgram(kIniExtension); }
AnsiString TMainForm::PictureFileName() const { return BesideProgram(kPictureExtension); }
AnsiString TMainForm::MovieFileName() const { return BesideProgram(kMovieExtension); }
AnsiString TMainForm::BannerFileName() const { return ExtractFilePath(Application->ExeName()) + kBannerFile; }

void TMainForm::FormCreate(TObject*) {
    // 1. The INI file, every key in order.
    const TIniFile ini(IniFileName());
    AppName = ini.ReadString("MAIN", "NAME", "");
    const AnsiString key = ini.ReadString("MAIN", "KEY", "");
    const AnsiString ins = ini.ReadString("MAIN", "INS", "");
    SetupKind = SetupKindFromIni(ini.ReadInteger("MAIN", "INSVER", 0));
    TitlePattern = ini.ReadString("ADDITION", "TITLE", AppName);
    SetupTitlePattern = ini.ReadString("ADDITION", "INSTITLE", "");
    UninstallTitlePattern = ini.ReadString("ADDITION", "UNINSTITLE", "");
    const AnsiString uninstallSubkey = ini.ReadString("ADDITION", "UNINSKEY", AppName);
    const AnsiString otherExe = ini.ReadString("ADDITION", "OTHEREXE", "");
    ShowUninstall = ini.ReadBool("OPTION", "UNINS", true);
    ShowInstall = ini.ReadBool("OPTION", "INS", true);
    ExitMask = ini.ReadInteger("OPTION", "EXIT", 0);
    const bool checkProcesses = ini.ReadBool("OPTION", "CHKPROC", false);
    BannerName = ini.ReadString("OPTION", "BANNER_NAME", "");
    if (!BannerName.empty()) BannerName += " ";
    BannerUrl = ini.ReadString("OPTION", "BANNER_URL", "");
    MakerHomePageAddress = kMakerHomePageAddress;

    // 2. The required values.
    if (AppName.empty() || key.empty() || ins.empty() || SetupKind == TSetupKind::Missing) {
        Application->MessageBox(Ansi(texts::kIniLoadFailed) + ini.FileName(), Application->Title(),
                                MB_OK | MB_ICONERROR);
        Application->Terminate();
        return;
    }

    // 3, 4. The programs to look for; quit at once when one runs and the check is asked for.
    FillProgramList(key, otherExe);
    if (AnsiUpperCase(Application->ParamStr(1)) == kCheckProcessSwitch || checkProcesses) {
        if (IsAnyListedProgramRunning()) {
            Application->Terminate();
            return;
        }
    }

    // 5. Titles.
    Application->SetTitle(Application->Title() + " " + AppName);
    SetCaption(AppName + " " + Caption());

    // 6. One launcher per product: a second one brings the first to the front and ends.
    const std::string instanceName = Utf8FromAnsi(Application->Title());
    if (CheckInstanceMutex(Application->Title())) {
        if (!m_services.instances.RequestActivation(instanceName)) ActivateWindowByTitle(Application->Title());
        Application->Terminate();
        return;
    }
    m_services.instances.Listen(instanceName, [this] { BringToFront(); });

    // 7, 8, 9. Registry keys, the set-up program and the window-title patterns.
    AppPathsKey = kAppPathsRoot + key;
    UninstallKey = kUninstallRoot + uninstallSubkey;
    const AnsiString folder = ExtractFilePath(Application->ExeName());
    const bool absolute = ins.find(':') != AnsiString::npos || ins[0] == '/';
    if (absolute) {
        SetupPath = ins;
    } else {
        SetupPath = folder;
        if (!SetupPath.empty() && !IsPathDelimiter(SetupPath.back())) SetupPath += "\\";
        SetupPath += ins;
    }
    if (SetupKind == TSetupKind::Version5) {
        if (SetupTitlePattern.empty()) SetupTitlePattern = AppName + Ansi(texts::kSetupKind5Title);
        if (UninstallTitlePattern.empty()) UninstallTitlePattern = Ansi(texts::kUninstallKind5Title);
    } else if (SetupKind == TSetupKind::Version6) {
        if (SetupTitlePattern.empty()) SetupTitlePattern = Ansi(texts::kKind6Title);
        if (UninstallTitlePattern.empty()) UninstallTitlePattern = Ansi(texts::kKind6Title);
    } else if (SetupKind == TSetupKind::Version2008) {
        if (SetupTitlePattern.empty()) SetupTitlePattern = AppName + Ansi(texts::kKind2008Title);
        if (UninstallTitlePattern.empty()) UninstallTitlePattern = AppName + Ansi(texts::kKind2008Title);
    }

    // 10. Hints.
    InstallButton.SetHint(AppName + InstallButton.Hint());
    UnInstallButton.SetHint(AppName + UnInstallButton.Hint());
    LaunchButton.SetHint(AppName + LaunchButton.Hint());
    URLHomePageButton.SetHint(BannerName + URLHomePageButton.Hint());

    // 11, 12. The picture, which sizes the picture box.
    ImageDesignWidth = MainAppImage.Width();
    ImageDesignHeight = MainAppImage.Height();
    if (m_services.files.FileExists(PictureFileName())) {
        try {
            MainAppImage.LoadPicture(PictureFileName());
        } catch (const Exception&) {
            // left out
        }
    }

    // 13. The movie: opened and closed once to see that it plays.
    if (m_services.files.FileExists(MovieFileName())) {
        try {
            MediaPlayer.SetFileName(MovieFileName());
            MediaPlayer.Open();
            MediaPlayer.Close();
            Timer.SetInterval(kMovieDelayMs);
            Timer.SetEnabled(true);
        } catch (const Exception&) {
            MediaPlayer.SetFileName(AnsiString());
        }
    }

    // 14, 15. Glyphs of the two link buttons.
    LoadMakerGlyph();
    if (m_services.files.FileExists(BannerFileName())) {
        try {
            TBitmap glyph;
            glyph.LoadFromFile(BannerFileName());
            URLHomePageButton.SetGlyph(glyph);
        } catch (const Exception&) {
            // left out
        }
    }

    // 16.
    ArrangeLayout();
}

void TMainForm::LoadMakerGlyph() {
    try {
        TBitmap glyph;
        glyph.LoadFromResourceName(m_services.resources, kMakerGlyphResource);
        CRLHomePageButton.SetGlyph(glyph);
    } catch (const Exception&) {
        Application->MessageBox(Ansi(texts::kResourceLoadFailed) + kMakerGlyphResource, Application->Title(),
                                MB_OK | MB_ICONERROR);
    }
}

bool TMainForm::CheckInstanceMutex(const AnsiString& name) {
    const std::u16string wide = WideFromAnsi(name);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return true;
    }
    if (mutex && !m_instanceMutex)
        m_instanceMutex = mutex;  // the form lives as long as the process
    else if (mutex)
        CloseHandle(mutex);
    return false;
}

void TMainForm::FillProgramList(const AnsiString& key, const AnsiString& otherExe) {
    ExeListBox.Items.Clear();
    ExeListBox.Items.Add(key);
    std::string_view rest(otherExe);
    for (size_t bar; (bar = AnsiPos("|", rest)) != std::string_view::npos; rest.remove_prefix(bar + 1)) {
        ExeListBox.Items.Add(AnsiString(rest.substr(0, bar)));  // empty pieces between bars stay
    }
    if (!rest.empty()) ExeListBox.Items.Add(AnsiString(rest));
}

void TMainForm::ArrangeLayout() {
    const int dw = MainAppImage.Width() - ImageDesignWidth;
    const int dh = MainAppImage.Height() - ImageDesignHeight;
    const int h = dw / 2;

    SetClientSize(ClientWidth() + dw, ClientHeight() + dh);
    MainAppImageBGPanel.SetBounds(MainAppImageBGPanel.Left(), MainAppImageBGPanel.Top(),
                                  MainAppImageBGPanel.Width() + dw, MainAppImageBGPanel.Height() + dh);
    MainAppBtnBGPanel.SetBounds(MainAppBtnBGPanel.Left(), MainAppBtnBGPanel.Top() + dh, MainAppBtnBGPanel.Width() + dw,
                                MainAppBtnBGPanel.Height());

    if (ShowInstall || ShowUninstall) {
        LaunchButton.SetWidth(LaunchButton.Width() + h);
        QuitButton.SetBounds(QuitButton.Left() + h, QuitButton.Top(), QuitButton.Width() + h, QuitButton.Height());
    } else {
        const int width = UnInstallButton.Left() + UnInstallButton.Width() + dw - InstallButton.Left();
        LaunchButton.SetBounds(InstallButton.Left(), InstallButton.Top(), width, LaunchButton.Height());
        QuitButton.SetBounds(LaunchButton.Left(), QuitButton.Top(), width, QuitButton.Height());
    }

    const int quitRight = QuitButton.Left() + QuitButton.Width();
    if (ShowInstall && ShowUninstall) {
        InstallButton.SetWidth(InstallButton.Width() + h);
        UnInstallButton.SetBounds(UnInstallButton.Left() + h, UnInstallButton.Top(), UnInstallButton.Width() + h,
                                  UnInstallButton.Height());
    } else if (ShowInstall) {
        InstallButton.SetWidth(quitRight - InstallButton.Left());
        UnInstallButton.Hide();
    } else if (ShowUninstall) {
        InstallButton.Hide();
        UnInstallButton.SetBounds(InstallButton.Left(), InstallButton.Top(), quitRight - InstallButton.Left(),
                                  UnInstallButton.Height());
    } else {
        InstallButton.Hide();
        UnInstallButton.Hide();
    }

    if (!BannerUrl.empty()) {
        CRLImageBGPanel.SetBounds(CRLImageBGPanel.Left(), CRLImageBGPanel.Top() + dh, CRLImageBGPanel.Width() + h,
                                  CRLImageBGPanel.Height());
        CRLHomePageButton.SetWidth(CRLHomePageButton.Width() + h);
        URLImageBGPanel.SetBounds(URLImageBGPanel.Left() + h, URLImageBGPanel.Top() + dh, URLImageBGPanel.Width() + h,
                                  URLImageBGPanel.Height());
        URLHomePageButton.SetWidth(URLHomePageButton.Width() + h);
    } else {
        CRLImageBGPanel.SetBounds(CRLImageBGPanel.Left(), CRLImageBGPanel.Top() + dh, MainAppBtnBGPanel.Width(),
                                  CRLImageBGPanel.Height());
        CRLHomePageButton.SetWidth(MainAppBtnBGPanel.Width());
        URLImageBGPanel.Hide();
    }
}

bool TMainForm::MovieAvailable() {
    return !MediaPlayer.FileName().empty() && m_services.files.FileExists(MediaPlayer.FileName());
}

void TMainForm::StopMovie() {
    if (!MovieAvailable()) return;
    if (MediaPlayer.Mode() != TMPModes::mpStopped && MediaPlayer.Mode() != TMPModes::mpPlaying) return;
    MediaPlayer.SetNotify(false);
    MediaPlayer.Stop();
    MediaPlayer.Close();
    MainAppImage.Show();
}

void TMainForm::TimerTimer(TObject* sender) {
    Timer.SetEnabled(false);
    MainAppImageClick(sender);
}

void TMainForm::MainAppImageClick(TObject*) {
    if (!MovieAvailable()) return;
    MainAppImage.Hide();
    try {
        MediaPlayer.Open();
    } catch (...) {
        MainAppImage.Show();  // the picture stays when the movie cannot start
        throw;
    }
    MediaPlayer.SetStartPos(0);
    MediaPlayer.SetNotify(true);
    MoviePanel.Invalidate();
    MediaPlayer.Play();
}

void TMainForm::MediaPlayerNotify(TObject*) {
    if (MediaPlayer.Notify()) StopMovie();
}

void TMainForm::MoviePanelClick(TObject*) { StopMovie(); }

void TMainForm::MoviePanelMouseDown(TObject*, TMouseButton button, int, int) {
    if (button != TMouseButton::mbRight || !MovieAvailable()) return;
    if (MediaPlayer.Mode() == TMPModes::mpStopped) {
        MediaPlayer.SetNotify(true);
        MediaPlayer.Play();
    } else if (MediaPlayer.Mode() == TMPModes::mpPlaying) {
        MediaPlayer.SetNotify(false);
        MediaPlayer.Stop();
    }
}

void TMainForm::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case WM_ACTIVATE: WMActivate(message); break;
        case WM_DEVICECHANGE: WMDeviceChange(message); break;
        default: TForm::Dispatch(message); break;
    }
}

void TMainForm::WMActivate(TMessage& message) {
    if (LOWORD(message.WParam) != WA_INACTIVE) {
        RefreshButtons();
        return;
    }
    const HWND parent = vcl::GetParent(reinterpret_cast<HWND>(message.LParam));
    if (parent != Handle() && parent != Application->Handle()) StopMovie();
}

void TMainForm::WMDeviceChange(TMessage& message) {
    if (message.WParam != DBT_DEVICEREMOVECOMPLETE || message.LParam == 0) return;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(message.LParam);
    if (header->dbch_devicetype != DBT_DEVTYP_VOLUME) return;
    if (!m_services.files.FileExists(Application->ExeName())) Close();
}

void TMainForm::QuitButtonClick(TObject*) {
    StopMovie();
    Close();
}

}  // namespace launcher
