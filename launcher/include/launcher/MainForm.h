// The launcher's form: the disc's start menu, configured by the INI file beside the program.
#pragma once

#include <memory>

#include "launcher/LauncherServices.h"
#include "launcher/SetupKind.h"
#include "launcher/WindowSearch.h"
#include "vcl/Forms.h"
#include "vcl/MediaPlayer.h"
#include "vcl/Timer.h"

namespace launcher {

using vcl::AnsiString;

inline constexpr int kExitAfterInstall = 1;
inline constexpr int kExitAfterLaunch = 2;
inline constexpr int kExitAfterUninstall = 4;

class TMainForm : public vcl::TForm {
public:
    // media: the movie's player (null: GStreamer).
    explicit TMainForm(LauncherServices& services, std::unique_ptr<vcl::IMediaBackend> media = nullptr);
    ~TMainForm() override;

    // Components, parents first.
    vcl::TPanel CRLImageBGPanel;
    vcl::TSpeedButton CRLHomePageButton;
    vcl::TPanel MainAppImageBGPanel;
    vcl::TPanel MoviePanel;
    vcl::TImage MainAppImage;
    vcl::TListBox ExeListBox;
    vcl::TMediaPlayer MediaPlayer;
    vcl::TPanel MainAppBtnBGPanel;
    vcl::TButton InstallButton;
    vcl::TButton LaunchButton;
    vcl::TButton UnInstallButton;
    vcl::TButton QuitButton;
    vcl::TPanel URLImageBGPanel;
    vcl::TSpeedButton URLHomePageButton;
    vcl::TTimer Timer;

    // Fields set by FormCreate.
    AnsiString AppName;
    AnsiString TitlePattern;
    AnsiString AppPath;
    AnsiString AppPathsKey;
    AnsiString UninstallKey;
    AnsiString SetupPath;
    AnsiString UninstallerPath;
    AnsiString UninstallerArgs;
    AnsiString SetupTitlePattern;
    AnsiString UninstallTitlePattern;
    AnsiString BannerName;
    AnsiString BannerUrl;
    bool ShowUninstall = true;
    bool ShowInstall = true;
    int ExitMask = 0;
    int ImageDesignWidth = 0;
    int ImageDesignHeight = 0;
    TSetupKind SetupKind = TSetupKind::Missing;
    AnsiString MakerHomePageAddress;

    // The files beside the program (the picture, movie and INI file name are its own upper-cased, with
    // these extensions).
    AnsiString IniFileName() const;
    AnsiString PictureFileName() const;
    AnsiString MovieFileName() const;
    AnsiString BannerFileName() const;

    // Start, form and movie.
    void FormCreate(vcl::TObject* sender);
    // True when another launcher holds the mutex; else this form holds it until it goes (with the process).
    bool CheckInstanceMutex(const AnsiString& name);
    void FillProgramList(const AnsiString& key, const AnsiString& otherExe);
    void ArrangeLayout();
    void StopMovie();
    void TimerTimer(vcl::TObject* sender);
    void MainAppImageClick(vcl::TObject* sender);
    void MediaPlayerNotify(vcl::TObject* sender);
    void MoviePanelClick(vcl::TObject* sender);
    void MoviePanelMouseDown(vcl::TObject* sender, vcl::TMouseButton button, int x, int y);
    void Dispatch(vcl::TMessage& message) override;
    void WMActivate(vcl::TMessage& message);
    void WMDeviceChange(vcl::TMessage& message);
    void QuitButtonClick(vcl::TObject* sender);

    // Set-up, uninstall and launch.
    void InstallButtonClick(vcl::TObject* sender);
    void LaunchButtonClick(vcl::TObject* sender);
    void UnInstallButtonClick(vcl::TObject* sender);
    void CRLHomePageButtonClick(vcl::TObject* sender);
    void URLHomePageButtonClick(vcl::TObject* sender);
    void LaunchApplication();
    void RunSetup();
    void RunUninstaller();
    bool IsProcessRunning(const AnsiString& path);
    bool IsAnyListedProgramRunning();
    bool ActivateWindowByTitle(const AnsiString& pattern);
    bool ShellOpenFile(const AnsiString& file, const AnsiString& parameters);
    AnsiString ReadAppPath();
    AnsiString ReadUninstallString();
    bool RefreshButtons();

private:
    bool MovieAvailable();
    void LoadMakerGlyph();
    void AskAndOpen(const AnsiString& question, const AnsiString& address);
    AnsiString BesideProgram(std::string_view extension) const;
    void CloseIfMasked(int bit);

    LauncherServices& m_services;
    AnsiString m_uninstallEnablingFile;
    HANDLE m_instanceMutex = nullptr;
};

}  // namespace launcher
