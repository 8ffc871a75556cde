#include <optional>

#include "launcher/LauncherTexts.h"
#include "launcher/MainForm.h"
#include "launcher/UninstallCommand.h"
#include "win32/text.h"
#include "win32/utf.h"

namespace launcher {

using namespace vcl;

namespace {

constexpr size_t kMaxWorkingFolder = 255;

// The file name of a path: after the last "\", "/" or ":".
std::u16string FileNameOf(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/:");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

bool SameFileName(const std::u16string& a, const std::u16string& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

void TMainForm::CloseIfMasked(int bit) {
    if (ExitMask & bit) Close();
}

void TMainForm::InstallButtonClick(TObject*) {
    StopMovie();
    RunSetup();
    CloseIfMasked(kExitAfterInstall);
}

void TMainForm::LaunchButtonClick(TObject*) {
    StopMovie();
    LaunchApplication();
    CloseIfMasked(kExitAfterLaunch);
}

void TMainForm::UnInstallButtonClick(TObject*) {
    StopMovie();
    RunUninstaller();
    CloseIfMasked(kExitAfterUninstall);
}

void TMainForm::AskAndOpen(const AnsiString& question, const AnsiString& address) {
    const AnsiString text = question + Ansi(texts::kConnectionQuestion);
    if (Application->MessageBox(text, Application->Title(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        ShellOpenFile(address, AnsiString());
    }
}

void TMainForm::CRLHomePageButtonClick(TObject*) {
    StopMovie();
    AskAndOpen(Ansi(texts::kMakerQuestion), MakerHomePageAddress);
}

void TMainForm::URLHomePageButtonClick(TObject*) {
    StopMovie();
    AskAndOpen(BannerName + Ansi(texts::kBannerQuestion), BannerUrl);
}

void TMainForm::LaunchApplication() {
    if (IsAnyListedProgramRunning()) {
        ActivateWindowByTitle(TitlePattern);
    } else {
        ShellOpenFile(AppPath, AnsiString());
    }
}

void TMainForm::RunSetup() {
    const char* engine;
    if (SetupKind == TSetupKind::Version5)
        engine = kKind5Engine;
    else if (SetupKind == TSetupKind::Version6 || SetupKind == TSetupKind::Version2008)
        engine = kKind6Engine;
    else
        return;
    if (!IsProcessRunning(SetupPath) && !IsProcessRunning(engine)) {
        ShellOpenFile(SetupPath, AnsiString());
    } else if (!ActivateWindowByTitle(Ansi(texts::kSetupWindow))) {
        ActivateWindowByTitle(SetupTitlePattern);
    }
}

void TMainForm::RunUninstaller() {
    if (SetupKind != TSetupKind::Version5 && SetupKind != TSetupKind::Version6 && SetupKind != TSetupKind::Version2008)
        return;
    bool running = IsProcessRunning(UninstallerPath);
    if (!running && SetupKind != TSetupKind::Version5) running = IsProcessRunning(kKind6Engine);
    if (running) {
        if (!ActivateWindowByTitle(Ansi(texts::kDeleteConfirmWindow))) ActivateWindowByTitle(UninstallTitlePattern);
    } else if (SetupKind == TSetupKind::Version2008) {
        ShellOpenFile(SetupPath, AnsiString());
    } else {
        ShellOpenFile(UninstallerPath, UninstallerArgs);
    }
}

bool TMainForm::IsProcessRunning(const AnsiString& path) {
    const std::u16string name = FileNameOf(WideFromAnsi(path));
    if (name.empty()) return false;
    const auto snapshot = m_services.processes.Snapshot();
    if (!snapshot) return false;
    const uint32_t own = m_services.processes.OwnProcessId();
    for (const ProcessEntry& p : *snapshot) {
        if (p.pid != own && SameFileName(FileNameOf(win32::Utf8ToUtf16(p.exePath)), name)) return true;
    }
    return false;
}

bool TMainForm::IsAnyListedProgramRunning() {
    const auto snapshot = m_services.processes.Snapshot();
    if (!snapshot) return false;
    const uint32_t own = m_services.processes.OwnProcessId();
    std::optional<bool> setupWindowOpen;  // looked up once per walk
    auto setupWindowExists = [&] {
        if (!setupWindowOpen) {
            setupWindowOpen = false;
            for (const WindowInfo& w : m_services.windows.TopLevelWindows()) {
                if (w.className == kSetupWindowClass) setupWindowOpen = true;
            }
        }
        return *setupWindowOpen;
    };
    std::vector<std::u16string> entries;
    for (const AnsiString& entry : ExeListBox.Items.Items()) entries.push_back(WideFromAnsi(entry));
    for (const ProcessEntry& p : *snapshot) {
        const std::u16string name = FileNameOf(win32::Utf8ToUtf16(p.exePath));
        for (size_t i = 0; i < entries.size(); ++i) {
            if (AnsiUpperCase(ExeListBox.Items[int(i)]) == kSetupProgramEntry) {
                if (setupWindowExists()) return true;
            } else if (!name.empty() && SameFileName(entries[i], name) && p.pid != own) {
                return true;
            }
        }
    }
    return false;
}

bool TMainForm::ActivateWindowByTitle(const AnsiString& pattern) {
    const WindowSearch search = MakeWindowSearch(pattern, m_services.processes.OwnProcessId());
    const std::vector<WindowInfo> windows = m_services.windows.TopLevelWindows();
    size_t found = windows.size();
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].pid == search.ownProcessId && windows[i].pid != 0) continue;
        if (MatchWindowTitle(search, windows[i].title)) {
            found = i;
            break;
        }
    }
    if (found == windows.size()) return false;
    size_t chosen = found;
    if (!windows[found].enabled) {
        // A disabled window (one with a modal box up): the nearest enabled window of the same program
        // above it takes the activation.
        for (size_t j = found; j-- > 0 && windows[j].pid == windows[found].pid;) {
            if (windows[j].enabled) {
                chosen = j;
                break;
            }
        }
    }
    return m_services.windows.Activate(windows[chosen]);
}

bool TMainForm::ShellOpenFile(const AnsiString& file, const AnsiString& parameters) {
    const std::u16string wideFile = WideFromAnsi(file);
    AnsiString folder = LooksLikeUri(wideFile) ? AnsiString() : ExtractFilePath(file);
    if (folder.size() > kMaxWorkingFolder) folder.clear();  // too long to pass: start in the current folder
    std::string reason;
    if (m_services.shell.Open(wideFile, WideFromAnsi(parameters), WideFromAnsi(folder), reason)) return true;
    Application->MessageBox(Ansi(texts::kStartFailed) + file, Application->Title(), MB_OK | MB_ICONERROR);
    return false;
}

AnsiString TMainForm::ReadAppPath() { return m_services.registry.ReadString(AppPathsKey, AnsiString()); }

AnsiString TMainForm::ReadUninstallString() {
    return m_services.registry.ReadString(UninstallKey, kUninstallStringValue);
}

bool TMainForm::RefreshButtons() {
    AppPath = ReadAppPath();
    const UninstallCommand command = ParseUninstallString(SetupKind, ReadUninstallString());
    UninstallerPath = command.path;
    UninstallerArgs = command.args;
    m_uninstallEnablingFile = command.enablingFile;
    LaunchButton.SetEnabled(m_services.files.FileExists(AppPath));
    UnInstallButton.SetEnabled(m_services.files.FileExists(m_uninstallEnablingFile));
    InstallButton.SetEnabled(!(LaunchButton.Enabled() && UnInstallButton.Enabled()));
    SelectFirst();
    return LaunchButton.Enabled();
}

}  // namespace launcher
