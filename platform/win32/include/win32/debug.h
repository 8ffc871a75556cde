// Debugger output: written to standard error as UTF-8, exactly as given, when the environment variable
// AQUA_DEBUG_OUTPUT is "1", else dropped. A test hook sees every call either way.
#pragma once

#include <functional>
#include <string_view>

#include "win32/types.h"

void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);  // narrow text is taken as UTF-8

namespace win32 {

// Receives the text of every call (an empty function removes the hook).
void SetDebugOutputHook(std::function<void(std::u16string_view)> hook);

// The layer's reports of its own failures and of uses outside what it supports. Each is one call of
// OutputDebugStringW: "Layer warning: " or "Layer error: ", the text, a line feed. A program that keeps a
// log takes them from the hook with ParseLayerReport.
enum class LayerReportLevel { Warning, Error };
void ReportFromLayer(LayerReportLevel level, std::u16string_view text);
// The level and text of a line that ReportFromLayer wrote; false for any other debugger output.
bool ParseLayerReport(std::u16string_view line, LayerReportLevel& level, std::u16string_view& text);

}  // namespace win32
