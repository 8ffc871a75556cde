// The program's font aliases ("fonts.conf" in the program folder): each face that the dialog script,
// the toolkit and the screens name stands for a family of the installed font packages, with the weight
// its name says; and the drawing layer reads the file from beside the running program. This program
// runs with a copy of the file beside it and with the fonts of the installed packages alone.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string>

#include "font_engine.h"
#include "gdi/text.h"

namespace {

struct Face {
    const char* face;
    int weight;          // as the caller asks (0: normal)
    const char* family;  // what it must stand for
    bool bold;
};

// The dialog script's and the toolkit's face, and the reference book's headings.
const Face kFaces[] = {
    {"MS Shell Dlg", 0, "Liberation Sans", false},     {"MS Shell Dlg", 700, "Liberation Sans", true},
    {"MS Gothic Bold", 700, "Noto Sans CJK JP", true}, {"MS Gothic Bold", 0, "Noto Sans CJK JP", true},
    {"MS Gothic", 0, "Noto Sans CJK JP", false},
};

std::string MatchedFamily(FcConfig* config, const Face& f, int* weight) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.face));
    if (f.weight) FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(f.weight));
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(config, p, &result);
    FcPatternDestroy(p);
    std::string family;
    FcChar8* value = nullptr;
    if (m && FcPatternGetString(m, FC_FAMILY, 0, &value) == FcResultMatch)
        family = reinterpret_cast<const char*>(value);
    if (m) FcPatternGetInteger(m, FC_WEIGHT, 0, weight);
    if (m) FcPatternDestroy(m);
    return family;
}

TEST(FontAliases, EachFaceOfTheContentResolvesToAnInstalledFamily) {
    const std::filesystem::path file = std::filesystem::path(AQUA_PROGRAM_DIR) / "fonts.conf";
    ASSERT_TRUE(std::filesystem::exists(file));
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    ASSERT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue));
    for (const Face& f : kFaces) {
        int weight = 0;
        EXPECT_EQ(MatchedFamily(config, f, &weight), f.family) << f.face << " " << f.weight;
        if (f.bold)
            EXPECT_GE(weight, FC_WEIGHT_BOLD) << f.face;
        else
            EXPECT_LT(weight, FC_WEIGHT_DEMIBOLD) << f.face;
    }
    FcConfigDestroy(config);
}

TEST(FontAliases, TheDrawingLayerReadsTheFileBesideTheProgram) {
    ASSERT_FALSE(gdi::ProgramFontAliasFile().empty()) << "the test's copy of fonts.conf is missing";
    for (const Face& f : kFaces) {
        LOGFONTW log{};
        log.lfHeight = -16;
        log.lfWeight = f.weight;
        log.lfCharSet = DEFAULT_CHARSET;
        std::u16string face(f.face, f.face + std::char_traits<char>::length(f.face));
        face.copy(log.lfFaceName, LF_FACESIZE - 1);
        const auto font = gdi::Realize(log);
        ASSERT_NE(font, nullptr) << f.face;
        EXPECT_EQ(font->family, std::u16string(f.family, f.family + std::char_traits<char>::length(f.family)))
            << f.face;
    }
}

}  // namespace
