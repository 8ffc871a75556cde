// Stand-ins for the system and a fixture that starts a launcher form over them in a disc folder of its
// own: the INI file and pictures are real files there, processes, windows, the shell, the registry and
// the instance channel are fakes, and message boxes are recorded and answered at once.
#pragma once

#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>

#include "../vcl/FakeMediaBackend.h"
#include "TempDir.h"
#include "launcher/LauncherTexts.h"
#include "launcher/MainForm.h"
#include "win32/utf.h"

namespace launcher_test {

using vcl::AnsiString;

struct FakeProcesses : vcl::IProcessList {
    std::optional<std::vector<vcl::ProcessEntry>> list = std::vector<vcl::ProcessEntry>{};
    uint32_t own = 1000;
    std::optional<std::vector<vcl::ProcessEntry>> Snapshot() override { return list; }
    uint32_t OwnProcessId() override { return own; }
    void Add(uint32_t pid, std::string path) { list->push_back({pid, std::move(path)}); }
};

struct FakeWindows : vcl::IWindowList {
    std::vector<vcl::WindowInfo> windows;  // front to back
    std::vector<vcl::WindowInfo> activated;
    bool result = true;
    std::vector<vcl::WindowInfo> TopLevelWindows() override { return windows; }
    bool Activate(const vcl::WindowInfo& w) override {
        activated.push_back(w);
        return result;
    }
    void Add(uint64_t id, std::u16string title, uint32_t pid, std::string cls = "", bool enabled = true,
             bool minimised = false) {
        windows.push_back({id, std::move(title), std::move(cls), pid, enabled, minimised});
    }
    std::vector<uint64_t> ActivatedIds() const {
        std::vector<uint64_t> ids;
        for (const auto& w : activated) ids.push_back(w.id);
        return ids;
    }
};

struct FakeShell : vcl::IShell {
    struct Call {
        std::string file, parameters, folder;  // UTF-8
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    bool result = true;
    bool Open(const std::u16string& f, const std::u16string& p, const std::u16string& d, std::string& error) override {
        calls.push_back({win32::Utf16ToUtf8(f), win32::Utf16ToUtf8(p), win32::Utf16ToUtf8(d)});
        if (!result) error = "refused";
        return result;
    }
};

struct FakeRegistry : launcher::IRegistryReader {
    std::map<std::pair<AnsiString, AnsiString>, AnsiString> values;  // (key, value name) -> data
    AnsiString ReadString(const AnsiString& key, const AnsiString& name) override {
        auto it = values.find({key, name});
        return it == values.end() ? AnsiString() : it->second;
    }
};

// Existing files: those named here, and the real ones on disk.
struct FakeFiles : launcher::IFileProbe {
    std::set<AnsiString> paths;
    std::set<AnsiString> removed;  // real files that count as gone
    bool FileExists(const AnsiString& p) override {
        if (removed.count(p)) return false;
        return paths.count(p) || vcl::FileExists(p);
    }
};

struct FakeInstances : vcl::IInstanceChannel {
    std::vector<std::string> listening, requested;
    bool firstCopyAnswers = true;
    bool Listen(const std::string& name, std::function<void()> handler) override {
        listening.push_back(name);
        onRequest = std::move(handler);
        return true;
    }
    bool RequestActivation(const std::string& name) override {
        requested.push_back(name);
        return firstCopyAnswers;
    }
    std::function<void()> onRequest;
};

inline std::string Utf8(const AnsiString& s) { return vcl::Utf8FromAnsi(s); }
inline AnsiString Sjis(const std::string& utf8) { return vcl::AnsiFromUtf8(utf8); }

inline void DrainMessages() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// A 24-bit BMP file of one colour.
inline void WriteBmp(const std::filesystem::path& path, int width, int height, uint32_t rgb = 0x336699) {
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u, size = stride * uint32_t(height);
    std::string s = "BM";
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    put(54 + size, 4), put(0, 4), put(54, 4), put(40, 4), put(uint32_t(width), 4), put(uint32_t(height), 4);
    put(1, 2), put(24, 2), put(0, 4), put(size, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) put(rgb, 3);
        s.append(stride - uint32_t(width) * 3, '\0');
    }
    std::ofstream(path, std::ios::binary) << s;
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The single-instance mutex and its lock files live in a folder of this test.
        chmod(runtime.str().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
        application.SetExeName(Sjis(exePath()));
        application.SetTitle(launcher::Ansi(launcher::texts::kApplicationTitle));
        vcl::SetMessageBoxHook([this](const vcl::MessageBoxRecord& box) {
            boxes.push_back(box);
            if (duringBox) duringBox();
            return boxAnswer;
        });
    }
    void TearDown() override {
        vcl::SetMessageBoxHook(nullptr);
        DrainMessages();
        unsetenv("XDG_RUNTIME_DIR");
    }

    std::string folder() const { return disc.str() + "/"; }
    std::string exePath() const { return folder() + "launcher"; }

    // The INI file from UTF-8 text, written in code page 932 under a lower-case name.
    void WriteIni(const std::string& utf8) {
        std::ofstream(disc.path() / "launcher.ini", std::ios::binary) << Sjis(utf8);
    }
    // A form of one product per process: the single-instance mutex of a name stays until the process ends,
    // so each start within a test takes its own name.
    void WriteMinimalIni(const std::string& extra = "", int kind = 5, const std::string& name = "Nereo") {
        WriteIni("[MAIN]\nNAME=" + name + "\nKEY=NereoDesk\nINS=setup\nINSVER=" + std::to_string(kind) + "\n" + extra);
    }

    // Builds the form and runs its creation as the application does.
    launcher::TMainForm& Start(std::vector<AnsiString> params = {}) {
        application.SetParams(std::move(params));
        auto backend = std::make_unique<FakeMediaBackend>(&mediaLog);
        media = backend.get();
        form = std::make_unique<launcher::TMainForm>(services, std::move(backend));
        application.CreateForm(*form);
        return *form;
    }

    // The form becomes the active window (the buttons are refreshed).
    static void Activate(launcher::TMainForm& f) {
        vcl::TMessage m{WM_ACTIVATE, WA_ACTIVE, 0, 0};
        f.Dispatch(m);
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes) out.push_back(Utf8(b.text));
        return out;
    }

    TempDir disc;
    TempDir runtime;
    vcl::TApplication application;
    FakeProcesses processes;
    FakeWindows windows;
    FakeShell shell;
    FakeRegistry registry;
    FakeFiles files;
    FakeInstances instances;
    launcher::LauncherServices services{processes, windows, shell, registry, files, instances};
    std::vector<std::string> mediaLog;
    FakeMediaBackend* media = nullptr;
    std::vector<vcl::MessageBoxRecord> boxes;
    int boxAnswer = IDOK;
    std::function<void()> duringBox;
    std::unique_ptr<launcher::TMainForm> form;
};

}  // namespace launcher_test
