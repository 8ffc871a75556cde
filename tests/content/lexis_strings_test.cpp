// The language library's English string table (strings_en.rc) against its table of ids (string_ids.md):
// every id of the table has a text, each text carries exactly the printf conversions its callers format
// it with, and every text fits the buffer it is loaded into.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads the STRINGTABLE entries `id, "text"` of a resource script: "" is a quote, \n a line break;
// any other escape is refused. Comments (// and /* */) are skipped. Throws on a syntax error.
std::map<int, std::string> ParseStringTable(const std::string& rc, std::vector<int>& duplicates) {
    std::map<int, std::string> table;
    size_t at = rc.find("STRINGTABLE");
    if (at == std::string::npos) throw std::runtime_error("no STRINGTABLE");
    at = rc.find('{', at);
    if (at == std::string::npos) throw std::runtime_error("no {");
    ++at;
    auto skipSpace = [&] {
        for (;;) {
            while (at < rc.size() && std::isspace(static_cast<unsigned char>(rc[at]))) ++at;
            if (rc.compare(at, 2, "//") == 0) {
                at = rc.find('\n', at);
                if (at == std::string::npos) at = rc.size();
            } else if (rc.compare(at, 2, "/*") == 0) {
                at = rc.find("*/", at);
                if (at == std::string::npos) throw std::runtime_error("open comment");
                at += 2;
            } else {
                return;
            }
        }
    };
    for (;;) {
        skipSpace();
        if (at >= rc.size()) throw std::runtime_error("no }");
        if (rc[at] == '}') break;
        size_t digits = 0;
        const int id = std::stoi(rc.substr(at), &digits);
        at += digits;
        skipSpace();
        if (rc[at] != ',') throw std::runtime_error("no comma after id " + std::to_string(id));
        ++at;
        skipSpace();
        if (rc[at] != '"') throw std::runtime_error("no text for id " + std::to_string(id));
        ++at;
        std::string text;
        for (;;) {
            if (at >= rc.size() || rc[at] == '\n') throw std::runtime_error("open text of id " + std::to_string(id));
            const char c = rc[at++];
            if (c == '"') {
                if (at < rc.size() && rc[at] == '"') {
                    text += '"';
                    ++at;
                    continue;
                }
                break;
            }
            if (c == '\\') {
                if (rc[at] != 'n') throw std::runtime_error("unexpected escape in id " + std::to_string(id));
                text += '\n';
                ++at;
                continue;
            }
            text += c;
        }
        if (!table.emplace(id, text).second) duplicates.push_back(id);
    }
    return table;
}

struct IdRow {
    std::string usedOn;
    std::vector<std::string> conversions;
};

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    const size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Rows "| id | used on | conversions | purpose |" of the markdown table; conversions "none" or "%s, %d".
std::map<int, IdRow> ParseIdTable(const std::string& md, std::vector<int>& duplicates) {
    std::map<int, IdRow> rows;
    std::istringstream lines(md);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream cellStream(line.substr(1));
        std::string cell;
        while (std::getline(cellStream, cell, '|')) cells.push_back(Trim(cell));
        if (cells.size() < 4 || cells[0].empty() || !std::isdigit(static_cast<unsigned char>(cells[0][0]))) continue;
        IdRow row{cells[1], {}};
        if (cells[2] != "none") {
            std::istringstream convs(cells[2]);
            std::string conv;
            while (std::getline(convs, conv, ',')) row.conversions.push_back(Trim(conv));
        }
        if (!rows.emplace(std::stoi(cells[0]), row).second) duplicates.push_back(std::stoi(cells[0]));
    }
    return rows;
}

