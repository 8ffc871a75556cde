// fnAddFileToArk, fnGetNameOfNthFileInArk and fnRemoveFileFromArk: archives that standard tools accept,
// entries kept byte for byte, and failures that leave the archive as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "CofferLibrary.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "ZipBuild.h"
#include "win32/utf.h"

namespace fs = std::filesystem;

namespace {

std::u16string Wide(const fs::path& p) { return win32::Utf8ToUtf16(p.string()); }

std::vector<std::string> Names(const fs::path& archive) {
    std::vector<std::string> names;
    char buffer[300];
    while (CofferLibrary::Get().nameOf(DWORD(names.size()), Wide(archive).c_str(), buffer, sizeof buffer))
        names.emplace_back(buffer);
    return names;
}

std::string EntryBytes(const fs::path& archive, const char* name) {
    DWORD size = 0;
    const DWORD offset = CofferLibrary::Get().getOffset(name, Wide(archive).c_str(), &size);
    if (offset == COFFER_NOT_FOUND) return "<not found>";
    return ReadBytes(archive).substr(offset, size);
}

std::set<std::string> FolderContents(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

bool HaveZipTools() { return HaveTool("unzip") && HaveTool("zipinfo"); }

// unzip's own test of every entry's CRC.
void ExpectUnzipAccepts(const fs::path& archive) {
    const ToolResult t = RunTool("unzip -tqq " + Quote(archive.string()));
    EXPECT_EQ(t.exitCode, 0) << t.output;
}

}  // namespace

TEST(CofferEdit, AddListRemoveRoundTrip) {
    TempDir tmp;
    auto& coffer = CofferLibrary::Get();
    const fs::path archive = tmp.path() / "new.skin";
    const std::string ini = "NumRectStyles=1\r\n";
    const std::string big = RandomBytes(200000, 5);  // more than one copy chunk
    const std::string tick = RandomBytes(77, 6);
    WriteBytes(tmp.path() / "skin.ini", ini);
    WriteBytes(tmp.path() / "big.png", big);
    WriteBytes(tmp.path() / "tick.png", tick);

    ASSERT_TRUE(coffer.add("skin.ini", Wide(archive).c_str(), Wide(tmp.path() / "skin.ini").c_str()));
    ASSERT_TRUE(coffer.add("dlg_x.png", Wide(archive).c_str(), Wide(tmp.path() / "big.png").c_str()));
    ASSERT_TRUE(coffer.add("tick_on_i.png", Wide(archive).c_str(), Wide(tmp.path() / "tick.png").c_str()));
    EXPECT_EQ(Names(archive), (std::vector<std::string>{"skin.ini", "dlg_x.png", "tick_on_i.png"}));
    EXPECT_EQ(EntryBytes(archive, "skin.ini"), ini);
    EXPECT_EQ(EntryBytes(archive, "dlg_x.png"), big);
    EXPECT_EQ(EntryBytes(archive, "tick_on_i.png"), tick);
    if (HaveZipTools()) {
        ExpectUnzipAccepts(archive);
        EXPECT_EQ(RunTool("zipinfo -1 " + Quote(archive.string())).output, "skin.ini\ndlg_x.png\ntick_on_i.png\n");
        const std::string verbose = RunTool("unzip -v " + Quote(archive.string())).output;
        EXPECT_EQ(verbose.find("Defl"), std::string::npos) << verbose;
        EXPECT_NE(verbose.find("Stored"), std::string::npos) << verbose;
    }

    // Adding a name again replaces the entry; the archive keeps its permissions.
    chmod(archive.c_str(), 0640);
    const std::string ini2 = "NumRectStyles=2\r\nRectStyle002=btn\r\n";
    WriteBytes(tmp.path() / "skin.ini", ini2);
    ASSERT_TRUE(coffer.add("skin.ini", Wide(archive).c_str(), Wide(tmp.path() / "skin.ini").c_str()));
    EXPECT_EQ(Names(archive), (std::vector<std::string>{"dlg_x.png", "tick_on_i.png", "skin.ini"}));
    EXPECT_EQ(EntryBytes(archive, "skin.ini"), ini2);
    EXPECT_EQ(EntryBytes(archive, "dlg_x.png"), big);
    EXPECT_EQ(fs::status(archive).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(coffer.remove("dlg_x.png", Wide(archive).c_str()));
    EXPECT_EQ(Names(archive), (std::vector<std::string>{"tick_on_i.png", "skin.ini"}));
    EXPECT_EQ(EntryBytes(archive, "tick_on_i.png"), tick);
    EXPECT_EQ(EntryBytes(archive, "dlg_x.png"), "<not found>");
    if (HaveZipTools()) ExpectUnzipAccepts(archive);

    ASSERT_TRUE(coffer.remove("tick_on_i.png", Wide(archive).c_str()));
    ASSERT_TRUE(coffer.remove("skin.ini", Wide(archive).c_str()));
    EXPECT_TRUE(Names(archive).empty());
    EXPECT_EQ(fs::file_size(archive), 22u) << "an empty archive is its end record";
    EXPECT_EQ(FolderContents(tmp.path()), (std::set<std::string>{"new.skin", "skin.ini", "big.png", "tick.png"}))
        << "temporary file left behind";
}

TEST(CofferEdit, KeepsEntriesOfArchiveMadeByZip) {
    if (!HaveTool("zip") || !HaveZipTools()) GTEST_SKIP() << "zip and unzip are not installed";
    TempDir tmp;
    auto& coffer = CofferLibrary::Get();
    const fs::path in = tmp.path() / "in";
    fs::create_directories(in / "sub");
    const std::string text(5000, 'w');  // deflates well
    const std::string noise = RandomBytes(3000, 7);
    WriteBytes(in / "text.txt", text);
    WriteBytes(in / "sub" / "noise.png", noise);
    const fs::path archive = tmp.path() / "made.zip";
    const std::string q = Quote(archive.string());
    // A deflated entry, a stored one in a folder, one streamed from stdin (data descriptor), a comment.
    ASSERT_EQ(RunTool("cd " + Quote(in.string()) + " && zip -q -9 " + q + " text.txt && zip -q -0 " + q +
                      " sub/noise.png && printf streamed | zip -q -0 " + q +
                      " - && printf 'skin comment' | zip -q -z " + q)
                  .exitCode,
              0);
    ASSERT_EQ(Names(archive), (std::vector<std::string>{"text.txt", "sub/noise.png", "-"}));
    EXPECT_EQ(EntryBytes(archive, "text.txt"), "<not found>") << "deflated entries are not readable in place";

    WriteBytes(tmp.path() / "added.png", "added bytes");
    ASSERT_TRUE(coffer.add("added.png", Wide(archive).c_str(), Wide(tmp.path() / "added.png").c_str()));
    ExpectUnzipAccepts(archive);
    EXPECT_EQ(RunTool("unzip -p " + q + " text.txt").output, text);
    EXPECT_EQ(RunTool("unzip -p " + q + " sub/noise.png").output, noise);
    EXPECT_EQ(RunTool("unzip -p " + q + " -").output, "streamed");
    EXPECT_EQ(RunTool("unzip -p " + q + " added.png").output, "added bytes");
    EXPECT_NE(RunTool("unzip -z " + q).output.find("skin comment"), std::string::npos);
    EXPECT_EQ(EntryBytes(archive, "sub/noise.png"), noise);
    EXPECT_EQ(EntryBytes(archive, "-"), "streamed");

    ASSERT_TRUE(coffer.remove("text.txt", Wide(archive).c_str()));
    ExpectUnzipAccepts(archive);
    EXPECT_EQ(RunTool("zipinfo -1 " + q).output, "sub/noise.png\n-\nadded.png\n");
    EXPECT_EQ(EntryBytes(archive, "added.png"), "added bytes");
}

TEST(CofferEdit, CopiedEntryKeepsItsDataDescriptor) {
    // An entry written by a streaming tool: zero sizes in its local header, the real ones after the data.
    TempDir tmp;
    const std::string data = RandomBytes(500, 9);
    const BuiltZip zip = BuildZip({{"streamed.png", data, 0, 8}});
    const fs::path archive = tmp.path() / "s.skin";
    WriteBytes(archive, zip.bytes);
    WriteBytes(tmp.path() / "n.png", "new");
    ASSERT_TRUE(CofferLibrary::Get().add("n.png", Wide(archive).c_str(), Wide(tmp.path() / "n.png").c_str()));

    const std::string bytes = ReadBytes(archive);
    ASSERT_EQ(bytes.compare(0, zip.data[0] + data.size() + 16, zip.bytes, 0, zip.data[0] + data.size() + 16), 0)
        << "local header, data and descriptor copied as they were";
    EXPECT_EQ(Get32At(bytes, zip.data[0] + data.size()), 0x08074b50u);
    EXPECT_EQ(EntryBytes(archive, "streamed.png"), data);
    EXPECT_EQ(EntryBytes(archive, "n.png"), "new");
    if (HaveZipTools()) ExpectUnzipAccepts(archive);
}

TEST(CofferEdit, FailedEditsLeaveArchiveAsItWas) {
    TempDir tmp;
    auto& coffer = CofferLibrary::Get();
    const BuiltZip zip = BuildZip({{"skin.ini", "x=1"}, {"a.png", "png bytes"}});
    const fs::path archive = tmp.path() / "a.skin";
    WriteBytes(tmp.path() / "src.png", "source");
    const std::u16string src = Wide(tmp.path() / "src.png");

    struct Case {
        const char* label;
        std::string archiveBytes;
        std::function<BOOL()> edit;
    };
    std::string damaged = zip.bytes;
    damaged[zip.local[1]] = 'X';  // the directory reads, the second entry's local header does not
    const std::u16string a = Wide(archive);
    const Case cases[] = {
        {"add to a truncated archive", zip.bytes.substr(0, zip.bytes.size() - 3),
         [&] { return coffer.add("n.png", a.c_str(), src.c_str()); }},
        {"add to an archive with a broken entry", damaged, [&] { return coffer.add("n.png", a.c_str(), src.c_str()); }},
        {"add to a text file", "not an archive", [&] { return coffer.add("n.png", a.c_str(), src.c_str()); }},
        {"add a missing file", zip.bytes,
         [&] { return coffer.add("n.png", a.c_str(), Wide(tmp.path() / "none").c_str()); }},
        {"add a folder", zip.bytes, [&] { return coffer.add("n.png", a.c_str(), Wide(tmp.path()).c_str()); }},
        {"add with an empty name", zip.bytes, [&] { return coffer.add("", a.c_str(), src.c_str()); }},
        {"add with no name", zip.bytes, [&] { return coffer.add(nullptr, a.c_str(), src.c_str()); }},
        {"remove a missing entry", zip.bytes, [&] { return coffer.remove("b.png", a.c_str()); }},
        {"remove from an archive with a broken entry", damaged, [&] { return coffer.remove("skin.ini", a.c_str()); }},
        {"remove from a truncated archive", zip.bytes.substr(1), [&] { return coffer.remove("a.png", a.c_str()); }},
    };
    for (const Case& c : cases) {
        WriteBytes(archive, c.archiveBytes);
        EXPECT_FALSE(c.edit()) << c.label;
        EXPECT_EQ(ReadBytes(archive), c.archiveBytes) << c.label;
        EXPECT_EQ(FolderContents(tmp.path()), (std::set<std::string>{"a.skin", "src.png"})) << c.label;
    }

    // Paths that cannot become an archive: nothing is created.
    EXPECT_FALSE(coffer.add("n.png", Wide(tmp.path() / "no" / "such.skin").c_str(), src.c_str()));
    EXPECT_FALSE(coffer.add("n.png", Wide(tmp.path()).c_str(), src.c_str())) << "a folder as the archive";
    EXPECT_FALSE(coffer.remove("a.png", Wide(tmp.path() / "none.skin").c_str()));
    EXPECT_FALSE(coffer.add("n.png", nullptr, src.c_str()));
    EXPECT_FALSE(coffer.add("n.png", a.c_str(), nullptr));
    EXPECT_FALSE(coffer.remove("a.png", nullptr));
    EXPECT_EQ(FolderContents(tmp.path()), (std::set<std::string>{"a.skin", "src.png"}));
}

TEST(CofferList, NameBufferMustHoldNameAndNul) {
    TempDir tmp;
    auto& coffer = CofferLibrary::Get();
    const fs::path archive = tmp.path() / "l.skin";
    WriteBytes(archive, BuildZip({{"skin.ini", "1"}, {"dlg_lt.png", "2"}}).bytes);
    const std::u16string a = Wide(archive);

    char exact[11];
    EXPECT_TRUE(coffer.nameOf(1, a.c_str(), exact, sizeof exact));
    EXPECT_STREQ(exact, "dlg_lt.png");
    char tight[10] = "xxxxxxxxx";
    EXPECT_FALSE(coffer.nameOf(1, a.c_str(), tight, sizeof tight));
    EXPECT_STREQ(tight, "") << "a name that does not fit leaves the buffer empty";
    char any[32] = "keep";
    EXPECT_FALSE(coffer.nameOf(2, a.c_str(), any, sizeof any)) << "past the last entry";
    EXPECT_STREQ(any, "");
    EXPECT_FALSE(coffer.nameOf(0xFFFFFFFFu, a.c_str(), any, sizeof any));
    EXPECT_FALSE(coffer.nameOf(0, a.c_str(), nullptr, 10));
    EXPECT_FALSE(coffer.nameOf(0, a.c_str(), any, 0));
    EXPECT_FALSE(coffer.nameOf(0, Wide(tmp.path() / "none.skin").c_str(), any, sizeof any));
    EXPECT_FALSE(coffer.nameOf(0, nullptr, any, sizeof any));
}
