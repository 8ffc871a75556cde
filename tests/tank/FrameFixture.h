// A renderer with the shared models and the 60 tank loaded, and the frame trace read back from the
// journal, for the frame render tests.
#pragma once

#include <string>
#include <vector>

#include "JournalCapture.h"
#include "RendererFixture.h"

namespace tanktest {

class FrameFixture : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        LoadShared();
        tank = LoadTank();
        ASSERT_NE(tank, nullptr);
        r.m_fFrameTime = 0.02f;
    }
    bool Render(const TankFrameOptions& options = TankFrameOptions()) {
        dev.recording->Clear();
        return r.RenderFrame(&options);
    }
    // Renders one traced frame; the texts of the journal lines it wrote.
    std::vector<std::string> TracedFrame(const TankFrameOptions& options = TankFrameOptions()) {
        TempDir dir;
        std::vector<std::string> lines;
        {
            JournalCapture journal(dir);
            r.m_bTrace = 1;
            EXPECT_TRUE(Render(options));
            lines = TextLines(journal.Text());
        }
        return lines;
    }
    // The text after the level mark of every line but the journal's own first line.
    static std::vector<std::string> TextLines(const std::string& text) {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t mark = line.find("]: ");
            if (mark != std::string::npos) out.push_back(line.substr(mark + 3));
            at = end + 1;
        }
        return out;
    }
    // The lines of one stage of a traced frame, its "Start Of Render Stage" line excluded.
    static std::vector<std::string> StageLines(const std::vector<std::string>& frame, int stage) {
        std::vector<std::string> out;
        const std::string start = "Start Of Render Stage: " + std::to_string(stage);
        bool in = false;
        for (const std::string& l : frame) {
            if (l.rfind("Start Of Render Stage: ", 0) == 0 || l.rfind("End Of Frame Render", 0) == 0) {
                in = l == start;
                continue;
            }
            if (in) out.push_back(l);
        }
        return out;
    }
    static size_t Count(const std::vector<std::string>& lines, const std::string& text) {
        size_t n = 0;
        for (const std::string& l : lines) n += l == text;
        return n;
    }

    CTankObject_DX* tank = nullptr;
};

}  // namespace tanktest
