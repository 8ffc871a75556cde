#include "win32/debug.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "win32/utf.h"

namespace {

constexpr std::u16string_view kWarningHead = u"Layer warning: ";
constexpr std::u16string_view kErrorHead = u"Layer error: ";

std::mutex g_hookLock;
std::function<void(std::u16string_view)> g_hook;

void Emit(std::u16string_view wide, std::string_view utf8) {
    std::function<void(std::u16string_view)> hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_hook;
    }
    if (hook) hook(wide);

    const char* enabled = getenv("AQUA_DEBUG_OUTPUT");
    if (!enabled || std::strcmp(enabled, "1") != 0) return;
    // One write per call, so lines from several threads do not interleave within a call.
    const char* p = utf8.data();
    size_t left = utf8.size();
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

void OutputDebugStringW(LPCWSTR text) {
    if (!text) return;
    std::u16string_view wide(text);
    Emit(wide, win32::Utf16ToUtf8(wide));
}

void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    std::string_view narrow(text);
    Emit(win32::Utf8ToUtf16(narrow), narrow);
}

namespace win32 {

void SetDebugOutputHook(std::function<void(std::u16string_view)> hook) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}

void ReportFromLayer(LayerReportLevel level, std::u16string_view text) {
    std::u16string line(level == LayerReportLevel::Error ? kErrorHead : kWarningHead);
    line += text;
    line += u'\n';
    OutputDebugStringW(line.c_str());
}

bool ParseLayerReport(std::u16string_view line, LayerReportLevel& level, std::u16string_view& text) {
    if (line.empty() || line.back() != u'\n') return false;
    std::u16string_view head;
    if (line.starts_with(kErrorHead)) {
        level = LayerReportLevel::Error;
        head = kErrorHead;
    } else if (line.starts_with(kWarningHead)) {
        level = LayerReportLevel::Warning;
        head = kWarningHead;
    } else {
        return false;
    }
    text = line.substr(head.size(), line.size() - head.size() - 1);
    return true;
}

}  // namespace win32
