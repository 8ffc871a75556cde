// The transfer lists' rows (grouping by name, the hash order, the row texts) and the texts of a fish
// model header that the reference book shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FishModelTexts.h"
#include "TempDir.h"
#include "TransferGroups.h"
#include "win32/utf.h"

namespace {

// One row of the hash table below: length counts UTF-16 units without the terminator.
struct HashCase {
    const char16_t* text;
    uint32_t hash;
    int32_t length;
};

// Each unit is added to the running sum, and the sum is then multiplied by 4. For "ab", 97 * 4 =
// 388, then (388 + 98) * 4 = 1944. "Ae" and "Ba" meet because one more in the first unit adds 16,
// and four less in the second takes 16 away.
TEST(TransferHash, IsTheTimesFourSumOfTheUnitsAndWraps) {
    const HashCase cases[] = {
        {u"", 0, 0},
        {u"A", 260, 1},
        {u"ab", 1944, 2},
        {u"Ae", 1444, 2},
        {u"Ba", 1444, 2},                     // another name, the same hash
        {u"zzzzzzzzzzzzz", 2326440456u, 13},  // wrapped past 32 bits
        {u"\xFFFF", 0x3FFFCu, 1},
    };
    for (const HashCase& c : cases) {
        // Starts at -1 so that a call that leaves the length unwritten fails, even for the empty
        // string.
        int32_t length = -1;
        EXPECT_EQ(HashWideString(c.text, &length), c.hash) << win32::Utf16ToUtf8(c.text);
        EXPECT_EQ(length, c.length) << win32::Utf16ToUtf8(c.text);
    }
    // A null text counts as empty: the hash is 0 and the length is still written.
    int32_t length = -1;
    EXPECT_EQ(HashWideString(nullptr, &length), 0u);
    EXPECT_EQ(length, 0);
}

// Builds a list that owns its records, in the order given, so a name's index here is the position
// that the rows report. Each name must fit the record's name field with its terminator, which the
// + 1 copies.
RecordList<FishRecord> Fish(std::initializer_list<const char16_t*> names) {
    RecordList<FishRecord> list;
    for (const char16_t* name : names) {
        auto f = std::make_unique<FishRecord>();
        std::char_traits<char16_t>::copy(f->name, name, std::char_traits<char16_t>::length(name) + 1);
        list.push_back(std::move(f));
    }
    return list;
}

struct Row {
    std::string name;
    int32_t count;
    int32_t first;
};

// Turns the names into UTF-8 strings, so rows compare by text and print readably on failure.
std::vector<Row> Rows(const std::vector<TransferGroup>& groups) {
    std::vector<Row> rows;
    for (const TransferGroup& g : groups) rows.push_back({win32::Utf16ToUtf8(g.name), g.count, g.first});
    return rows;
}

void ExpectRows(const std::vector<TransferGroup>& groups, const std::vector<Row>& expected) {
    const std::vector<Row> rows = Rows(groups);
    // Stops before the loop could index past the shorter list. ASSERT_EQ returns from this helper,
    // which is why the helper has to be void.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].name) << "row " << i;
        EXPECT_EQ(rows[i].count, expected[i].count) << "row " << i;
        EXPECT_EQ(rows[i].first, expected[i].first) << "row " << i;
    }
}

TEST(TransferGroups, FishOfOneNameShareARowCountedFromTheirFirstPosition) {
    const RecordList<FishRecord> fish = Fish({u"Nemo", u"Dory", u"Nemo", u"Nemo", u"nemo"});
    std::vector<TransferGroup> groups;
    BuildTransferGroups(fish, groups);
    // Dory 26820 < Nemo 28620 < nemo; the names match exactly, case included.
    ExpectRows(groups, {{"Dory", 1, 1}, {"Nemo", 3, 0}, {"nemo", 1, 4}});
    // This compares addresses, not text: a row borrows the name from the record, so the fish list
    // must outlive the groups.
    EXPECT_EQ(groups[1].name, fish[0]->name);  // the row names its first fish's record
}

