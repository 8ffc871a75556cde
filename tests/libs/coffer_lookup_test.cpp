// fnGetFileOffsetInArk: where an entry's bytes lie, and every way an archive can fail to say.
#include <gtest/gtest.h>

#include <functional>

#include "CofferLibrary.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "ZipBuild.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

std::u16string Wide(const fs::path& p) { return win32::Utf8ToUtf16(p.string()); }

struct Lookup {
    DWORD offset;
    DWORD size;
};

Lookup Find(const fs::path& archive, const char* name) {
    Lookup r{0, 12345};
    r.offset = CofferLibrary::Get().getOffset(name, Wide(archive).c_str(), &r.size);
    return r;
}

const std::string kIni = "NumRectStyles=1\r\nRectStyle001=dlg\r\n";

BuiltZip SampleArchive(const std::string& comment = "") {
    return BuildZip({{"skin.ini", kIni}, {"a.png", RandomBytes(300, 1)}, {"packed.txt", std::string(2000, 'a'), 8}},
                    comment);
}

}  // namespace

TEST(CofferLookup, FindsEntriesOfArchiveMadeByZip) {
    if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir tmp;
    fs::create_directories(tmp.path() / "in");
    const std::string png = RandomBytes(5000, 2);
    WriteBytes(tmp.path() / "in" / "skin.ini", kIni);
    WriteBytes(tmp.path() / "in" / "dlg_x.png", png);
    const fs::path archive = tmp.path() / "main.skin";
    ASSERT_EQ(RunTool("cd " + Quote((tmp.path() / "in").string()) + " && zip -0 -q " + Quote(archive.string()) +
                      " skin.ini dlg_x.png")
                  .exitCode,
              0);
    const std::string bytes = ReadBytes(archive);

    for (const auto& [name, content] : {std::pair<const char*, std::string>{"skin.ini", kIni}, {"dlg_x.png", png}}) {
        const Lookup r = Find(archive, name);
        ASSERT_NE(r.offset, COFFER_NOT_FOUND) << name;
        ASSERT_EQ(r.size, content.size()) << name;
        EXPECT_EQ(bytes.substr(r.offset, r.size), content) << name;
    }
    // Names are matched byte for byte; the size pointer may be null.
    EXPECT_EQ(Find(archive, "SKIN.INI").offset, COFFER_NOT_FOUND);
    EXPECT_EQ(Find(archive, "dlg_x").offset, COFFER_NOT_FOUND);
    EXPECT_EQ(CofferLibrary::Get().getOffset("dlg_x.png", Wide(archive).c_str(), nullptr),
              Find(archive, "dlg_x.png").offset);
}

TEST(CofferLookup, FindsEntriesOfCommittedSkin) {
    const fs::path dir = fs::path(AQUA_FIXTURES) / "libs";
    const std::string bytes = ReadBytes(dir / "tiny.skin");
    for (const auto& [entry, file] : {std::pair<const char*, const char*>{"dlg_x.png", "rgba8_3x2.png"},
                                      {"tick_on_i.png", "palette2_trns_4x4.png"}}) {
        const Lookup r = Find(dir / "tiny.skin", entry);
        ASSERT_NE(r.offset, COFFER_NOT_FOUND) << entry;
        EXPECT_EQ(bytes.substr(r.offset, r.size), ReadBytes(dir / file)) << entry;
    }
}