// The printf conversions of a text, each as written ("%02d"); "%%" is no conversion. A '%' that does
// not start a valid conversion is returned as written too, so that it fails the comparison.
std::vector<std::string> Conversions(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0").find(text[j]) != std::string::npos) ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j < text.size() && text[j] == '.') {
            ++j;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        }
        while (j < text.size() && std::string("hlw").find(text[j]) != std::string::npos) ++j;
        if (j < text.size() && std::string("diouxXcCsSeEfgGp").find(text[j]) != std::string::npos)
            ++j;
        else
            j = std::min(j + 1, text.size());  // not a conversion: keep what follows '%' for the message
        out.push_back(text.substr(i, j - i));
        i = j - 1;
    }
    return out;
}

// UTF-16 units of a UTF-8 text (what the program's string buffers count).
size_t Utf16Units(const std::string& utf8) {
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool IsFileNameSafe(const std::string& name) { return name.find_first_of("\\/:*?\"<>|\n") == std::string::npos; }

class LexisStringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_texts = ParseStringTable(ReadText(LEXIS_SOURCE_DIR "/strings_en.rc"), m_textDuplicates);
        m_ids = ParseIdTable(ReadText(LEXIS_SOURCE_DIR "/string_ids.md"), m_idDuplicates);
    }
    std::map<int, std::string> m_texts;
    std::map<int, IdRow> m_ids;
    std::vector<int> m_textDuplicates, m_idDuplicates;
};

TEST_F(LexisStringsTest, TableAndScriptHoldTheSameIdsOnce) {
    EXPECT_TRUE(m_textDuplicates.empty());
    EXPECT_TRUE(m_idDuplicates.empty());
    // The constructor's two ids are always needed; their presence shows both readers found the entries.
    EXPECT_EQ(m_ids.count(121), 1u);
    EXPECT_EQ(m_ids.count(122), 1u);
    for (const auto& [id, row] : m_ids) EXPECT_EQ(m_texts.count(id), 1u) << "no text for id " << id;
    for (const auto& [id, text] : m_texts) EXPECT_EQ(m_ids.count(id), 1u) << "id " << id << " is not in the table";
}

TEST_F(LexisStringsTest, EveryTextCarriesExactlyTheConversionsOfItsId) {
    for (const auto& [id, row] : m_ids) {
        const auto text = m_texts.find(id);
        if (text == m_texts.end()) continue;  // reported above
        EXPECT_EQ(Conversions(text->second), row.conversions) << "id " << id << ": \"" << text->second << "\"";
    }
}

TEST_F(LexisStringsTest, TextsAreNotEmptyAndFitTheirBuffers) {
    for (const auto& [id, text] : m_texts) {
        EXPECT_FALSE(text.empty()) << "id " << id;
        // Loaded into 512-character buffers; the window title and the photo folder name into 64.
        const size_t limit = (id == 121 || id == 122) ? 63 : 511;
        EXPECT_LE(Utf16Units(text), limit) << "id " << id;
    }
}

TEST_F(LexisStringsTest, PhotoFolderNameIsAUsableFolderName) {
    const std::string& name = m_texts[122];
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(IsFileNameSafe(name)) << name;
    EXPECT_NE(name.front(), ' ');
    EXPECT_NE(name.back(), ' ');
    EXPECT_NE(name.back(), '.');
}

TEST_F(LexisStringsTest, DefaultTankNameFitsTheTankNameEdit) {
    // Formatted with 1 into an edit that takes 9 characters, only those allowed in file names.
    std::string name = m_texts[7];
    const size_t conv = name.find("%d");
    ASSERT_NE(conv, std::string::npos);
    name.replace(conv, 2, "1");
    EXPECT_LE(Utf16Units(name), 9u) << name;
    EXPECT_TRUE(IsFileNameSafe(name)) << name;
}

TEST(LexisConversions, ReadsEachConversionAsWritten) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"plain", {}},
        {"100%% sure", {}},
        {"%s has %d", {"%s", "%d"}},
        {"%04d-%02d %ls", {"%04d", "%02d", "%ls"}},
        {"%.2f%%", {"%.2f"}},
        {"50% off", {"% o"}},  // a stray '%' is reported, not skipped
        {"end %", {"%"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Conversions(c.text), c.expected) << c.text;
}

}  // namespace