// "zzzzzzzzzzzzz" hashes to 2326440456, which is -1968526840 as a signed number, so it sorts
// before "A" at 260. Names with equal hashes stay separate rows, in the order of their first fish.
TEST(TransferGroups, RowsFollowTheSignedHashNotTheAlphabetAndEqualHashesKeepTheirOrder) {
    struct Case {
        std::initializer_list<const char16_t*> names;
        std::vector<Row> rows;
    } cases[] = {
        {{u"Ba", u"Ae"}, {{"Ba", 1, 0}, {"Ae", 1, 1}}},  // 1444 both
        {{u"Ae", u"Ba"}, {{"Ae", 1, 0}, {"Ba", 1, 1}}},
        {{u"Zed", u"Fin", u"Bubbles"}, {{"Fin", 1, 1}, {"Zed", 1, 0}, {"Bubbles", 1, 2}}},
        // A hash with the top bit set is negative and comes first.
        {{u"A", u"zzzzzzzzzzzzz", u"Ppppppppppppp"}, {{"zzzzzzzzzzzzz", 1, 1}, {"Ppppppppppppp", 1, 2}, {"A", 1, 0}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const RecordList<FishRecord> fish = Fish(c.names);
        std::vector<TransferGroup> groups;
        BuildTransferGroups(fish, groups);
        ExpectRows(groups, c.rows);
    }
}

TEST(TransferGroups, AListOfMoreThanAHundredNamesKeepsEveryRow) {
    RecordList<FishRecord> fish;
    for (int32_t i = 0; i < 130; ++i) {
        auto f = std::make_unique<FishRecord>();
        const std::u16string name = win32::Utf8ToUtf16("Fish " + std::to_string(i));
        std::char_traits<char16_t>::copy(f->name, name.c_str(), name.size() + 1);
        fish.push_back(std::move(f));
    }
    // A copy of "Fish 7" joins that fish's row, so 131 fish still make 130 rows.
    fish.push_back(std::make_unique<FishRecord>(*fish[7]));
    std::vector<TransferGroup> groups;
    BuildTransferGroups(fish, groups);
    ASSERT_EQ(groups.size(), 130u);
    int32_t total = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        total += groups[i].count;
        if (i > 0) {
            // Not strictly less, because different names here share a hash: "Fish 14" and "Fish
            // 20" do, as 16 * 1 + 4 * 4 equals 16 * 2 + 4 * 0.
            EXPECT_LE(static_cast<int32_t>(HashWideString(groups[i - 1].name, nullptr)),
                      static_cast<int32_t>(HashWideString(groups[i].name, nullptr)));
        }
    }
    EXPECT_EQ(total, 131);
}

TEST(TransferGroups, ListTextHasOneCountedRowPerGroupOrTheEmptyText) {
    WCHAR text[256] = {};
    std::vector<TransferGroup> groups;
    const RecordList<FishRecord> fish = Fish({u"Nemo", u"Dory", u"Nemo"});
    BuildTransferGroups(fish, groups);
    FormatTransferList(groups, u"(empty)", text, 256);
    EXPECT_EQ(std::u16string(text), u"1 x Dory\n2 x Nemo");
    // The buffer still holds the longer list, so this also shows that the new text gets its own
    // terminator.
    FormatTransferList({}, u"(empty)", text, 256);
    EXPECT_EQ(std::u16string(text), u"(empty)");
    // A short buffer cuts the text and keeps it terminated.
    WCHAR small[8];
    // Filled with a non-zero unit so that a missing terminator can't be hidden by a zero already
    // there. Eight units leave room for seven and the terminator, which cuts "1 x Dory" by one.
    std::fill(std::begin(small), std::end(small), u'#');
    FormatTransferList(groups, u"(empty)", small, 8);
    EXPECT_EQ(std::u16string(small), u"1 x Dor");
}

// A fish model header: kind, id, then the 576-unit name field, written as the model files are.
std::string WriteHeader(const TempDir& dir, int32_t kind, const std::u16string& name, const std::u16string& zoo,
                        const std::u16string& description, size_t bytes = 8 + 1152 + 100) {
    std::vector<uint8_t> data(bytes, 0);
    // Writes text at a unit offset in the name field, low byte first, after the 8 bytes of kind
    // and id. It adds no terminator, since the buffer is already zero, and stops at the buffer's
    // end.
    auto put = [&](size_t unit, const std::u16string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t at = 8 + 2 * (unit + i);
            if (at + 1 >= data.size()) return;
            data[at] = static_cast<uint8_t>(text[i] & 0xFF);
            data[at + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    };
    std::memcpy(data.data(), &kind, 4);
    // The slots start at units 0, 64 and 128, so the description has 576 - 128 = 448 units. Text
    // too long for its slot spills into what follows.
    put(0, name);
    put(64, zoo);
    put(128, description);
    const std::string path = (dir.path() / "fish.fshx").string();
    // Opening with "wb" empties the file, so a short case keeps no bytes from a longer one before
    // it.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return path;
}

TEST(FishModelTexts, ReadsTheThreeSlotsOfTheNameField) {
    TempDir dir;
    // At 500 units it also fills the 100 bytes after the field, so the reader has to stop at 448
    // units by itself.
    const std::u16string longDescription(500, u'd');  // past its slot: cut at the field's end
    struct Case {
        int32_t kind;
        std::u16string zoo, description;
        size_t bytes;
        bool ok;
        std::u16string wantZoo, wantDescription;
    } cases[] = {
        {0, u"Amphiprion ocellaris", u"Lives among anemones.", 1260, true, u"Amphiprion ocellaris",
         u"Lives among anemones."},
        {0, u"", u"", 1260, true, u"", u""},
        {0, std::u16string(64, u'z'), u"", 1260, true, std::u16string(64, u'z'), u""},
        {0, u"Z", longDescription, 1260, true, u"Z", std::u16string(448, u'd')},
        {1, u"Z", u"D", 1260, false, u"", u""},  // not a fish model
        {0, u"Z", u"D", 1000, false, u"", u""},  // too short for the field
    };
    for (const Case& c : cases) {
        const std::string path = WriteHeader(dir, c.kind, u"Clownfish", c.zoo, c.description, c.bytes);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // Fresh for each case, so a refused header must leave these texts empty and can't pass on
        // earlier results.
        FishModelTexts texts;
        EXPECT_EQ(ReadFishModelTexts(f, &texts), c.ok);
        // The caller closes the file, whether the read succeeded or not.
        std::fclose(f);
        EXPECT_EQ(texts.zooName, c.wantZoo);
        EXPECT_EQ(texts.description, c.wantDescription);
        if (c.ok) {
            // A zoological name that fills its slot does not run into the description.
            EXPECT_EQ(texts.name, u"Clownfish");
        }
    }
    FishModelTexts texts;
    EXPECT_FALSE(ReadFishModelTexts(nullptr, &texts));
}

}  // namespace
