// The program's entry routine: start-up checks, the window and device, the message loop.
#include <cstdio>
#include <memory>

#include "AquariumApp.h"
#include "Journal.h"
#include "win32/startup.h"

namespace {

// "Install" under the program key of the machine: missing or 0 means the program is not installed.
bool IsInstalled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProgramRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, value = 0, size = sizeof value;
    LONG result = RegQueryValueExW(key, u"Install", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value && value != 0;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    // The layer's warnings and errors are journal lines from the start on.
    g_Journal.ConnectLayerReports();
    if (!AfxWinInit(instance, nullptr, commandLine, 0)) {
        g_Journal.Write(JL_CRITICAL, u"AfxWinInit failed");
        return 1;
    }

    auto app = std::make_unique<CAquariumApp>();
    g_pAquariumApp = app.get();
    g_hInstance = instance;

    // The mutex is tested before the journal is recreated: a second instance adds its line to the
    // running instance's journal and leaves the rest of it as it is.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    if (!mutex) {
        // No lock could be made (its folder cannot be written): that is no other instance.
        g_Journal.Open(u"\\Coralline", u"\\NereoBrineWater_Glide");
        g_Journal.SetThreshold(JL_TRACE);
        g_Journal.Write(JL_CRITICAL, u"Cannot create the single-instance lock - aborting");
        std::fputs("Cannot create the single-instance lock (is XDG_RUNTIME_DIR a writable folder?) - aborting\n",
                   stderr);
        return 1;
    }
    if (GetLastError() != ERROR_SUCCESS) {
        g_Journal.Open(u"\\Coralline", u"\\NereoBrineWater_Glide", u"JournalU.txt", true);
        g_Journal.SetThreshold(JL_TRACE);
        g_Journal.Write(JL_CRITICAL, u"Another instance detected - aborting");
        g_Journal.Close();
        return 0;
    }

    g_Journal.Open(u"\\Coralline", u"\\NereoBrineWater_Glide");
    g_Journal.SetThreshold(JL_TRACE);
    g_Journal.SetFlushEveryLine(true);
    g_Journal.Write(JL_TRACE, u"Starting");

    if (!IsInstalled()) {
        g_Journal.Write(JL_CRITICAL, u"Installation not found - aborting");
        std::fputs("Installation not found - aborting\n", stderr);
        return 0;
    }

    if (!app->SetupExePath()) return 0;
    InitCommonControls();
    if (FAILED(app->CreateWindowAndDevice(instance))) return 0;
    return app->RunMessageLoop();
}
