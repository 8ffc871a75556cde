// Opens the journal in a temporary application-data folder and reads back what it wrote.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Journal.h"
#include "TempDir.h"
#include "win32/win32.h"

class JournalCapture {
public:
    explicit JournalCapture(const TempDir& appData) : m_appData(appData.str()) {
        win32::SetKnownFolderOverride(CSIDL_APPDATA, m_appData);
        g_Journal.Open(u"\\Coralline", u"\\NereoBrineWater_Glide");
        g_Journal.SetThreshold(JL_TRACE);
    }
    ~JournalCapture() {
        g_Journal.Close();
        g_Journal.SetThreshold(JL_WARN);
        win32::ClearKnownFolderOverrides();
    }
    std::string Path() const { return m_appData + "/Coralline/NereoBrineWater_Glide/JournalU.txt"; }
    std::string Text() const {
        std::ifstream in(Path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    // The texts of the journal's lines (after the "]: " of their heads), in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        std::istringstream in(Text());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t at = line.find("]: ");
            if (at != std::string::npos) texts.push_back(line.substr(at + 3));
        }
        return texts;
    }

private:
    std::string m_appData;
};