TEST(CofferLookup, RefusesUnusableEntriesAndDamagedArchives) {
    const BuiltZip base = SampleArchive();
    TempDir tmp;
    const fs::path archive = tmp.path() / "test.skin";

    // The undamaged archive, so that every refusal below is the damage's doing.
    WriteBytes(archive, base.bytes);
    Lookup good = Find(archive, "a.png");
    ASSERT_EQ(good.offset, base.data[1]);
    ASSERT_EQ(good.size, 300u);
    ASSERT_EQ(Find(archive, "skin.ini").offset, base.data[0]);

    using Z = BuiltZip;
    struct Case {
        const char* label;
        std::function<void(std::string&)> damage;
        const char* name = "a.png";
    };
    const Case cases[] = {
        {"missing entry", [](std::string&) {}, "b.png"},
        {"compressed entry", [](std::string&) {}, "packed.txt"},
        {"empty name", [](std::string&) {}, ""},
        {"deflated entry of equal sizes",
         [&](std::string& s) {
             Put16At(s, base.central[1] + Z::kCentralMethod, 8);
             Put16At(s, base.local[1] + Z::kLocalMethod, 8);
         }},
        {"encrypted entry", [&](std::string& s) { s[base.central[1] + Z::kCentralFlags] |= 1; }},
        {"stored sizes differ", [&](std::string& s) { Put32At(s, base.central[1] + Z::kCentralUncompressed, 301); }},
        {"local method differs", [&](std::string& s) { Put16At(s, base.local[1] + Z::kLocalMethod, 8); }},
        {"directory offset past the end",
         [&](std::string& s) { Put32At(s, base.end + Z::kEndDirectoryOffset, uint32_t(s.size())); }},
        {"directory runs into the end record",
         [&](std::string& s) {
             Put32At(s, base.end + Z::kEndDirectorySize, Get32At(s, base.end + Z::kEndDirectorySize) + 1);
         }},
        {"directory size short",
         [&](std::string& s) {
             Put32At(s, base.end + Z::kEndDirectorySize, Get32At(s, base.end + Z::kEndDirectorySize) - 1);
         }},
        {"entry count too high",
         [&](std::string& s) {
             Put16At(s, base.end + Z::kEndEntries, 4);
             Put16At(s, base.end + Z::kEndEntriesOnDisk, 4);
         }},
        {"entry count too low",
         [&](std::string& s) {
             Put16At(s, base.end + Z::kEndEntries, 2);
             Put16At(s, base.end + Z::kEndEntriesOnDisk, 2);
         }},
        {"entry count 65535",
         [&](std::string& s) {
             Put16At(s, base.end + Z::kEndEntries, 0xFFFF);
             Put16At(s, base.end + Z::kEndEntriesOnDisk, 0xFFFF);
         }},
        {"second disk", [&](std::string& s) { Put16At(s, base.end + Z::kEndDisk, 1); }},
        {"directory on another disk", [&](std::string& s) { Put16At(s, base.end + Z::kEndDirectoryDisk, 1); }},
        {"entries on disk differ", [&](std::string& s) { Put16At(s, base.end + Z::kEndEntriesOnDisk, 2); }},
        {"central signature broken", [&](std::string& s) { s[base.central[1]] = 'X'; }},
        {"central name length past the directory",
         [&](std::string& s) { Put16At(s, base.central[2] + Z::kCentralNameLength, 0xFFFF); }},
        {"entry starts on another disk", [&](std::string& s) { Put16At(s, base.central[1] + Z::kCentralDisk, 1); }},
        {"local header at the directory",
         [&](std::string& s) { Put32At(s, base.central[1] + Z::kCentralLocalOffset, uint32_t(base.directory)); }},
        {"local header far past the end",
         [&](std::string& s) { Put32At(s, base.central[1] + Z::kCentralLocalOffset, 0xFFFFFF00u); }},
        {"local signature broken", [&](std::string& s) { s[base.local[1] + 1] = 'Q'; }},
        {"local name differs", [&](std::string& s) { s[base.local[1] + 30 + 4] = 'h'; }},
        {"local name length differs", [&](std::string& s) { Put16At(s, base.local[1] + Z::kLocalNameLength, 4); }},
        {"local extra pushes the data past the directory",
         [&](std::string& s) { Put16At(s, base.local[1] + Z::kLocalExtraLength, 0xFFFF); }},
        {"size past the end of the file",
         [&](std::string& s) {
             Put32At(s, base.central[1] + Z::kCentralCompressed, 0x7FFFFFFF);
             Put32At(s, base.central[1] + Z::kCentralUncompressed, 0x7FFFFFFF);
         }},
        {"size runs into the directory",
         [&](std::string& s) {
             // a.png's data stretched over packed.txt up to one byte into the directory
             const uint32_t size = uint32_t(base.directory - base.data[1] + 1);
             Put32At(s, base.central[1] + Z::kCentralCompressed, size);
             Put32At(s, base.central[1] + Z::kCentralUncompressed, size);
         }},
        {"end record comment length wrong", [&](std::string& s) { Put16At(s, base.end + Z::kEndCommentLength, 5); }},
        {"last byte cut", [](std::string& s) { s.pop_back(); }},
        {"end record missing", [&](std::string& s) { s.resize(base.directory); }},
        {"only an end signature", [](std::string& s) { s = std::string("PK\x05\x06", 4); }},
        {"empty file", [](std::string& s) { s.clear(); }},
        {"text file", [](std::string& s) { s = "NumRectStyles=1\r\n"; }},
    };
    for (const Case& c : cases) {
        std::string bytes = base.bytes;
        c.damage(bytes);
        WriteBytes(archive, bytes);
        const Lookup r = Find(archive, c.name);
        EXPECT_EQ(r.offset, COFFER_NOT_FOUND) << c.label;
        EXPECT_EQ(r.size, 0u) << c.label;
    }
}

