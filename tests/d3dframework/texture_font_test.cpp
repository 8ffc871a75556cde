// The texture font on the recording device (texture, glyph rectangles, quads, batches, states) and on
// the OpenGL device headless (text reaches the back buffer).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TextureFont.h"
#include "d3d9/layer.h"
#include "d3dx9/d3dx9.h"
#include "headless_frames.h"

namespace {

using Vertex = CTextureFont::Vertex;

// A device on one scripted adapter; maxTexture 0 keeps the layer's texture size limit.
class FontDevice {
public:
    explicit FontDevice(d3d9::Backend backend, DWORD maxTexture = 0, UINT width = 800, UINT height = 600) {
        d3d9::AdapterProfile adapter;
        adapter.desktop = {width, height, 60, D3DFMT_X8R8G8B8};
        adapter.modes = {adapter.desktop};
        if (maxTexture != 0)
            adapter.devices[0].adjustCaps = [maxTexture](D3DCAPS9& caps) {
                caps.MaxTextureWidth = caps.MaxTextureHeight = maxTexture;
            };
        std::vector<d3d9::AdapterProfile> adapters = {adapter};
        d3d = d3d9::CreateDirect3D(backend, &adapters);
        D3DPRESENT_PARAMETERS pp = FrameParameters(width, height);
        pp.EnableAutoDepthStencil = FALSE;
        if (d3d) hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    }
    ~FontDevice() {
        if (device) device->Release();
        if (d3d) d3d->Release();
    }
    FontDevice(const FontDevice&) = delete;
    FontDevice& operator=(const FontDevice&) = delete;

    d3d9::Recording& Recording() { return *d3d9::GetRecording(device); }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    HRESULT hr = E_FAIL;
};

std::vector<Vertex> VerticesOf(const d3d9::RecordedDraw& draw) {
    std::vector<Vertex> out(draw.vertices[0].size() / sizeof(Vertex));
    if (!out.empty()) std::memcpy(out.data(), draw.vertices[0].data(), out.size() * sizeof(Vertex));
    return out;
}

// The pixel width of a glyph's quad, as the font sizes it.
float QuadWidth(const CTextureFont& font, WCHAR c) {
    const float* t = font.GlyphCoords(c);
    return (t[2] - t[0]) * float(font.TextureWidth()) / font.TextScale();
}

class TextureFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dev.hr, D3D_OK);
        ASSERT_EQ(font.InitDeviceObjects(dev.device), S_OK);
        ASSERT_EQ(font.RestoreDeviceObjects(), S_OK);
        dev.Recording().Clear();
    }
    FontDevice dev{d3d9::Backend::Recording};
    CTextureFont font{u"Arial", 12};
};

