// Peak heap of each file reader that sizes something from a count or size in its file: a small file that
// claims a huge count or size costs no more than a few megabytes over an ordinary file of that reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "CatalogueHeader.h"
#include "DIBDialog.h"
#include "DIBSkin.h"
#include "DIBText.h"
#include "FishModelTexts.h"
#include "PeakHeap.h"
#include "TempDir.h"
#include "UserFile.h"
#include "pe_reader.h"
#include "registry_text.h"
#include "wave_data.h"
#include "win32/cursor.h"
#include "win32/utf.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// What a hostile file may cost over an ordinary one.
constexpr int64_t kSlack = 16 << 20;
// Requests past this fail, so that an over-allocating reader shows as a high peak, not a dead machine.
constexpr int64_t kCeiling = int64_t(512) << 20;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put16(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

Bytes Utf16File(const std::u16string& text) {
    Bytes b{0xFF, 0xFE};
    for (char16_t c : text) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
    }
    return b;
}

// A RIFF WAVE of 16-bit mono samples whose data chunk claims dataClaim bytes and holds present.
Bytes Wave(uint32_t riffClaim, uint32_t dataClaim, size_t present) {
    Bytes b(44 + present, 0x11);
    std::memcpy(b.data(), "RIFF", 4);
    Put32(b, 4, riffClaim);
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    Put32(b, 16, 16);
    Put16(b, 20, 1);
    Put16(b, 22, 1);
    Put32(b, 24, 22050);
    Put32(b, 28, 44100);
    Put16(b, 32, 2);
    Put16(b, 34, 16);
    std::memcpy(b.data() + 36, "data", 4);
    Put32(b, 40, dataClaim);
    return b;
}

// An icon image: a BITMAPINFOHEADER claiming width x height (the doubled height of icons), 32 bits,
// colorsUsed palette entries, followed by `present` bytes.
Bytes Icon(uint32_t width, uint32_t height2, uint16_t bits, uint32_t colorsUsed, size_t present) {
    Bytes b(40 + present, 0);
    Put32(b, 0, 40);
    Put32(b, 4, width);
    Put32(b, 8, height2);
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    Put32(b, 32, colorsUsed);
    return b;
}

