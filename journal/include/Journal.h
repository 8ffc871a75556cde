// CJournal: the one process-wide log file of the program.
#pragma once

#include <cstdio>

#include "win32/win32.h"

enum EJournalLevel {
    JL_TRACE4 = 0,
    JL_TRACE3 = 1,
    JL_TRACE2 = 2,
    JL_TRACE = 3,
    JL_INFO = 4,
    JL_WARN = 5,
    JL_ERROR = 6,
    JL_CRITICAL = 7,
};

class CJournal {
public:
    CJournal();
    virtual ~CJournal();

    // Creates fileName in application data + makerFolder + productFolder (both begin with a backslash).
    // append: adds lines to the file as it is, without the open and close lines (a journal that another
    // process is writing stays whole).
    bool Open(const WCHAR* makerFolder, const WCHAR* productFolder, const WCHAR* fileName = u"JournalU.txt",
              bool append = false);
    void SetThreshold(int level) { m_threshold = level; }
    void SetFlushEveryLine(bool flush) { m_flushEveryLine = flush; }
    bool Write(int level, const WCHAR* text);
    template <class... A>
    bool Writef(int level, const WCHAR* format, const A&... args) {
        if (!m_file) return false;
        const win32::FormatArg list[sizeof...(A) + 1] = {win32::FormatArg(args)..., win32::FormatArg(0)};
        return WritefArgs(level, format, win32::FormatArgList{list, sizeof...(A)});
    }
    bool WritefArgs(int level, const WCHAR* format, win32::FormatArgList args);
    bool Flush();
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Takes the layer's reports from the debugger-output hook: a warning as a JL_WARN line, an error as a
    // JL_ERROR line, with the text as reported. Other debugger output stays off the journal.
    void ConnectLayerReports();

private:
    bool WriteDateLine(const char* what);
    bool WriteConverted(const WCHAR* line);

    FILE* m_file = nullptr;
    int32_t m_threshold = JL_WARN;
    bool m_flushEveryLine = true;
    bool m_appending = false;
};

// The only global object of the program.
extern CJournal g_Journal;