TEST(TextureFontSetUp, TextureSizeFollowsTheHeightAndShrinksToTheDeviceLimit) {
    struct Case {
        DWORD points;
        DWORD maxTexture;
        UINT size;
        float scale;
    };
    for (const Case& c :
         {Case{15, 0, 256, 1.0f}, Case{16, 0, 512, 1.0f}, Case{30, 0, 512, 1.0f}, Case{31, 0, 1024, 1.0f},
          Case{61, 4096, 2048, 1.0f}, Case{61, 1024, 1024, 0.5f}, Case{20, 256, 256, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.points << " points, limit " << c.maxTexture);
        FontDevice dev(d3d9::Backend::Recording, c.maxTexture);
        ASSERT_EQ(dev.hr, D3D_OK);
        CTextureFont font(u"Arial", c.points);
        ASSERT_EQ(font.InitDeviceObjects(dev.device), S_OK);
        EXPECT_EQ(font.TextureWidth(), c.size);
        EXPECT_EQ(font.TextureHeight(), c.size);
        EXPECT_FLOAT_EQ(font.TextScale(), c.scale);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(font.Texture()->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.Width, c.size);
        EXPECT_EQ(font.Texture()->GetLevelCount(), 1u);
        // Drawn at the scaled size, "W" keeps its on-screen advance (0.94 em in the test font).
        const float advance = QuadWidth(font, u'W') - 2.0f * float(font.Spacing()) / font.TextScale();
        const float expected = float(c.points) * 96.0f / 72.0f * 0.94f;
        EXPECT_NEAR(advance, expected, expected * 0.15f);
    }
}

TEST_F(TextureFontTest, TheVertexBufferIsDynamicWriteOnlyAndHoldsNineThousandSixHundredBytes) {
    ASSERT_NE(font.VertexBuffer(), nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(font.VertexBuffer()->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Size, 9600u);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
}

TEST_F(TextureFontTest, GlyphRectanglesTileTheTextureRowByRow) {
    const float w = float(font.TextureWidth()), h = float(font.TextureHeight());
    const float spacing = float(font.Spacing());
    const float* first = font.GlyphCoords(u' ');
    EXPECT_FLOAT_EQ(first[0] * w, -spacing);
    EXPECT_FLOAT_EQ(first[1], 0.0f);
    const float rowHeight = (first[3] - first[1]) * h;
    EXPECT_GT(rowHeight, 16.0f);                                    // the cell of a 16-pixel font
    EXPECT_EQ(font.Spacing(), DWORD(std::ceil(rowHeight * 0.3f)));  // 0.3 of the height of "x", rounded up
    int rows = 1;
    for (WCHAR c = 33; c <= 126; ++c) {
        const float* prev = font.GlyphCoords(WCHAR(c - 1));
        const float* t = font.GlyphCoords(c);
        EXPECT_FLOAT_EQ((t[3] - t[1]) * h, rowHeight) << char(c);
        EXPECT_LE(t[2], 1.0f) << char(c);
        EXPECT_GT(t[2], t[0] + 2.0f * spacing / w) << char(c);
        if (t[1] == prev[1]) {
            EXPECT_FLOAT_EQ(t[0], prev[2]) << char(c);  // the next rectangle starts where the last ended
        } else {
            ++rows;
            EXPECT_FLOAT_EQ(t[0] * w, -spacing) << char(c);
            EXPECT_FLOAT_EQ((t[1] - prev[1]) * h, rowHeight + 1.0f) << char(c);
        }
    }
    EXPECT_GE(rows, 2);  // 95 glyphs of a 16-pixel font do not fit one 256-pixel row
}

TEST_F(TextureFontTest, TexelsAreWhiteWithTheGlyphCoverageAsAlpha) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(font.Texture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto texel = [&](int x, int y) {
        return reinterpret_cast<const WORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
    };
    auto coverage = [&](WCHAR c) {
        const float* t = font.GlyphCoords(c);
        int count = 0;
        for (int y = int(t[1] * 256); y < int(t[3] * 256); ++y)
            for (int x = std::max(0, int(t[0] * 256)); x < int(t[2] * 256); ++x) count += texel(x, y) != 0;
        return count;
    };
    int partial = 0;
    for (UINT y = 0; y < 256; ++y)
        for (UINT x = 0; x < 256; ++x) {
            WORD v = texel(int(x), int(y));
            ASSERT_TRUE(v == 0 || (v & 0x0FFF) == 0x0FFF) << x << "," << y;
            partial += (v >> 12) > 0 && (v >> 12) < 15;
        }
    font.Texture()->UnlockRect(0);
    EXPECT_EQ(coverage(u' '), 0);
    EXPECT_GT(coverage(u'W'), coverage(u'.'));
    EXPECT_GT(coverage(u'.'), 0);
    EXPECT_GT(partial, 0);  // antialiased edges
}

TEST_F(TextureFontTest, QuadsAdvanceByTheGlyphWidthAndBlanksDrawNothing) {
    ASSERT_EQ(font.DrawText(10.0f, 20.0f, 0xFF00FF00, u"AB C"), S_OK);
    d3d9::Recording& rec = dev.Recording();
    ASSERT_EQ(rec.draws.size(), 1u);
    const d3d9::RecordedDraw& draw = rec.draws[0];
    EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.primitiveCount, 6u);
    EXPECT_EQ(draw.fvf, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    EXPECT_EQ(draw.strides[0], 28u);
    std::vector<Vertex> v = VerticesOf(draw);
    ASSERT_GE(v.size(), 18u);

    const float spacing2 = 2.0f * float(font.Spacing());
    const float lineHeight = (font.GlyphCoords(u'A')[3] - font.GlyphCoords(u'A')[1]) * 256.0f;
    const float lefts[3] = {10.0f, 10.0f + QuadWidth(font, u'A') - spacing2,
                            10.0f + QuadWidth(font, u'A') + QuadWidth(font, u'B') + QuadWidth(font, u' ') -
                                3.0f * spacing2};
    const WCHAR chars[3] = {u'A', u'B', u'C'};
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        const Vertex* quad = &v[size_t(q) * 6];
        const float* t = font.GlyphCoords(chars[q]);
        EXPECT_FLOAT_EQ(quad[1].x, lefts[q] - 0.5f);  // top left
        EXPECT_FLOAT_EQ(quad[1].y, 20.0f - 0.5f);
        EXPECT_FLOAT_EQ(quad[2].x, lefts[q] + QuadWidth(font, chars[q]) - 0.5f);  // bottom right
        EXPECT_FLOAT_EQ(quad[2].y, 20.0f + lineHeight - 0.5f);
        EXPECT_FLOAT_EQ(quad[1].tu, t[0]);
        EXPECT_FLOAT_EQ(quad[1].tv, t[1]);
        EXPECT_FLOAT_EQ(quad[2].tu, t[2]);
        EXPECT_FLOAT_EQ(quad[2].tv, t[3]);
        for (int i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(quad[i].z, 0.9f);
            EXPECT_FLOAT_EQ(quad[i].rhw, 1.0f);
            EXPECT_EQ(quad[i].colour, 0xFF00FF00u);
        }
        // Both triangles wind clockwise on screen, so counter-clockwise culling keeps them.
        for (int tri = 0; tri < 2; ++tri) {
            const Vertex *a = &quad[tri * 3], *b = &quad[tri * 3 + 1], *c = &quad[tri * 3 + 2];
            EXPECT_GT((b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x), 0.0f);
        }
    }
}

TEST_F(TextureFontTest, NewLinesReturnToTheStartAndOtherCharactersAreSkipped) {
    ASSERT_EQ(font.DrawText(5.0f, 7.0f, 0xFFFFFFFF,
                            u"A\t\u00e9\nB\x7f"
                            u"C"),
              S_OK);
    ASSERT_EQ(dev.Recording().draws.size(), 1u);
    std::vector<Vertex> v = VerticesOf(dev.Recording().draws[0]);
    ASSERT_EQ(dev.Recording().draws[0].primitiveCount, 6u);
    const float lineHeight = (font.GlyphCoords(u'A')[3] - font.GlyphCoords(u'A')[1]) * 256.0f;
    EXPECT_FLOAT_EQ(v[1].x, 4.5f);
    EXPECT_FLOAT_EQ(v[1].y, 6.5f);
    EXPECT_FLOAT_EQ(v[6 + 1].x, 4.5f);  // B on the second line
    EXPECT_FLOAT_EQ(v[6 + 1].y, 6.5f + lineHeight);
    EXPECT_FLOAT_EQ(v[12 + 1].x, 4.5f + QuadWidth(font, u'B') - 2.0f * float(font.Spacing()));
    EXPECT_FLOAT_EQ(v[12 + 1].y, 6.5f + lineHeight);
}

TEST_F(TextureFontTest, LongTextIsDrawnInBatchesOfFiftyCharacters) {
    struct Case {
        size_t characters;
        std::vector<UINT> triangles;
    };
    for (const Case& c : {Case{1, {2}}, Case{50, {100}}, Case{51, {100, 2}}, Case{120, {100, 100, 40}}}) {
        SCOPED_TRACE(c.characters);
        dev.Recording().Clear();
        std::u16string text;
        for (size_t i = 0; i < c.characters; ++i) {
            text += char16_t(u'A' + i % 26);
            if (i % 7 == 3) text += u"  \n";  // blanks and line breaks never count
        }
        ASSERT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, text.c_str()), S_OK);
        std::vector<UINT> triangles;
        for (const d3d9::RecordedDraw& d : dev.Recording().draws) {
            triangles.push_back(d.primitiveCount);
            EXPECT_EQ(d.startVertex, 0u);
        }
        EXPECT_EQ(triangles, c.triangles);
    }
    dev.Recording().Clear();
    ASSERT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"  \n "), S_OK);
    EXPECT_TRUE(dev.Recording().draws.empty());
}

