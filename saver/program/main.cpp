// The process entry of the screensaver: the screensaver host's arguments become the Windows command line,
// and the host's SIGTERM ends the saver in order.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AquariumApp.h"
#include "SaverEnd.h"
#include "win32/utf.h"

int main(int argc, char** argv) {
    WCHAR line[256];
    char error[256];
    if (!CD3DScreensaver::TranslateHostArguments(argc - 1, argv + 1, std::getenv("XSCREENSAVER_WINDOW"), line, 256,
                                                 error, sizeof error)) {
        std::fprintf(stderr, "%s: %s\nusage: %s [--root | --window-id ID | --config | --window]\n", argv[0], error,
                     argv[0]);
        return 2;
    }
    InstallSaverEndSignal();
    // The entry routine takes the switches after the program name.
    std::string switches = win32::Utf16ToUtf8(line);
    size_t blank = switches.find(' ');
    switches = blank == std::string::npos ? std::string() : switches.substr(blank + 1);
    return WinMain(GetModuleHandleW(nullptr), nullptr, switches.data(), SW_SHOWDEFAULT);
}