TEST(CofferLookup, EndRecordFoundBehindCommentWithFalseRecord) {
    // A comment as long as allowed, holding an end record that would fit its place but points nowhere.
    std::string comment = RandomBytes(0xFFFF, 3);
    const size_t fake = 0xFFFF - 22 - 100;
    comment.replace(fake, 4, std::string("PK\x05\x06", 4));
    Put16At(comment, fake + 4, 0);
    Put16At(comment, fake + 6, 0);
    Put16At(comment, fake + 8, 1);
    Put16At(comment, fake + 10, 1);
    Put32At(comment, fake + 12, 46);
    Put32At(comment, fake + 16, 0);
    Put16At(comment, fake + 20, 100);
    const BuiltZip zip = SampleArchive(comment);
    TempDir tmp;
    WriteBytes(tmp.path() / "a.skin", zip.bytes);
    EXPECT_EQ(Find(tmp.path() / "a.skin", "a.png").offset, zip.data[1]);

    // One byte more and the end record lies outside the searched tail.
    WriteBytes(tmp.path() / "b.skin", zip.bytes + "x");
    EXPECT_EQ(Find(tmp.path() / "b.skin", "a.png").offset, COFFER_NOT_FOUND);
}

TEST(CofferLookup, StoredEntryWithDataDescriptorIsFound) {
    const BuiltZip zip = BuildZip({{"first.bin", "12345", 0, 8}, {"dlg_x.png", RandomBytes(64, 4), 0, 8}});
    TempDir tmp;
    WriteBytes(tmp.path() / "d.skin", zip.bytes);
    const Lookup r = Find(tmp.path() / "d.skin", "dlg_x.png");
    EXPECT_EQ(r.offset, zip.data[1]);
    EXPECT_EQ(r.size, 64u);
}

TEST(CofferLookup, MissingArchiveOrArguments) {
    TempDir tmp;
    const BuiltZip zip = SampleArchive();
    WriteBytes(tmp.path() / "ok.skin", zip.bytes);
    DWORD size = 99;
    auto& coffer = CofferLibrary::Get();
    EXPECT_EQ(coffer.getOffset("a.png", Wide(tmp.path() / "none.skin").c_str(), &size), COFFER_NOT_FOUND);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(coffer.getOffset("a.png", Wide(tmp.path()).c_str(), &size), COFFER_NOT_FOUND) << "a folder";
    EXPECT_EQ(coffer.getOffset(nullptr, Wide(tmp.path() / "ok.skin").c_str(), &size), COFFER_NOT_FOUND);
    EXPECT_EQ(coffer.getOffset("a.png", nullptr, &size), COFFER_NOT_FOUND);
    // A Windows path with other case in its folders reaches the same file.
    fs::create_directories(tmp.path() / "Skins");
    WriteBytes(tmp.path() / "Skins" / "Main.skin", zip.bytes);
    EXPECT_EQ(coffer.getOffset("a.png", (Wide(tmp.path()) + u"\\skins\\main.skin").c_str(), &size), zip.data[1]);
}