TEST_F(TextureFontTest, DrawsWithTheFontStatesAndGivesTheCallerItsStatesBack) {
    IDirect3DDevice9* d = dev.device;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTexture(0, nullptr);
    const char kShaderText[] = "vs_1_1\ndcl_position v0\nmov oPos, v0\n";
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(D3DXAssembleShader(kShaderText, UINT(sizeof kShaderText - 1), nullptr, nullptr, 0, &code, nullptr),
              D3D_OK);
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(d->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), D3D_OK);
    code->Release();
    d->SetVertexShader(shader);

    for (DWORD flags : {DWORD(0), DWORD(TEXTUREFONT_FILTERED)}) {
        SCOPED_TRACE(flags);
        dev.Recording().Clear();
        ASSERT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"x", flags), S_OK);
        ASSERT_EQ(dev.Recording().draws.size(), 1u);
        const d3d9::RecordedDraw& draw = dev.Recording().draws[0];
        EXPECT_EQ(draw.textures[0], font.Texture());
        EXPECT_EQ(draw.vertexShader, nullptr);
        EXPECT_EQ(draw.renderStates[D3DRS_ZENABLE], DWORD(D3DZB_FALSE));
        EXPECT_EQ(draw.renderStates[D3DRS_ALPHABLENDENABLE], DWORD(TRUE));
        EXPECT_EQ(draw.renderStates[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
        EXPECT_EQ(draw.renderStates[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(draw.renderStates[D3DRS_ALPHATESTENABLE], DWORD(TRUE));
        EXPECT_EQ(draw.renderStates[D3DRS_ALPHAREF], 8u);
        EXPECT_EQ(draw.renderStates[D3DRS_ALPHAFUNC], DWORD(D3DCMP_GREATEREQUAL));
        EXPECT_EQ(draw.renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
        EXPECT_EQ(draw.renderStates[D3DRS_FOGENABLE], DWORD(FALSE));
        EXPECT_EQ(draw.renderStates[D3DRS_CLIPPLANEENABLE], 0u);
        EXPECT_EQ(draw.renderStates[D3DRS_COLORWRITEENABLE], 0xFu);
        EXPECT_EQ(draw.stageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(draw.stageStates[0][D3DTSS_COLORARG1], DWORD(D3DTA_TEXTURE));
        EXPECT_EQ(draw.stageStates[0][D3DTSS_COLORARG2], DWORD(D3DTA_DIFFUSE));
        EXPECT_EQ(draw.stageStates[0][D3DTSS_ALPHAOP], DWORD(D3DTOP_MODULATE));
        EXPECT_EQ(draw.stageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(draw.stageStates[1][D3DTSS_ALPHAOP], DWORD(D3DTOP_DISABLE));
        const DWORD filter = flags ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        EXPECT_EQ(draw.samplerStates[0][D3DSAMP_MINFILTER], filter);
        EXPECT_EQ(draw.samplerStates[0][D3DSAMP_MAGFILTER], filter);
        EXPECT_EQ(draw.samplerStates[0][D3DSAMP_MIPFILTER], DWORD(D3DTEXF_NONE));

        DWORD value = 0;
        d->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
        EXPECT_EQ(value, DWORD(FALSE));
        d->GetRenderState(D3DRS_CULLMODE, &value);
        EXPECT_EQ(value, DWORD(D3DCULL_NONE));
        d->GetRenderState(D3DRS_ZENABLE, &value);
        EXPECT_EQ(value, DWORD(D3DZB_TRUE));
        d->GetRenderState(D3DRS_FOGENABLE, &value);
        EXPECT_EQ(value, DWORD(TRUE));
        d->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
        EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
        d->GetTextureStageState(1, D3DTSS_COLOROP, &value);
        EXPECT_EQ(value, DWORD(D3DTOP_MODULATE));
        IDirect3DBaseTexture9* bound = nullptr;
        d->GetTexture(0, &bound);
        EXPECT_EQ(bound, nullptr);
        if (bound) bound->Release();
        IDirect3DVertexShader9* current = nullptr;
        d->GetVertexShader(&current);
        EXPECT_EQ(current, shader);
        if (current) current->Release();
    }
    d->SetVertexShader(nullptr);
    shader->Release();
}

TEST(TextureFontSetUp, DepthTestFlagAndCentringInTheViewport) {
    FontDevice dev(d3d9::Backend::Recording);
    ASSERT_EQ(dev.hr, D3D_OK);
    CTextureFont font(u"Arial", 12, TEXTUREFONT_ZENABLE | TEXTUREFONT_BOLD);
    ASSERT_EQ(font.InitDeviceObjects(dev.device), S_OK);
    ASSERT_EQ(font.RestoreDeviceObjects(), S_OK);
    dev.Recording().Clear();
    ASSERT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"AB", TEXTUREFONT_CENTERED_X | TEXTUREFONT_CENTERED_Y), S_OK);
    ASSERT_EQ(dev.Recording().draws.size(), 1u);
    const d3d9::RecordedDraw& draw = dev.Recording().draws[0];
    EXPECT_EQ(draw.renderStates[D3DRS_ZENABLE], DWORD(D3DZB_TRUE));
    std::vector<Vertex> v = VerticesOf(draw);
    const float spacing2 = 2.0f * float(font.Spacing());
    const float width = QuadWidth(font, u'A') + QuadWidth(font, u'B') - 2.0f * spacing2;
    const float height = (font.GlyphCoords(u'A')[3] - font.GlyphCoords(u'A')[1]) * 256.0f;
    EXPECT_FLOAT_EQ(v[1].x + 0.5f + width / 2.0f, 400.0f);
    EXPECT_FLOAT_EQ(v[1].y + 0.5f + height / 2.0f, 300.0f);
}

TEST(TextureFontSetUp, WithoutDeviceObjectsNothingIsDrawn) {
    CTextureFont font(u"Arial", 12);
    EXPECT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"text"), E_FAIL);
    FontDevice dev(d3d9::Backend::Recording);
    ASSERT_EQ(dev.hr, D3D_OK);
    ASSERT_EQ(font.InitDeviceObjects(dev.device), S_OK);
    EXPECT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"text"), E_FAIL);  // not restored yet
    ASSERT_EQ(font.RestoreDeviceObjects(), S_OK);
    EXPECT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"text"), S_OK);
    font.InvalidateDeviceObjects();
    EXPECT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"text"), E_FAIL);
    ASSERT_EQ(font.RestoreDeviceObjects(), S_OK);  // after a reset
    EXPECT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"text"), S_OK);
    font.InvalidateDeviceObjects();
    font.DeleteDeviceObjects();
    EXPECT_EQ(font.DrawText(0.0f, 0.0f, 0xFFFFFFFF, u"text"), E_FAIL);
}

