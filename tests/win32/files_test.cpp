#include "win32/files.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "win32/handles.h"
#include "win32/utf.h"

namespace fs = std::filesystem;
using win32::Utf8ToUtf16;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteRaw(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The Windows form of a path under the test folder: backslashes, as the code builds them.
std::u16string Win(const TempDir& tmp, const std::string& rest) {
    std::u16string w = Utf8ToUtf16(tmp.str() + "/" + rest);
    for (char16_t& c : w) {
        if (c == u'/') c = u'\\';
    }
    return w;
}

std::vector<std::string> ListNames(const std::u16string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(win32::Utf16ToUtf8(data.cFileName));
    } while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

}  // namespace

TEST(Files, CreateAndRemoveDirectory) {
    TempDir tmp;
    fs::create_directory(tmp.path() / "Data");
    // The existing part of the path is found whatever its case.
    EXPECT_TRUE(CreateDirectoryW(Win(tmp, "data/Coralline").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "Data" / "Coralline"));

    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryW(Win(tmp, "Data/Coralline").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(Win(tmp, "missing/child").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    WriteRaw(tmp.path() / "Data" / "Coralline" / "f.txt", "x");
    EXPECT_FALSE(RemoveDirectoryW(Win(tmp, "Data/Coralline").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryW(Win(tmp, "Data/Coralline/f.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    fs::remove(tmp.path() / "Data" / "Coralline" / "f.txt");
    EXPECT_TRUE(RemoveDirectoryW(Win(tmp, "DATA/coralline").c_str()));
    EXPECT_FALSE(fs::exists(tmp.path() / "Data" / "Coralline"));
    EXPECT_FALSE(RemoveDirectoryW(Win(tmp, "Data/Coralline").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, CurrentDirectoryFollowsWindowsBufferRules) {
    TempDir tmp;
    fs::path old = fs::current_path();
    fs::create_directory(tmp.path() / "Work");
    ASSERT_TRUE(SetCurrentDirectoryW(Win(tmp, "work").c_str()));
    std::u16string expected = Utf8ToUtf16((tmp.path() / "Work").string());
    DWORD len = static_cast<DWORD>(expected.size());

    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), len + 1);
    std::vector<WCHAR> buf(len + 1, u'#');
    EXPECT_EQ(GetCurrentDirectoryW(len, buf.data()), len + 1);  // one cell short: size needed, nothing written
    EXPECT_EQ(buf[0], u'#');
    EXPECT_EQ(GetCurrentDirectoryW(len + 1, buf.data()), len);
    EXPECT_EQ(std::u16string(buf.data()), expected);

    WriteRaw(tmp.path() / "plain.txt", "x");
    EXPECT_FALSE(SetCurrentDirectoryW(Win(tmp, "plain.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(SetCurrentDirectoryW(Win(tmp, "nothing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(SetCurrentDirectoryW(Win(tmp, "nothing/deeper").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(fs::current_path(), tmp.path() / "Work");
    fs::current_path(old);
}

TEST(Files, FileAttributes) {
    TempDir tmp;
    fs::create_directory(tmp.path() / "dir");
    WriteRaw(tmp.path() / "normal.dat", "x");
    WriteRaw(tmp.path() / "locked.dat", "x");
    chmod((tmp.path() / "locked.dat").c_str(), 0444);

    struct Case {
        const char* name;
        DWORD attributes;
        DWORD error;
    } cases[] = {
        {"DIR", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"Normal.dat", FILE_ATTRIBUTE_NORMAL, 0},
        {"locked.dat", FILE_ATTRIBUTE_READONLY, 0},
        {"absent.dat", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"absent/x.dat", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(Win(tmp, c.name).c_str()), c.attributes) << c.name;
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    }
}

TEST(Files, DeleteRefusesFoldersAndReadOnlyFiles) {
    TempDir tmp;
    fs::create_directory(tmp.path() / "dir");
    WriteRaw(tmp.path() / "Thumb_0001.bmp", "x");
    WriteRaw(tmp.path() / "locked.usr", "keep");
    chmod((tmp.path() / "locked.usr").c_str(), 0444);

    EXPECT_TRUE(DeleteFileW(Win(tmp, "thumb_0001.BMP").c_str()));
    EXPECT_FALSE(fs::exists(tmp.path() / "Thumb_0001.bmp"));
    EXPECT_FALSE(DeleteFileW(Win(tmp, "thumb_0001.bmp").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileW(Win(tmp, "dir").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(Win(tmp, "locked.usr").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadAll(tmp.path() / "locked.usr"), "keep");

    EXPECT_EQ(_wremove(Win(tmp, "locked.usr").c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_wremove(Win(tmp, "gone.usr").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(Files, MoveKeepsTargetsUnlessAskedToReplace) {
    TempDir tmp;
    WriteRaw(tmp.path() / "a.usr", "new");
    WriteRaw(tmp.path() / "b.usr", "old");
    fs::create_directory(tmp.path() / "dir");

    EXPECT_FALSE(MoveFileExW(Win(tmp, "a.usr").c_str(), Win(tmp, "B.USR").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadAll(tmp.path() / "a.usr"), "new");
    EXPECT_EQ(ReadAll(tmp.path() / "b.usr"), "old");
    EXPECT_EQ(_wrename(Win(tmp, "a.usr").c_str(), Win(tmp, "b.usr").c_str()), -1);
    EXPECT_EQ(errno, EACCES);

    EXPECT_FALSE(MoveFileExW(Win(tmp, "a.usr").c_str(), Win(tmp, "dir").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "dir"));

    EXPECT_TRUE(MoveFileExW(Win(tmp, "A.usr").c_str(), Win(tmp, "b.usr").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::exists(tmp.path() / "a.usr"));
    EXPECT_EQ(ReadAll(tmp.path() / "b.usr"), "new");

    // A change of case only renames the file, although the lookup finds it under either name.
    EXPECT_TRUE(MoveFileW(Win(tmp, "b.usr").c_str(), Win(tmp, "B.Usr").c_str()));
    EXPECT_EQ(ListNames(Win(tmp, "*.usr")), std::vector<std::string>{"B.Usr"});

    EXPECT_TRUE(MoveFileW(Win(tmp, "b.usr").c_str(), Win(tmp, "DIR/moved.usr").c_str()));
    EXPECT_EQ(ReadAll(tmp.path() / "dir" / "moved.usr"), "new");
    EXPECT_FALSE(MoveFileW(Win(tmp, "moved.usr").c_str(), Win(tmp, "x.usr").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveFileW(Win(tmp, "dir/moved.usr").c_str(), Win(tmp, "none/x.usr").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    WriteRaw(tmp.path() / "locked.usr", "keep");
    chmod((tmp.path() / "locked.usr").c_str(), 0444);
    EXPECT_FALSE(
        MoveFileExW(Win(tmp, "dir/moved.usr").c_str(), Win(tmp, "locked.usr").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadAll(tmp.path() / "locked.usr"), "keep");
}

TEST(Files, CopyFile) {
    TempDir tmp;
    WriteRaw(tmp.path() / "src.usr", "profile");
    chmod((tmp.path() / "src.usr").c_str(), 0640);
    WriteRaw(tmp.path() / "old.usr", "old");

    EXPECT_TRUE(CopyFileW(Win(tmp, "SRC.usr").c_str(), Win(tmp, "copy.usr").c_str(), TRUE));
    EXPECT_EQ(ReadAll(tmp.path() / "copy.usr"), "profile");
    EXPECT_EQ(fs::status(tmp.path() / "copy.usr").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::last_write_time(tmp.path() / "copy.usr"), fs::last_write_time(tmp.path() / "src.usr"));

    EXPECT_FALSE(CopyFileW(Win(tmp, "src.usr").c_str(), Win(tmp, "old.usr").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadAll(tmp.path() / "old.usr"), "old");
    EXPECT_TRUE(CopyFileW(Win(tmp, "src.usr").c_str(), Win(tmp, "old.usr").c_str(), FALSE));
    EXPECT_EQ(ReadAll(tmp.path() / "old.usr"), "profile");

    // Onto itself (here through another spelling): refused, and the data stays.
    EXPECT_FALSE(CopyFileW(Win(tmp, "src.usr").c_str(), Win(tmp, "Src.USR").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadAll(tmp.path() / "src.usr"), "profile");

    EXPECT_FALSE(CopyFileW(Win(tmp, "none.usr").c_str(), Win(tmp, "x.usr").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileW(Win(tmp, "src.usr").c_str(), Win(tmp, "none/x.usr").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // No temporary files are left behind by the copies.
    EXPECT_EQ(ListNames(Win(tmp, "*")), (std::vector<std::string>{".", "..", "copy.usr", "old.usr", "src.usr"}));
}

TEST(FileSearch, NamesInCaseInsensitiveOrder) {
    TempDir tmp;
    for (const char* name : {"b.usr", "_x.usr", "c.USR", "a2.txt", "A.usr"}) WriteRaw(tmp.path() / name, "12345");
    fs::create_directory(tmp.path() / "Zed");

    // Upper-case order puts "_" after the letters and "." before the digits.
    EXPECT_EQ(ListNames(Win(tmp, "*.usr")), (std::vector<std::string>{"A.usr", "b.usr", "c.USR", "_x.usr"}));
    EXPECT_EQ(ListNames(Win(tmp, "*")),
              (std::vector<std::string>{".", "..", "A.usr", "a2.txt", "b.usr", "c.USR", "Zed", "_x.usr"}));
    EXPECT_EQ(ListNames(Win(tmp, "*.*")), ListNames(Win(tmp, "*")));
    EXPECT_EQ(ListNames(Win(tmp, "?.usr")), (std::vector<std::string>{"A.usr", "b.usr", "c.USR"}));
    EXPECT_EQ(ListNames(Win(tmp, "zed")), std::vector<std::string>{"Zed"});

    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(Win(tmp, "a.USR").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"A.usr");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    uint64_t written = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    uint64_t expected = (uint64_t(time(nullptr)) + 11644473600ull) * 10000000ull;
    EXPECT_NEAR(double(written), double(expected), 600e7);  // 1601-based 100 ns units, written just now
    EXPECT_TRUE(FindClose(h));

    h = FindFirstFileW(Win(tmp, "Z*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
}

TEST(FileSearch, FailuresAndHandles) {
    TempDir tmp;
    WriteRaw(tmp.path() / "thumb_0001.bmp", "x");
    WIN32_FIND_DATAW data;

    EXPECT_EQ(FindFirstFileW(Win(tmp, "*.usr").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(Win(tmp, "none/*.usr").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    size_t before = win32::LiveHandleCount();
    HANDLE h = FindFirstFileW(Win(tmp, "thumb_*.bmp").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CloseHandle(h));  // a search is closed with FindClose only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(FindClose(h));
    EXPECT_EQ(win32::LiveHandleCount(), before);
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(FileSearch, DeletingDuringTheSearchVisitsEveryName) {
    TempDir tmp;
    fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    for (int i = 1; i <= 30; ++i) {
        char name[32];
        snprintf(name, sizeof name, "thumb_%04d.bmp", i);
        WriteRaw(name, "x");
    }
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"thumb_*.bmp", &data);  // relative to the working directory
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int deleted = 0;
    do {
        deleted += DeleteFileW(data.cFileName) ? 1 : 0;
    } while (FindNextFileW(h, &data));
    FindClose(h);
    EXPECT_EQ(deleted, 30);
    fs::current_path(old);
}

TEST(FileSearch, RootHasNoDotEntries) {
    std::vector<std::string> names = ListNames(u"\\*");
    ASSERT_FALSE(names.empty());
    EXPECT_NE(names[0], ".");
    EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0);
}

TEST(FileSearch, PatternMatching) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"*.usr", u"Anna.USR", true},
        {u"*.usr", u"anna.usrx", false},
        {u"THUMB_*.BMP", u"thumb_0001.bmp", true},
        {u"thumb_*.bmp", u"thumb_.bmp", true},
        {u"*", u".", true},
        {u"*.*", u"noext", true},
        {u"*.", u"noext", true},
        {u"*.", u"a.b", false},
        {u"a?c", u"ABC", true},
        {u"a?c", u"ac", false},
        {u"a*b*c", u"axxbyyc", true},
        {u"*a*b", u"xxaxxbx", false},
        {u"floor_??.bckx", u"floor_07.bckx", true},
        {u"\u00e9t\u00e9", u"\u00c9T\u00c9", true},
        {u"\u0444\u0438\u0448", u"\u0424\u0418\u0428", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::MatchFilePattern(c.pattern, c.name), c.match)
            << win32::Utf16ToUtf8(c.pattern) << " / " << win32::Utf16ToUtf8(c.name);
    }
}

TEST(FileStreams, TextModeTranslatesLineEnds) {
    TempDir tmp;
    std::u16string path = Win(tmp, "JournalU.txt");
    FILE* f = _wfopen(path.c_str(), u"w");
    ASSERT_NE(f, nullptr);
    fputs("Journal open\nline\n", f);
    fclose(f);
    EXPECT_EQ(ReadAll(tmp.path() / "JournalU.txt"), "Journal open\r\nline\r\n");

    f = _wfopen(path.c_str(), u"a");
    ASSERT_NE(f, nullptr);
    fputs("more\n", f);
    fclose(f);
    EXPECT_EQ(ReadAll(tmp.path() / "JournalU.txt"), "Journal open\r\nline\r\nmore\r\n");

    WriteRaw(tmp.path() / "in.txt", "x\r\ny\rz\r\r\n\n");
    f = _wfopen(Win(tmp, "IN.TXT").c_str(), u"rt");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    size_t n = fread(buf, 1, sizeof buf, f);
    EXPECT_EQ(std::string(buf, n), "x\ny\rz\r\n\n");
    rewind(f);
    EXPECT_EQ(fgetc(f), 'x');
    EXPECT_EQ(fgetc(f), '\n');
    fclose(f);
}

TEST(FileStreams, TextReadAcrossBufferBoundaries) {
    TempDir tmp;
    // A "\r\n" split at every position around the stream's internal block sizes.
    for (size_t at : {4094u, 4095u, 4096u, 4097u, 8191u}) {
        std::string raw(at, 'a');
        raw += "\r\nb\r";
        std::string expected(at, 'a');
        expected += "\nb\r";
        WriteRaw(tmp.path() / "t.txt", raw);
        FILE* f = _wfopen(Win(tmp, "t.txt").c_str(), u"r");
        ASSERT_NE(f, nullptr);
        std::string got;
        int c;
        while ((c = fgetc(f)) != EOF) got += static_cast<char>(c);
        fclose(f);
        EXPECT_EQ(got, expected) << "split at " << at;
    }
}

TEST(FileStreams, BinaryModesAndFailures) {
    TempDir tmp;
    std::u16string path = Win(tmp, "Settings.dat");
    FILE* f = _wfopen(path.c_str(), u"wb+");
    ASSERT_NE(f, nullptr);
    const char record[] = "a\nb\r\n";
    fwrite(record, 1, 5, f);
    fclose(f);
    EXPECT_EQ(ReadAll(tmp.path() / "Settings.dat"), std::string(record, 5));

    f = _wfopen(Win(tmp, "settings.DAT").c_str(), u"rb+");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(fread(buf, 1, sizeof buf, f), 5u);
    EXPECT_EQ(std::string(buf, 5), std::string(record, 5));
    fclose(f);

    // A write-protected file cannot be opened for update, whoever runs the program.
    chmod((tmp.path() / "Settings.dat").c_str(), 0444);
    errno = 0;
    EXPECT_EQ(_wfopen(path.c_str(), u"rb+"), nullptr);
    EXPECT_EQ(errno, EACCES);
    f = _wfopen(path.c_str(), u"rb");
    EXPECT_NE(f, nullptr);
    if (f) fclose(f);

    fs::create_directory(tmp.path() / "dir");
    struct Case {
        const char* name;
        const char16_t* mode;
        int err;
    } failures[] = {
        {"missing.dat", u"rb+", ENOENT}, {"none/x.dat", u"wb", ENOENT}, {"dir", u"r", EACCES},
        {"x.dat", u"q", EINVAL},         {"x.dat", u"rbt", EINVAL},     {"x.dat", u"", EINVAL},
    };
    for (const Case& c : failures) {
        errno = 0;
        EXPECT_EQ(_wfopen(Win(tmp, c.name).c_str(), c.mode), nullptr) << c.name;
        EXPECT_EQ(errno, c.err) << c.name;
    }
}

TEST(FileSave, SaveReplacesWholeFileAndKeepsMode) {
    TempDir tmp;
    std::u16string path = Win(tmp, "Anna.usr");
    ASSERT_TRUE(win32::SaveFileAtomically(path.c_str(), "first", 5));
    EXPECT_EQ(ReadAll(tmp.path() / "Anna.usr"), "first");
    chmod((tmp.path() / "Anna.usr").c_str(), 0640);

    ASSERT_TRUE(win32::SaveFileAtomically(Win(tmp, "ANNA.usr").c_str(), "2nd", 3));
    EXPECT_EQ(ReadAll(tmp.path() / "Anna.usr"), "2nd");
    EXPECT_EQ(fs::status(tmp.path() / "Anna.usr").permissions(), fs::perms(0640));
    EXPECT_TRUE(win32::SaveFileAtomically(Win(tmp, "empty.usr").c_str(), nullptr, 0));
    EXPECT_EQ(fs::file_size(tmp.path() / "empty.usr"), 0u);

    EXPECT_FALSE(win32::SaveFileAtomically(Win(tmp, "none/x.usr").c_str(), "x", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    chmod((tmp.path() / "Anna.usr").c_str(), 0440);
    EXPECT_FALSE(win32::SaveFileAtomically(path.c_str(), "lost", 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadAll(tmp.path() / "Anna.usr"), "2nd");
    EXPECT_EQ(ListNames(Win(tmp, "*")), (std::vector<std::string>{".", "..", "Anna.usr", "empty.usr"}));
}

TEST(FileSave, TemporariesThatAStoppedSaveLeftGoAtTheNextSaveOfThatFile) {
    TempDir tmp;
    auto make = [&](const std::string& name, int ageSeconds) {
        const std::string path = tmp.str() + "/" + name;
        std::ofstream(path) << "half";
        struct timeval times[2] = {};
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= ageSeconds;
        times[1] = times[0];
        utimes(path.c_str(), times);
        return path;
    };
    const std::string stale = make(".Anna.usr.aqua-save-0badf00d.tmp", 3600);
    const std::string fresh = make(".Anna.usr.aqua-save-12345678.tmp", 0);  // a save under way
    const std::string other = make(".Bert.usr.aqua-save-0badf00d.tmp", 3600);
    const std::string mine = make("Anna.usr.notes", 3600);
    std::u16string path = Win(tmp, "Anna.usr");
    ASSERT_TRUE(win32::SaveFileAtomically(path.c_str(), "new", 3));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(other)) << "another file's temporary waits for that file's save";
    EXPECT_TRUE(std::filesystem::exists(mine));
    int leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
        leftovers += e.path().filename().string().rfind(".Anna.usr.aqua-save-", 0) == 0;
    EXPECT_EQ(leftovers, 1) << "the save removes its own temporary";
}

TEST(FileSave, FailedWriteLeavesOldFileIntact) {
    TempDir tmp;
    std::u16string path = Win(tmp, "Anna.usr");
    ASSERT_TRUE(win32::SaveFileAtomically(path.c_str(), "previous", 8));

    // A file size limit makes the write of the new copy fail half-way.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string big(100000, 'n');
    bool saved = win32::SaveFileAtomically(path.c_str(), big.data(), big.size());
    DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadAll(tmp.path() / "Anna.usr"), "previous");
    EXPECT_EQ(ListNames(Win(tmp, "*")), (std::vector<std::string>{".", "..", "Anna.usr"}));
}

TEST(Files, OverlongPathsFailCleanly) {
    TempDir tmp;
    std::string longName(256, 'n');
    std::string deep;
    while (deep.size() < 4100) deep += std::string(200, 'd') + "/";
    for (const std::string& rest : {longName, deep + "x"}) {
        std::u16string p = Win(tmp, rest);
        SetLastError(0);
        EXPECT_FALSE(CreateDirectoryW(p.c_str(), nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
        EXPECT_EQ(GetFileAttributesW(p.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
        EXPECT_FALSE(win32::SaveFileAtomically(p.c_str(), "x", 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
        WIN32_FIND_DATAW data;
        EXPECT_EQ(FindFirstFileW((p + u"\\*").c_str(), &data), INVALID_HANDLE_VALUE);
        errno = 0;
        EXPECT_EQ(_wfopen(p.c_str(), u"wb"), nullptr);
        EXPECT_EQ(errno, ENAMETOOLONG);
    }
    // 255 bytes is still a valid name.
    EXPECT_TRUE(CreateDirectoryW(Win(tmp, std::string(255, 'n')).c_str(), nullptr));
}
