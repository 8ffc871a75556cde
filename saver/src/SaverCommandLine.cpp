// The screensaver command line: the Windows switches, and the screensaver host's arguments mapped onto them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "D3DSaver.h"

namespace {

// The number after a switch: characters up to the first decimal digit are skipped.
uint64_t ReadParentNumber(const WCHAR* p) {
    while (*p && !(*p >= u'0' && *p <= u'9')) ++p;
    uint64_t value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + static_cast<uint64_t>(*p - u'0');
        ++p;
    }
    return value;
}

// A window id as the host writes it: decimal, or hexadecimal with 0x. 0 when it is not a whole number.
uint64_t ParseWindowId(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 0);
    if (end == text || *end != 0) return 0;
    return value;
}

bool Is(const char* arg, const char* name) {
    // Both "-name" and "--name".
    if (arg[0] != '-') return false;
    const char* p = arg[1] == '-' ? arg + 2 : arg + 1;
    return std::strcmp(p, name) == 0;
}

}  // namespace

SaverCommand CD3DScreensaver::ParseSaverCommandLine(const WCHAR* commandLine) {
    SaverCommand command = {SAVER_CONFIGURE, 0};
    const WCHAR* p = commandLine ? commandLine : u"";
    // The program name: quoted up to its closing quote, else up to the first blank.
    if (*p == u'"') {
        ++p;
        while (*p && *p != u'"') ++p;
        if (*p == u'"') ++p;
    } else {
        while (*p && *p != u' ') ++p;
        if (*p == u' ') ++p;
    }
    while (*p && *p != u'/' && *p != u'-') ++p;
    if (!*p) return command;
    ++p;
    switch (*p) {
        case u'c':
        case u'C':
            command.mode = SAVER_CONFIGURE;
            command.parent = ReadParentNumber(p + 1);
            break;
        case u'p':
        case u'P':
            command.mode = SAVER_PREVIEW;
            command.parent = ReadParentNumber(p + 1);
            break;
        case u'a':
        case u'A':
            command.mode = SAVER_PASSWORD_CHANGE;
            command.parent = ReadParentNumber(p + 1);
            break;
        case u't':
        case u'T': command.mode = SAVER_TEST; break;
        case u's':
        case u'S':
            // A host window to draw into may follow (the screensaver host's window).
            command.mode = SAVER_FULLSCREEN;
            command.parent = ReadParentNumber(p + 1);
            break;
        default: command.mode = SAVER_FULLSCREEN; break;
    }
    return command;
}

bool CD3DScreensaver::TranslateHostArguments(int argc, const char* const* argv, const char* hostWindow,
                                             WCHAR* commandLine, int characters, char* error, int errorSize) {
    char line[128] = "saver";
    if (error && errorSize > 0) error[0] = 0;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (Is(arg, "root")) {
            // Full screen; a host window in the environment is drawn into instead of the monitors.
            uint64_t id = ParseWindowId(hostWindow);
            if (id)
                std::snprintf(line, sizeof line, "saver /s %llu", static_cast<unsigned long long>(id));
            else
                std::snprintf(line, sizeof line, "saver /s");
        } else if (Is(arg, "window-id")) {
            uint64_t id = i + 1 < argc ? ParseWindowId(argv[i + 1]) : 0;
            if (!id) {
                if (error) std::snprintf(error, errorSize, "%s needs the number of a window", arg);
                return false;
            }
            ++i;
            std::snprintf(line, sizeof line, "saver /p %llu", static_cast<unsigned long long>(id));
        } else if (Is(arg, "config")) {
            std::snprintf(line, sizeof line, "saver /c");
        } else if (Is(arg, "window") || Is(arg, "test")) {
            std::snprintf(line, sizeof line, "saver /t");
        } else if (arg[0] == '/' || (arg[0] == '-' && arg[1] != '-' && arg[1] != 0 && arg[2] == 0) ||
                   (arg[0] == '-' && arg[1] != '-' && arg[2] == ':')) {
            // A Windows switch ("/s", "/p 1234", "-c:1234") and what follows it pass unchanged.
            int n = std::snprintf(line, sizeof line, "saver");
            for (int j = i; j < argc && n < static_cast<int>(sizeof line); ++j)
                n += std::snprintf(line + n, sizeof line - n, " %s", argv[j]);
            break;
        } else {
            if (error) std::snprintf(error, errorSize, "unknown argument: %s", arg);
            return false;
        }
    }
    int n = 0;
    for (; line[n] && n < characters - 1; ++n) commandLine[n] = static_cast<unsigned char>(line[n]);
    if (characters > 0) commandLine[n] = 0;
    return true;
}