TEST(TextureFontRender, TextReachesTheBackBuffer) {
    FontDevice dev(d3d9::Backend::OpenGL, 0, 64, 32);
    if (dev.hr != D3D_OK) GTEST_SKIP() << "no OpenGL device headless";
    CTextureFont font(u"Arial", 14, TEXTUREFONT_BOLD);
    ASSERT_EQ(font.InitDeviceObjects(dev.device), S_OK);
    ASSERT_EQ(font.RestoreDeviceObjects(), S_OK);
    ASSERT_EQ(dev.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev.device->BeginScene(), D3D_OK);
    ASSERT_EQ(font.DrawText(4.0f, 4.0f, 0xFFFFFF00, u"WW"), S_OK);
    ASSERT_EQ(dev.device->EndScene(), D3D_OK);

    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(dev.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const float right = 4.0f + QuadWidth(font, u'W') * 2.0f;
    const float bottom = 4.0f + (font.GlyphCoords(u'W')[3] - font.GlyphCoords(u'W')[1]) * 256.0f;
    int yellow = 0, outside = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                           y * locked.Pitch)[x];
            const bool inText = x >= 3 && x < right + 1 && y >= 3 && y < bottom + 1;
            if ((p & 0xFFFFFF) == 0xFFFF00) yellow += inText;
            if ((p & 0xFFFFFF) != 0 && !inText) ++outside;
            // Blending keeps red and green equal and blue at 0.
            EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF) << x << "," << y;
            EXPECT_EQ(p & 0xFF, 0u) << x << "," << y;
        }
    surface->UnlockRect();
    surface->Release();
    EXPECT_GT(yellow, 10);
    EXPECT_EQ(outside, 0);
}

}  // namespace