// A PE32 image with one section at file offset 0x200, virtual address 0x1000, holding `section`, which
// is the resource directory.
Bytes PeImage(const Bytes& section) {
    Bytes b(0x200, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    std::memcpy(b.data() + 0x40, "PE\0\0", 4);
    const size_t file = 0x44;
    Put16(b, file, 0x14C);
    Put16(b, file + 2, 1);     // one section
    Put16(b, file + 16, 224);  // optional header: 96 bytes and 16 directories
    const size_t optional = file + 20;
    Put16(b, optional, 0x10B);
    Put32(b, optional + 92, 16);
    Put32(b, optional + 96 + 8 * 2, 0x1000);  // the resource directory
    Put32(b, optional + 96 + 8 * 2 + 4, uint32_t(section.size()));
    const size_t header = optional + 224;
    Put32(b, header + 8, uint32_t(section.size()));
    Put32(b, header + 12, 0x1000);
    Put32(b, header + 16, uint32_t(section.size()));
    Put32(b, header + 20, 0x200);
    b.insert(b.end(), section.begin(), section.end());
    return b;
}

// A resource tree of one named type holding one named resource in `languages` languages, every leaf
// pointing at one shared data entry. Type and name share one string of nameChars characters.
Bytes ResourceTree(size_t nameChars, size_t languages) {
    Bytes t;
    const size_t root = 0, names = 24, langs = 48, data = langs + 16 + 8 * languages, text = data + 16;
    Put16(t, root + 12, 1);  // one named type
    Put32(t, root + 16, 0x80000000u | uint32_t(text));
    Put32(t, root + 20, 0x80000000u | uint32_t(names));
    Put16(t, names + 12, 1);  // one named resource
    Put32(t, names + 16, 0x80000000u | uint32_t(text));
    Put32(t, names + 20, 0x80000000u | uint32_t(langs));
    Put16(t, langs + 14, uint32_t(languages));  // numbered: the languages
    for (size_t i = 0; i < languages; ++i) {
        Put32(t, langs + 16 + 8 * i, uint32_t(i));
        Put32(t, langs + 16 + 8 * i + 4, uint32_t(data));
    }
    Put32(t, data, 0x1000);  // the data is the tree's first bytes
    Put32(t, data + 4, 4);
    Put16(t, text, uint32_t(nameChars));
    for (size_t i = 0; i < nameChars; ++i) Put16(t, text + 2 + 2 * i, u'A' + i % 26);
    return t;
}

struct Row {
    const char* reader;
    Bytes normal;
    Bytes hostile;
    std::function<void(const Bytes&)> read;
};

class ReaderMemory : public ::testing::Test {
protected:
    // The file as a path for the readers that open files.
    std::u16string Written(const char* name, const Bytes& bytes) {
        const fs::path path = dir.path() / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return win32::Utf8ToUtf16(path.string());
    }
    static int64_t Peak(const Row& row, const Bytes& bytes) {
        peakheap::Begin(kCeiling);
        try {
            row.read(bytes);
        } catch (const std::bad_alloc&) {
            // The ceiling said no; the peak holds what was asked for.
        }
        return peakheap::End();
    }

    TempDir dir;
};

TEST_F(ReaderMemory, AHostileFileCostsAFewMegabytesAtMost) {
    const fs::path program = AQUA_PROGRAM_DIR;
    std::vector<Row> rows;

    rows.push_back({"wave", Wave(36 + 64000, 64000, 64000), Wave(0xFFFFFFFFu, 0x7FFFFFF0u, 64), [](const Bytes& b) {
                        dmusic::WaveData wave;
                        dmusic::ParseWave(std::span<const uint8_t>(b.data(), b.size()), wave);
                    }});

    rows.push_back({"cursor and icon", Icon(32, 64, 32, 0, 32 * 32 * 4 + 32 * 4), Icon(256, 512, 8, 0xFFFFFFFFu, 64),
                    [](const Bytes& b) {
                        win32::CursorImage image;
                        win32::DecodeCursorResource(b.data(), b.size(), false, image);
                        win32::DecodeCursorResource(b.data(), b.size(), true, image);
                    }});

    // Every leaf of a resource tree carries its type and name; a tree that shares one long name among
    // many leaves must not copy it for each.
    rows.push_back({"language library resources", ReadFile(program / "Lexis.dll"), PeImage(ResourceTree(65535, 512)),
                    [](const Bytes& b) {
                        std::vector<win32::rsrc::ResourceEntry> entries;
                        win32::rsrc::ReadPeImage(b.data(), b.size(), entries);
                    }});

    {
        std::string normal = "\xEF\xBB\xBF[HKEY_CURRENT_USER\\Software\\Coralline]\n\"Width\"=dword:00000320\n";
        // Keys as deep as the format allows, many times over, and a value claiming a long binary run.
        std::string hostile = "\xEF\xBB\xBF";
        for (int k = 0; k < 64; ++k) {
            hostile += "[HKEY_CURRENT_USER\\" + std::to_string(k);
            for (int d = 0; d < 500; ++d) hostile += "\\a";
            hostile += "]\n";
        }
        hostile += "\"v\"=hex(ffffffff):00,\\\n";
        rows.push_back(
            {"registry text", Bytes(normal.begin(), normal.end()), Bytes(hostile.begin(), hostile.end()),
             [](const Bytes& b) {
                 win32::reg::Key root;
                 win32::reg::ParseRegText(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()),
                                          u"HKEY_CURRENT_USER", root);
             }});
    }

    {
        // A dialog whose numbers ask for a surface of nearly 16384 x 16384 pixels.
        auto script = [](int width, int height) {
            return Utf16File(u"D DIALOGEX 0, 0, " + win32::Utf8ToUtf16(std::to_string(width)) + u", " +
                             win32::Utf8ToUtf16(std::to_string(height)) +
                             u"\r\nSTYLE WS_POPUP\r\nFONT 8, \"MS Shell Dlg\", 400, 0, 0x1\r\nBEGIN\r\n"
                             u"    CONTROL \"\",IDC_A,\"AifText\",WS_TABSTOP,0,0,20,10\r\nEND\r\n");
        };
        rows.push_back({"dialog script", script(343, 320), script(9000, 10000), [this](const Bytes& b) {
                            const std::u16string path = Written("script.rc", b);
                            CDIBSkin skin;
                            CDIBDialog dialog;
                            dialog.Init(path.c_str(), "D", &skin, false);
                        }});
    }

    {
        std::u16string hostile = u"<HTML>";
        for (int i = 0; i < 200; ++i)
            hostile += u"<IMG SRC=\"a.png\" WIDTH=2147483647 HEIGHT=2147483647></IMG><A HREF=\"#x\">w</A><BR>";
        rows.push_back({"help page", ReadFile(program / "Help" / "HelpScreenSaverU.htm"), Utf16File(hostile),
                        [this](const Bytes& b) {
                            const std::u16string path = Written("page.htm", b);
                            WCHAR* text = CDIBText::LoadPageFile(path.c_str());
                            if (!text) return;
                            CDIBText view(nullptr);
                            view.SetText(text);
                            delete[] text;
                        }});
    }

    {
        const Bytes normal = ReadFile(program / "start.usr");
        // The user's head, then a tank count of 2^31 - 1 in a file of a few hundred bytes.
        Bytes hostile(normal.begin(), normal.begin() + kUserFileRecordSize);
        for (int i = 0; i < 64; ++i) {
            hostile.resize(hostile.size() + 4);
            Put32(hostile, hostile.size() - 4, 0x7FFFFFFF);
        }
        rows.push_back({"user file", normal, hostile, [](const Bytes& b) {
                            UserRecord user;
                            ReadUserFileBytes(b.data(), b.size(), user);
                        }});
    }

    {
        // A fish header cut short behind a kind and an id, its sizes all ones.
        Bytes hostile(64, 0xFF);
        Put32(hostile, 0, 0);
        const Bytes normal = ReadFile(program / "brine fish" / "angel.fshx");
        auto withFile = [](const Bytes& b, const std::function<void(FILE*)>& use) {
            Bytes copy = b.empty() ? Bytes{0} : b;
            FILE* file = fmemopen(copy.data(), copy.size(), "rb");
            if (!file) return;
            use(file);
            fclose(file);
        };
        rows.push_back({"catalogue headers", normal, hostile, [withFile](const Bytes& b) {
                            withFile(b, [](FILE* f) {
                                CatalogueEntry entry;
                                catalogue::ReadModelHeader(f, 0, entry);
                                rewind(f);
                                catalogue::ReadImageSetHead(f, entry);
                            });
                        }});
        rows.push_back({"fish model texts", normal, hostile, [withFile](const Bytes& b) {
                            withFile(b, [](FILE* f) {
                                FishModelTexts texts;
                                ReadFishModelTexts(f, &texts);
                            });
                        }});
    }

    for (const Row& row : rows) {
        SCOPED_TRACE(row.reader);
        ASSERT_FALSE(row.normal.empty());
        Peak(row, row.normal);  // first uses of fonts and the like are not the reader's
        const int64_t normal = Peak(row, row.normal);
        const int64_t hostile = Peak(row, row.hostile);
        EXPECT_LE(hostile, normal + kSlack) << "ordinary file " << normal << " bytes, hostile file " << hostile
                                            << " bytes (from " << row.hostile.size() << " bytes of file)";
    }
}

}  // namespace
