#include "Journal.h"

#include <ctime>
#include <string>

#include "win32/win32.h"

CJournal g_Journal;

namespace {

const char kLevelLetters[8] = {'4', '3', '2', 'T', 'I', 'W', 'E', 'C'};

// One line's ANSI form; the terminator must fit too.
char s_ansiBuffer[1024];

char LevelLetter(int level) { return level >= 0 && level < 8 ? kLevelLetters[level] : '?'; }

}  // namespace

CJournal::CJournal() : m_file(nullptr), m_threshold(JL_WARN), m_flushEveryLine(true) {}

CJournal::~CJournal() { Close(); }

bool CJournal::Open(const WCHAR* makerFolder, const WCHAR* productFolder, const WCHAR* fileName, bool append) {
    if (!makerFolder || !productFolder || !fileName) return false;
    if (m_file) Close();

    WCHAR previous[MAX_PATH] = {};
    DWORD previousLength = GetCurrentDirectoryW(MAX_PATH, previous);
    bool havePrevious = previousLength > 0 && previousLength < MAX_PATH;

    WCHAR appData[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) {
        std::u16string folder = appData;
        folder += makerFolder;
        CreateDirectoryW(folder.c_str(), nullptr);
        folder += productFolder;
        CreateDirectoryW(folder.c_str(), nullptr);
        SetCurrentDirectoryW(folder.c_str());
    }

    // Recreated, then written at its end only: a line that another process adds is never overwritten.
    if (!append) {
        if (FILE* created = _wfopen(fileName, u"w")) fclose(created);
    }
    m_file = _wfopen(fileName, u"a");
    if (havePrevious) SetCurrentDirectoryW(previous);
    if (!m_file) return false;
    m_appending = append;
    if (!m_appending) WriteDateLine("open");
    return true;
}

bool CJournal::WriteDateLine(const char* what) {
    struct tm now = win32::LocalTimeTm();
    char date[129] = {};
    if (strftime(date, sizeof date, "%A %Y/%m/%d %H:%M:%S", &now) == 0) date[0] = 0;
    char line[256];
    int n = snprintf(line, sizeof line, "Journal %s, Date: %s\n", what, date);
    if (n <= 0) return false;
    fwrite(line, 1, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1, m_file);
    fflush(m_file);
    return true;
}

bool CJournal::Write(int level, const WCHAR* text) {
    if (!m_file || level < m_threshold) return false;
    if (!text) text = u"";

    SYSTEMTIME now;
    GetLocalTime(&now);
    WCHAR stamp[32];
    win32::FormatW(stamp, 32, u"%02d:%02d:%02d.%02d", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 100);
    std::u16string line = win32::FormatToString(u"%s [%c]: %s\n", stamp, static_cast<char16_t>(LevelLetter(level)),
                                                text);

    WriteConverted(line.c_str());
    OutputDebugStringW(line.c_str());
    if (level >= JL_ERROR || m_flushEveryLine) fflush(m_file);
    return true;
}

bool CJournal::WriteConverted(const WCHAR* line) {
    int bytes = WideCharToMultiByte(CP_ACP, 0, line, -1, s_ansiBuffer, sizeof s_ansiBuffer, nullptr, nullptr);
    if (bytes <= 0) return false;  // does not fit in the buffer
    fwrite(s_ansiBuffer, 1, static_cast<size_t>(bytes - 1), m_file);
    return true;
}

bool CJournal::WritefArgs(int level, const WCHAR* format, win32::FormatArgList args) {
    if (!m_file || level < m_threshold) return false;
    WCHAR buffer[2048];
    buffer[0] = 0;
    win32::FormatWArgs(buffer, 2048, format ? format : u"", args);  // a longer text is cut at 2,047
    return Write(level, buffer);
}

void CJournal::ConnectLayerReports() {
    win32::SetDebugOutputHook([this](std::u16string_view line) {
        // The journal's own lines come back here too: they carry no report head and are passed over.
        win32::LayerReportLevel level;
        std::u16string_view text;
        if (!win32::ParseLayerReport(line, level, text)) return;
        Write(level == win32::LayerReportLevel::Error ? JL_ERROR : JL_WARN, std::u16string(text).c_str());
    });
}

bool CJournal::Flush() {
    if (m_file) fflush(m_file);
    return true;
}

bool CJournal::Close() {
    if (!m_file) return true;
    if (!m_appending) WriteDateLine("close");
    m_appending = false;
    fclose(m_file);
    m_file = nullptr;
    return true;
}
