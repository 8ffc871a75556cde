// The layer's reports reach the journal through the debugger-output hook, as the lines a direct write makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JournalCapture.h"

namespace {

class LayerReports : public ::testing::Test {
protected:
    void SetUp() override {
        // Thursday 2026/12/17 10:03:02.
        win32::SetFakeClock(1000000, SYSTEMTIME{2026, 12, 4, 17, 10, 3, 2, 0});
    }
    void TearDown() override {
        win32::SetDebugOutputHook(nullptr);
        win32::ClearFakeClock();
    }
    // The journal file of a run that writes through `write` after the open line.
    template <class F>
    std::string JournalOf(F write) {
        TempDir appData;
        JournalCapture journal(appData);
        write();
        g_Journal.Close();
        return journal.Text();
    }
};

}  // namespace

TEST_F(LayerReports, AReportWritesTheSameBytesAsTheDirectLine) {
    struct Case {
        const char* name;
        win32::LayerReportLevel level;
        int journalLevel;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"warning", win32::LayerReportLevel::Warning, JL_WARN, u"Direct3D layer: not supported: stencil test"},
        {"error", win32::LayerReportLevel::Error, JL_ERROR, u"Direct3D layer: Reset refused: 1 default-pool resources"},
        // A compiler log: line ends inside and at the end are the text's own.
        {"log", win32::LayerReportLevel::Error, JL_ERROR, u"Direct3D layer: GLSL compile failed: 0:1: a\n0:2: b\n"},
        {"code page", win32::LayerReportLevel::Warning, JL_WARN, u"D3DX layer: \u91D1\u9B5A \u0E01"},
        {"empty", win32::LayerReportLevel::Warning, JL_WARN, u""},
    };
    for (const Case& c : cases) {
        const std::string direct = JournalOf([&] { g_Journal.Write(c.journalLevel, c.text.c_str()); });
        const std::string reported = JournalOf([&] {
            g_Journal.ConnectLayerReports();
            win32::ReportFromLayer(c.level, c.text);
        });
        EXPECT_EQ(reported, direct) << c.name;
        EXPECT_NE(direct.find(c.journalLevel == JL_ERROR ? "[E]: " : "[W]: "), std::string::npos) << c.name;
    }
}

TEST_F(LayerReports, OnlyReportsBecomeJournalLines) {
    const std::string text = JournalOf([&] {
        g_Journal.ConnectLayerReports();
        // Other debugger output, and what only looks like a report: no line end, a head without its space.
        OutputDebugStringW(u"Parse: Enter\n");
        OutputDebugStringW(u"Layer error: no line end");
        OutputDebugStringW(u"Layer error:x\n");
        OutputDebugStringW(u"10:03:02.00 [E]: Layer error: inside\n");
        g_Journal.Write(JL_TRACE, u"direct");
    });
    EXPECT_EQ(text,
              "Journal open, Date: Thursday 2026/12/17 10:03:02\r\n"
              "10:03:02.00 [T]: direct\r\n"
              "Journal close, Date: Thursday 2026/12/17 10:03:02\r\n");
}

TEST_F(LayerReports, TheThresholdAndTheHookDecide) {
    const std::string text = JournalOf([&] {
        g_Journal.ConnectLayerReports();
        g_Journal.SetThreshold(JL_ERROR);
        win32::ReportFromLayer(win32::LayerReportLevel::Warning, u"below the threshold");
        win32::ReportFromLayer(win32::LayerReportLevel::Error, u"kept");
        win32::SetDebugOutputHook(nullptr);
        win32::ReportFromLayer(win32::LayerReportLevel::Error, u"not connected");
    });
    EXPECT_EQ(text.find("below the threshold"), std::string::npos);
    EXPECT_NE(text.find("10:03:02.00 [E]: kept\r\n"), std::string::npos);
    EXPECT_EQ(text.find("not connected"), std::string::npos);
}
