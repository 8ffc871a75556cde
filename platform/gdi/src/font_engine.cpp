#include "font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "win32/utf.h"

namespace gdi {
namespace {

constexpr int kMaxPixels = 2048;     // largest em height rendered
constexpr int kDefaultCell = 16;     // cell height of a font asked for with height 0
constexpr size_t kCacheLimit = 256;  // realized fonts kept before unused ones are dropped

std::recursive_mutex& EngineMutex() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

struct FaceFile {
    std::string path;
    int index = 0;
    bool embolden = false;
    bool oblique = false;
    std::string family;
};

class Engine {
public:
    Engine() {
        if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
        // The system's configuration, then the program's own face aliases when a "fonts.conf" lies
        // beside it, and only then the font list.
        m_config = FcInitLoadConfig();
        const std::string aliases = ProgramFontAliasFile();
        if (m_config && !aliases.empty())
            FcConfigParseAndLoad(m_config, reinterpret_cast<const FcChar8*>(aliases.c_str()), FcFalse);
        if (m_config && !FcConfigBuildFonts(m_config)) {
            FcConfigDestroy(m_config);
            m_config = nullptr;
        }
    }

    bool Ready() const { return m_library && m_config; }

    FT_Face Face(const FaceFile& file) {
        auto key = std::make_pair(file.path, file.index);
        auto it = m_faces.find(key);
        if (it != m_faces.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, file.path.c_str(), file.index, &face) != 0) face = nullptr;
        if (face && (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        m_faces[key] = face;
        return face;
    }

    std::optional<FaceFile> Match(const std::vector<std::string>& families, int weight, bool italic,
                                  FcCharSet* need = nullptr) {
        FcPattern* p = FcPatternCreate();
        if (!p) return std::nullopt;
        for (const std::string& f : families)
            FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
        FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(p, FC_SCALABLE, FcTrue);
        if (need) FcPatternAddCharSet(p, FC_CHARSET, need);
        FcConfigSubstitute(m_config, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult result;
        FcPattern* m = FcFontMatch(m_config, p, &result);
        FcPatternDestroy(p);
        if (!m) return std::nullopt;
        std::optional<FaceFile> out;
        FcChar8* file = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
            FaceFile f;
            f.path = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(m, FC_INDEX, 0, &f.index);
            int matchedWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(m, FC_WEIGHT, 0, &matchedWeight);
            FcPatternGetInteger(m, FC_SLANT, 0, &slant);
            FcChar8* family = nullptr;
            if (FcPatternGetString(m, FC_FAMILY, 0, &family) == FcResultMatch && family)
                f.family = reinterpret_cast<const char*>(family);
            f.embolden = weight >= FW_SEMIBOLD && matchedWeight < FC_WEIGHT_DEMIBOLD;
            f.oblique = italic && slant == FC_SLANT_ROMAN;
            bool covers = true;
            if (need) {
                FcCharSet* have = nullptr;
                covers = FcPatternGetCharSet(m, FC_CHARSET, 0, &have) == FcResultMatch && FcCharSetIsSubset(need, have);
            }
            if (covers) out = f;
        }
        FcPatternDestroy(m);
        return out;
    }

    // The file a character the chosen font lacks comes from: the CJK font first, then any font that has it.
    std::optional<FaceFile> Fallback(char32_t c, int weight, bool italic) {
        const uint64_t key = (static_cast<uint64_t>(c) << 2) | (weight >= FW_SEMIBOLD ? 2 : 0) | (italic ? 1 : 0);
        auto it = m_fallbacks.find(key);
        if (it != m_fallbacks.end()) return it->second;
        std::optional<FaceFile> found;
        if (auto cjk = Match({CjkFamily()}, weight, italic)) {
            FT_Face face = Face(*cjk);
            if (face && FT_Get_Char_Index(face, c) != 0) found = cjk;
        }
        if (!found) {
            FcCharSet* need = FcCharSetCreate();
            if (need && FcCharSetAddChar(need, c)) {
                found = Match({}, weight, italic, need);
                if (found) {
                    FT_Face face = Face(*found);
                    if (!face || FT_Get_Char_Index(face, c) == 0) found.reset();
                }
            }
            if (need) FcCharSetDestroy(need);
        }
        m_fallbacks[key] = found;
        return found;
    }

    std::map<std::string, std::shared_ptr<RealizedFont>>& Realized() { return m_realized; }
    std::map<std::string, std::optional<FaceFile>>& Matches() { return m_matches; }

private:
    FT_Library m_library = nullptr;
    FcConfig* m_config = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> m_faces;
    std::map<std::string, std::optional<FaceFile>> m_matches;
    std::unordered_map<uint64_t, std::optional<FaceFile>> m_fallbacks;
    std::map<std::string, std::shared_ptr<RealizedFont>> m_realized;
};

// Never destroyed: fonts may be released by other static destructors at exit.
Engine& TheEngine() {
    static Engine* engine = new Engine;
    return *engine;
}

int Scale(int64_t units, int pixels, int unitsPerEm) {
    return static_cast<int>(std::lround(static_cast<double>(units) * pixels / unitsPerEm));
}

// The average character width in font units as the first TrueType fonts defined it: the advances of the
// lower-case letters and the blank weighted by their frequency in English text. Fonts built later state a
// plain average over all their glyphs instead, which runs much wider than the value Windows reports for
// the faces these fonts stand in for. 0 when the font lacks any of the letters.
int64_t WeightedAverageWidth(FT_Face face) {
    static const int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                     56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    int64_t sum = 0;
    for (int i = 0; i < 27; ++i) {
        const FT_ULong c = i < 26 ? static_cast<FT_ULong>('a' + i) : ' ';
        const FT_UInt index = FT_Get_Char_Index(face, c);
        FT_Fixed advance = 0;
        if (index == 0 || FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
        sum += advance * kWeights[i];
    }
    return (sum + 500) / 1000;
}

int ScaleUp(int64_t units, int pixels, int unitsPerEm) {
    return static_cast<int>((units * pixels + unitsPerEm - 1) / unitsPerEm);
}

class FontImpl final : public RealizedFont {
public:
    struct Instance {
        FaceFile file;
        FT_Face face = nullptr;
        FT_Size size = nullptr;
    };

    ~FontImpl() override {
        std::lock_guard<std::recursive_mutex> lock(EngineMutex());
        for (Instance& i : m_instances)
            if (i.size) FT_Done_Size(i.size);
    }

    bool Init(const LOGFONTW& log, const FaceFile& file) {
        Engine& engine = TheEngine();
        FT_Face face = engine.Face(file);
        if (!face) return false;
        const int upem = face->units_per_EM;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version == 0xFFFF) os2 = nullptr;
        const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        int64_t winAscent = os2 ? os2->usWinAscent : face->ascender;
        int64_t winDescent = os2 ? os2->usWinDescent : -face->descender;
        if (winAscent + winDescent <= 0) {
            winAscent = face->ascender > 0 ? face->ascender : upem * 4 / 5;
            winDescent = face->descender < 0 ? -face->descender : upem / 5;
        }

        // Negative heights give the em, positive ones the cell (ascent + descent).
        int height = log.lfHeight == 0 ? kDefaultCell : log.lfHeight;
        int ascent, descent;
        if (height < 0) {
            m_ppemY = std::clamp(-height, 1, kMaxPixels);
            ascent = ScaleUp(winAscent, m_ppemY, upem);
            descent = ScaleUp(winDescent, m_ppemY, upem);
        } else {
            height = std::min(height, kMaxPixels * 2);
            m_ppemY = std::clamp(static_cast<int>(
                                     std::lround(static_cast<double>(height) * upem / (winAscent + winDescent))),
                                 1, kMaxPixels);
            ascent = static_cast<int>(std::lround(static_cast<double>(height) * winAscent / (winAscent + winDescent)));
            descent = height - ascent;
        }
        int64_t avgUnits = WeightedAverageWidth(face);
        if (avgUnits <= 0) avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
        const int avgAtEm = std::max(1, Scale(avgUnits, m_ppemY, upem));
        m_ppemX = m_ppemY;
        if (log.lfWidth > 0)
            m_ppemX = std::clamp(static_cast<int>(std::lround(static_cast<double>(m_ppemY) * log.lfWidth / avgAtEm)), 1,
                                 kMaxPixels);
        m_mono = log.lfQuality == NONANTIALIASED_QUALITY;
        m_weight = log.lfWeight == 0 ? FW_NORMAL : log.lfWeight;
        m_italic = log.lfItalic != 0;
        if (!AddInstance(file)) return false;

        TEXTMETRICW& tm = m_metrics;
        tm.tmAscent = ascent;
        tm.tmDescent = descent;
        tm.tmHeight = ascent + descent;
        tm.tmInternalLeading = std::max(0, tm.tmHeight - m_ppemY);
        int64_t external = 0;
        if (hhea)
            external = std::max<int64_t>(0, (hhea->Ascender - hhea->Descender + hhea->Line_Gap) -
                                                (winAscent + winDescent));
        tm.tmExternalLeading = Scale(external, m_ppemY, upem);
        tm.tmAveCharWidth = std::max(1, Scale(avgUnits, m_ppemX, upem));
        tm.tmMaxCharWidth = std::max<LONG>(tm.tmAveCharWidth,
                                           Scale(hhea ? hhea->advance_Width_Max : face->max_advance_width, m_ppemX,
                                                 upem));
        tm.tmWeight = m_weight;
        tm.tmOverhang = 0;
        tm.tmDigitizedAspectX = 96;
        tm.tmDigitizedAspectY = 96;
        tm.tmFirstChar = os2 ? os2->usFirstCharIndex : 0x20;
        tm.tmLastChar = os2 ? os2->usLastCharIndex : 0xFFFC;
        tm.tmDefaultChar = 0x1F;
        tm.tmBreakChar = 0x20;
        tm.tmItalic = m_italic ? 0xFF : 0;
        tm.tmUnderlined = log.lfUnderline ? 0xFF : 0;
        tm.tmStruckOut = log.lfStrikeOut ? 0xFF : 0;
        tm.tmPitchAndFamily = static_cast<BYTE>((FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                                TMPF_TRUETYPE | (log.lfPitchAndFamily & 0xF0));
        const bool cjk = file.family.find("CJK") != std::string::npos;
        tm.tmCharSet = log.lfCharSet != DEFAULT_CHARSET ? log.lfCharSet : (cjk ? SHIFTJIS_CHARSET : ANSI_CHARSET);

        underline = log.lfUnderline != 0;
        strikeOut = log.lfStrikeOut != 0;
        underlineThickness = std::max(1, Scale(face->underline_thickness, m_ppemY, upem));
        underlineOffset = std::clamp(Scale(-face->underline_position, m_ppemY, upem) - underlineThickness / 2, 0,
                                     std::max(0, descent - underlineThickness));
        const int64_t strikePos = os2 ? os2->yStrikeoutPosition : winAscent / 3;
        strikeThickness = std::max(1, Scale(os2 ? os2->yStrikeoutSize : face->underline_thickness, m_ppemY, upem));
        strikeOffset = -Scale(strikePos, m_ppemY, upem);
        family = win32::Utf8ToUtf16(file.family);
        return true;
    }

    const TEXTMETRICW& Metrics() const override { return m_metrics; }

    const GlyphImage& Glyph(char32_t c) override {
        std::lock_guard<std::recursive_mutex> lock(EngineMutex());
        auto it = m_glyphs.find(c);
        if (it != m_glyphs.end()) return it->second;
        GlyphImage g;
        FT_UInt index = FT_Get_Char_Index(m_instances[0].face, c);
        size_t which = 0;
        if (index == 0) {
            if (auto f = TheEngine().Fallback(c, m_weight, m_italic)) {
                const size_t i = InstanceFor(*f);
                if (i != SIZE_MAX) {
                    const FT_UInt other = FT_Get_Char_Index(m_instances[i].face, c);
                    if (other != 0) {
                        which = i;
                        index = other;
                    }
                }
            }
        }
        Render(m_instances[which], index, &g);
        return m_glyphs.emplace(c, std::move(g)).first->second;
    }

private:
    bool AddInstance(const FaceFile& file) {
        Instance inst;
        inst.file = file;
        inst.face = TheEngine().Face(file);
        if (!inst.face || FT_New_Size(inst.face, &inst.size) != 0) return false;
        if (FT_Activate_Size(inst.size) != 0 || FT_Set_Pixel_Sizes(inst.face, m_ppemX, m_ppemY) != 0) {
            FT_Done_Size(inst.size);
            return false;
        }
        m_instances.push_back(inst);
        return true;
    }

    size_t InstanceFor(const FaceFile& file) {
        for (size_t i = 0; i < m_instances.size(); ++i)
            if (m_instances[i].file.path == file.path && m_instances[i].file.index == file.index) return i;
        return AddInstance(file) ? m_instances.size() - 1 : SIZE_MAX;
    }

    void Render(Instance& inst, FT_UInt index, GlyphImage* g) {
        FT_Face face = inst.face;
        if (FT_Activate_Size(inst.size) != 0) return;
        const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP |
                               (m_mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Glyph(face, index, flags) != 0) return;
        FT_GlyphSlot slot = face->glyph;
        if (inst.file.oblique) FT_GlyphSlot_Oblique(slot);
        if (inst.file.embolden) FT_GlyphSlot_Embolden(slot);
        g->advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, m_mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return;
        const FT_Bitmap& bm = slot->bitmap;
        g->left = slot->bitmap_left;
        g->top = slot->bitmap_top;
        g->width = static_cast<int>(bm.width);
        g->height = static_cast<int>(bm.rows);
        g->coverage.assign(static_cast<size_t>(g->width) * g->height, 0);
        const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
        for (int r = 0; r < g->height; ++r) {
            const uint8_t* row = bm.buffer + static_cast<size_t>(bm.pitch >= 0 ? r : g->height - 1 - r) * pitch;
            uint8_t* out = g->coverage.data() + static_cast<size_t>(r) * g->width;
            for (int x = 0; x < g->width; ++x) {
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    out[x] = bm.num_grays == 256 ? row[x]
                                                 : static_cast<uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
                }
            }
        }
    }

    TEXTMETRICW m_metrics{};
    std::vector<Instance> m_instances;
    std::unordered_map<char32_t, GlyphImage> m_glyphs;
    int m_ppemX = 1, m_ppemY = 1;
    int m_weight = FW_NORMAL;
    bool m_italic = false;
    bool m_mono = false;
};

// The face name as cache keys hold it: ASCII letters in lower case.
std::string FaceKey(const LOGFONTW& log) {
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && log.lfFaceName[i]; ++i) {
        char16_t c = log.lfFaceName[i];
        face += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
    return win32::Utf16ToUtf8(face);
}

std::string Key(const LOGFONTW& log) {
    const bool mono = log.lfQuality == NONANTIALIASED_QUALITY;
    return std::to_string(log.lfHeight) + "|" + std::to_string(log.lfWidth) + "|" + std::to_string(log.lfWeight) + "|" +
           std::to_string(log.lfItalic != 0) + std::to_string(log.lfUnderline != 0) +
           std::to_string(log.lfStrikeOut != 0) + std::to_string(mono) + "|" + std::to_string(log.lfCharSet) + "|" +
           std::to_string(log.lfPitchAndFamily) + "|" + FaceKey(log);
}

}  // namespace

std::shared_ptr<RealizedFont> Realize(const LOGFONTW& log) {
    std::lock_guard<std::recursive_mutex> lock(EngineMutex());
    Engine& engine = TheEngine();
    if (!engine.Ready()) return nullptr;
    const std::string key = Key(log);
    auto& cache = engine.Realized();
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    size_t faceLength = 0;
    while (faceLength < LF_FACESIZE && log.lfFaceName[faceLength]) ++faceLength;
    const std::u16string_view face(log.lfFaceName, faceLength);
    const int weight = log.lfWeight == 0 ? FW_NORMAL : static_cast<int>(log.lfWeight);
    const bool italic = log.lfItalic != 0;
    const std::string matchKey = std::to_string(weight >= FW_SEMIBOLD) + std::to_string(italic) + "|" +
                                 std::to_string(log.lfCharSet) + "|" + FaceKey(log);
    auto& matches = engine.Matches();
    auto m = matches.find(matchKey);
    if (m == matches.end())
        m = matches.emplace(matchKey, engine.Match(FamiliesForFace(face, log.lfCharSet), weight, italic)).first;
    if (!m->second) return nullptr;

    auto font = std::make_shared<FontImpl>();
    if (!font->Init(log, *m->second)) return nullptr;
    if (cache.size() >= kCacheLimit) {
        for (auto it = cache.begin(); it != cache.end();)
            it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
    }
    cache.emplace(key, font);
    return font;
}

}  // namespace gdi
