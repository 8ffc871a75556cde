// The render stages of a frame: their order and trace, the culling of whole stages and of entries,
// the mirrors' clip planes, the reflected backdrop, the translucent surface mirror and the
// placement footprints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "FrameFixture.h"
#include "d3dx9/math_functions.h"

using namespace tanktest;

namespace {

const std::string kFrameStart = "Start Of Frame Render //////////////////////////////////";
const std::string kFrameEnd = "End Of Frame Render ////////////////////////////////////";
const std::string kOpaque = "START OF NON-ALPHA LOOP ////";
const std::string kTranslucent = "START OF ALPHA LOOP ////////";
const std::string kCulled = "Render Stage Culled Completely";

class FrameStages : public FrameFixture {
protected:
    void PlaceEquipment() {
        Load("equipment/light_60.b3dx", MODEL_MAIN_LIGHT);
        Load("equipment/autofeeder.b3dx", MODEL_AUTOFEEDER);
        r.m_Scene.m_MainLight.position = D3DXVECTOR3(30, 33, 15);
        r.m_Scene.m_Autofeeder.position = D3DXVECTOR3(50, 33, 20);
    }
    // Index of the first recorded draw after the call line that starts with prefix (searching from `from`).
    size_t DrawsBefore(const std::string& prefix, size_t* callIndex = nullptr, size_t from = 0) const {
        const auto& calls = dev.recording->calls;
        size_t draws = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (i >= from && calls[i].rfind(prefix, 0) == 0) {
                if (callIndex) *callIndex = i;
                return draws;
            }
            if (calls[i].rfind("DrawPrimitive", 0) == 0) ++draws;
        }
        if (callIndex) *callIndex = calls.size();
        return draws;
    }
};

TEST_F(FrameStages, ATracedFrameListsTheStagesInOrderAndOnlyOnce) {
    AddFish(1, {20, 15, 10});
    AddBasic("basic/castle.b3dx", {30, 0, 20});
    r.m_bLightOn = 1;
    TempDir dir;
    std::vector<std::string> lines;
    {
        JournalCapture journal(dir);
        r.m_bTrace = 1;
        ASSERT_TRUE(Render());
        EXPECT_EQ(r.m_bTrace, 0);
        ASSERT_TRUE(Render());  // not traced
        lines = TextLines(journal.Text());
        EXPECT_NE(journal.Text().find("[T]: Start Of Frame Render"), std::string::npos);
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), kFrameStart);
    EXPECT_EQ(lines.back(), kFrameEnd);
    EXPECT_EQ(Count(lines, kFrameStart), 1u);
    EXPECT_EQ(Count(lines, kFrameEnd), 1u);
    size_t last = 0;
    for (int s = 0; s < 8; ++s) {
        const auto at = std::find(lines.begin(), lines.end(), "Start Of Render Stage: " + std::to_string(s));
        ASSERT_NE(at, lines.end()) << s;
        EXPECT_GT(size_t(at - lines.begin()), last);
        last = size_t(at - lines.begin());
        const std::vector<std::string> stage = StageLines(lines, s);
        ASSERT_GE(stage.size(), 3u) << s;
        EXPECT_EQ(stage[0], s == 4 || s == 7 ? "Clip Planes Cleared" : "Clipping Planes Set") << s;
        const auto opaque = std::find(stage.begin(), stage.end(), kOpaque);
        const auto translucent = std::find(stage.begin(), stage.end(), kTranslucent);
        ASSERT_TRUE(opaque != stage.end() && translucent != stage.end()) << s;
        EXPECT_LT(opaque, translucent) << s;
    }
    // The scene itself, seen from below the water surface.
    const std::vector<std::string> main = StageLines(lines, 7);
    EXPECT_EQ(Count(main, "RENDERED:  Fish"), 2u);  // body and translucent parts
    EXPECT_EQ(Count(main, "RENDERED:  Basic"), 2u);
    EXPECT_EQ(Count(main, "RENDERED:  Floor and Back"), 1u);
    EXPECT_EQ(Count(main, "RENDERED:  Internal Sides"), 1u);
    EXPECT_EQ(Count(main, "RENDERED:  Surface"), 1u);
    EXPECT_EQ(Count(main, "RENDERED:  Externals"), 1u);
    // Beams near the front corners lie outside the view.
    EXPECT_EQ(Count(main, "RENDERED:  Beam of Light") + Count(main, "Object Type Culled: 6"), 24u);
    EXPECT_GT(Count(main, "RENDERED:  Beam of Light"), 12u);
    // The surface mirror's backdrop, the translucent surface mirror behind a cleared depth buffer.
    const std::vector<std::string> surface = StageLines(lines, 5);
    const std::vector<std::string> backdrop = {"Clipping Planes Set",
                                               kOpaque,
                                               "RENDERED:  Floor and Back (left)",
                                               "RENDERED:  Floor and Back (right)",
                                               "RENDERED:  Floor and Back (reflected backdrop)",
                                               "RENDERED:  Internal Sides",
                                               kTranslucent};
    EXPECT_EQ(surface, backdrop);
    const std::vector<std::string> above = StageLines(lines, 6);
    const auto opaque = std::find(above.begin(), above.end(), kOpaque);
    ASSERT_TRUE(opaque != above.end() && opaque + 1 != above.end());
    EXPECT_EQ(opaque[1], "Cleared Z-Buffer");
}

TEST_F(FrameStages, SideMirrorStagesAreSkippedWhenTheViewDoesNotReachTheWalls) {
    r.m_vCamera.z = 20;  // close to the glass: the view ends inside the side walls
    ASSERT_FALSE(r.ViewReachesMinXWall());
    ASSERT_FALSE(r.ViewReachesMaxXWall());
    std::vector<std::string> lines = TracedFrame();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(StageLines(lines, s), std::vector<std::string>{kCulled}) << s;
    for (int s = 4; s < 8; ++s) EXPECT_EQ(Count(StageLines(lines, s), kCulled), 0u) << s;
    EXPECT_EQ(dev.recording->Count("SetRenderState(D3DRS_CLIPPLANEENABLE, 15)"), 2u);

    // A turned camera draws every stage.
    r.m_fTurn = 5;
    lines = TracedFrame();
    EXPECT_EQ(Count(lines, kCulled), 0u);
    EXPECT_EQ(dev.recording->Count("SetRenderState(D3DRS_CLIPPLANEENABLE, 15)"), 6u);
    EXPECT_EQ(dev.recording->Count("SetRenderState(D3DRS_CLIPPLANEENABLE, 0)"), 2u);
}

TEST_F(FrameStages, PlanesMoveToClipSpaceKeepingEverySignedDistance) {
    r.m_vCamera = D3DXVECTOR3(25, 12, 50);
    r.m_fTilt = -7;
    r.m_fTurn = 4;
    ASSERT_TRUE(Render());
    const D3DXMATRIX viewProjection = r.m_matView * r.m_matProjection;
    D3DXPLANE world(0.3f, -0.5f, 0.8f, 4.0f), clip;
    r.TransformPlaneToClipSpace(&world, &clip);
    for (const D3DXVECTOR3& x : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 20, 30), D3DXVECTOR3(-5, 7, 100)}) {
        D3DXVECTOR4 h;
        D3DXVec3Transform(&h, &x, &viewProjection);
        const float inClip = clip.a * h.x + clip.b * h.y + clip.c * h.z + clip.d * h.w;
        EXPECT_NEAR(inClip, D3DXPlaneDotCoord(&world, &x), 1e-3f);
    }
}

TEST_F(FrameStages, MirrorStagesClipToThePlanesThroughTheCameraAndTheMirrorEdges) {
    ASSERT_TRUE(Render());
    // The first draws with clip planes belong to stage 1, the reflection in mirror A.
    const auto& draws = dev.recording->draws;
    const auto first = std::find_if(draws.begin(), draws.end(),
                                    [](const d3d9::RecordedDraw& d) { return d.clipPlaneEnable == 15; });
    ASSERT_NE(first, draws.end());
    const TankMirror& a = r.m_Mirrors[0];
    const D3DXVECTOR3& P = r.m_vCameraPoint;
    const D3DXVECTOR3* c = a.corners;
    const D3DXVECTOR3 points[4][2] = {{c[1], c[0]}, {c[3], c[1]}, {c[2], c[3]}, {c[0], c[2]}};
    // Just behind the middle of the glass, as seen through it.
    const D3DXVECTOR3 behind = (c[0] + c[3]) * 0.5f + D3DXVECTOR3(-1, 0, 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        D3DXPLANE plane, clip;
        D3DXPlaneFromPoints(&plane, &points[i][0], &points[i][1], &P);
        D3DXPlaneNormalize(&plane, &plane);
        EXPECT_GT(D3DXPlaneDotCoord(&plane, &behind), 0) << "the mirror's view lies inside its planes";
        r.TransformPlaneToClipSpace(&plane, &clip);
        EXPECT_NEAR(first->clipPlanes[i][0], clip.a, 1e-5f);
        EXPECT_NEAR(first->clipPlanes[i][1], clip.b, 1e-5f);
        EXPECT_NEAR(first->clipPlanes[i][2], clip.c, 1e-5f);
        EXPECT_NEAR(first->clipPlanes[i][3], clip.d, 1e-5f);
    }
    // The reflected backdrop culls counter-clockwise, the reflected scene clockwise.
    EXPECT_EQ(first->renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
    EXPECT_TRUE(std::any_of(first, draws.end(), [](const d3d9::RecordedDraw& d) {
        return d.clipPlaneEnable == 15 && d.renderStates[D3DRS_CULLMODE] == D3DCULL_CW;
    }));
    // The stages without mirrors draw unclipped and cull counter-clockwise.
    EXPECT_EQ(draws.back().clipPlaneEnable, 0u);
    EXPECT_EQ(draws.back().renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
}

TEST_F(FrameStages, ReflectionsOffKeepTheBackdropAndTheEquipmentInTheSideMirrors) {
    PlaceEquipment();
    AddFish(1, {20, 15, 10});
    AddBasic("basic/castle.b3dx", {30, 0, 20});
    r.m_fTurn = 3;
    TankFrameOptions options;
    options.reflections = 0;
    const std::vector<std::string> lines = TracedFrame(options);
    for (int s : {1, 3, 6}) {
        const std::vector<std::string> stage = StageLines(lines, s);
        SCOPED_TRACE(s);
        EXPECT_EQ(Count(stage, "RENDERED:  Fish"), 0u);
        EXPECT_EQ(Count(stage, "RENDERED:  Basic"), 0u);
        for (const char* culled :
             {"Object Type Culled: 0", "Object Type Culled: 1", "Object Type Culled: 8", "Object Type Culled: 10"})
            EXPECT_EQ(Count(stage, culled), 0u) << culled;  // hidden without a trace
    }
    for (int s : {1, 3}) EXPECT_EQ(Count(StageLines(lines, s), "RENDERED:  Floor and Back"), 2u) << s;
    EXPECT_EQ(Count(StageLines(lines, 5), "RENDERED:  Floor and Back (reflected backdrop)"), 1u);
    for (int s : {0, 2, 4}) {
        const std::vector<std::string> stage = StageLines(lines, s);
        SCOPED_TRACE(s);
        EXPECT_EQ(Count(stage, "RENDERED:  Main Light"), 2u);  // both passes
        EXPECT_EQ(Count(stage, "RENDERED:  AutoFeeder"), 2u);
        EXPECT_EQ(Count(stage, "Object Type Culled: 0"), 1u);
        EXPECT_EQ(Count(stage, "Object Type Culled: 1"), 1u);
    }
    // Outside the mirrors the main light shows only while it is being placed; the autofeeder never.
    const std::vector<std::string> main = StageLines(lines, 7);
    EXPECT_EQ(Count(main, "Object Type Culled: 8"), 1u);
    EXPECT_EQ(Count(main, "Object Type Culled: 10"), 1u);
    EXPECT_EQ(Count(main, "RENDERED:  Fish"), 2u);
    options.renderMode = 2;
    const std::vector<std::string> placing = StageLines(TracedFrame(options), 7);
    EXPECT_EQ(Count(placing, "RENDERED:  Main Light"), 2u);
    EXPECT_EQ(Count(placing, "RENDERED:  Fish"), 0u);
    EXPECT_EQ(Count(placing, "Object Type Culled: 0"), 0u);
}

TEST_F(FrameStages, BredFishAreListedButNotDrawnAndUnplacedObjectsStayHidden) {
    AddFish(1, {20, 15, 10});
    const size_t fishLines = Count(TracedFrame(), "RENDERED:  Fish");
    ASSERT_GT(fishLines, 0u);
    FishInstance* bred = AddFish(2, {25, 15, 12}, false, true);
    const std::vector<std::string> lines = TracedFrame();
    EXPECT_EQ(Count(lines, "RENDERED:  Fish"), fishLines);
    EXPECT_NE(std::find(r.m_pRenderList, r.m_pRenderList + r.m_nRenderCount, bred), r.m_pRenderList + r.m_nRenderCount);

    ObjectInstance* lost = AddBasic("basic/stones.b3dx", {-1, 0, -1});
    const std::vector<std::string> again = TracedFrame();
    EXPECT_EQ(Count(StageLines(again, 7), "RENDERED:  Basic"), 0u);
    EXPECT_EQ(Count(StageLines(again, 7), "Object Type Culled: 1"), 1u);
    EXPECT_EQ(lost->visible, 0);
}

TEST_F(FrameStages, EntriesOutsideTheViewAreCulledByTheirBoundingSphere) {
    AddBasic("basic/castle.b3dx", {30, 0, 20});
    AddBasic("basic/castle.b3dx", {3000, 0, 20});  // far to the right of the view
    const std::vector<std::string> main = StageLines(TracedFrame(), 7);
    EXPECT_EQ(Count(main, "RENDERED:  Basic"), 2u);  // the near one, in both passes
    EXPECT_EQ(Count(main, "Object Type Culled: 1"), 1u);
}

TEST_F(FrameStages, TheSurfaceMirrorIsTranslucent) {
    AddFish(1, {20, 30, 28});  // just below the surface at the back: its reflection shows through it
    ASSERT_TRUE(Render());
    size_t clearCall = 0, endCall = 0;
    const size_t from = DrawsBefore("Clear(", &clearCall);
    ASSERT_LT(clearCall, dev.recording->calls.size());
    const size_t to = DrawsBefore("SetRenderState(D3DRS_CLIPPLANEENABLE, 0)", &endCall, clearCall);
    ASSERT_GT(to, from);
    for (size_t i = from; i < to; ++i) {
        const auto& d = dev.recording->draws[i];
        EXPECT_LE(d.constants[1][2], 0.2f + 1e-6f) << i;
        EXPECT_EQ(d.renderStates[D3DRS_ALPHABLENDENABLE], 1u) << i;
    }
}

TEST_F(FrameStages, PlacementShowsFootprintsWithTheSelectedOnesState) {
    ObjectInstance* castle = AddBasic("basic/castle.b3dx", {30, 0, 20});
    AddBasic("basic/stones.b3dx", {10, 0, 20});
    r.SetSelection(castle->id, MODEL_BASIC);
    TankFrameOptions options;
    options.renderMode = 1;
    struct Case {
        int32_t state;
        const char* material;
    };
    for (const Case& c :
         {Case{2, "SetMaterial(1, 0, 0, "}, Case{1, "SetMaterial(0, 1, 0, "}, Case{0, "SetMaterial(1, 1, 0, "}}) {
        SCOPED_TRACE(c.state);
        r.m_nPlacementState = c.state;
        ASSERT_TRUE(Render(options));
        EXPECT_EQ(dev.recording->Count(c.material), 1u);  // the selected castle, in stage 7's translucent pass
        EXPECT_EQ(dev.recording->Count("SetMaterial(0.2, 0, 0, "), 1u);  // the stones
    }
}

TEST_F(FrameStages, BubbleSourcesAndFoodDrawInTheirPasses) {
    int32_t positions[3 * 3] = {300000, 100000, 150000, 310000, 0, 150000, 320000, 120000, 160000};
    int32_t sizes[3] = {16384, 16384, 32768};
    BubbleInstance source;
    source.id = 77;
    source.position = D3DXVECTOR3(30, 0, 15);
    source.bubbleCount = 3;
    source.bubblePositions = positions;
    source.bubbleSizes = sizes;
    ASSERT_TRUE(r.AddBubbleInstance(source));
    SceneInstance food(MODEL_FOOD);
    food.position = D3DXVECTOR3(30, 20, 15);
    ASSERT_TRUE(r.AddFood(food));
    const std::vector<std::string> main = StageLines(TracedFrame(), 7);
    const auto translucent = std::find(main.begin(), main.end(), kTranslucent);
    EXPECT_EQ(std::count(main.begin(), translucent, "RENDERED:  Bubble Stream"), 0);
    EXPECT_EQ(std::count(translucent, main.end(), "RENDERED:  Bubble Stream"), 1);
    EXPECT_EQ(Count(main, "RENDERED:  Food"), 2u);
    // Two of the three bubbles are under way (height above 0).
    EXPECT_EQ(r.m_pBubbleStream->m_nBubblesWritten, 2);
    const UINT triangles = UINT(r.m_pBubbleStream->m_nTrianglesPerBubble) * 2;
    EXPECT_TRUE(std::any_of(dev.recording->draws.begin(), dev.recording->draws.end(), [&](const d3d9::RecordedDraw& d) {
        return d.primitiveCount == triangles && d.textures[0] == r.m_pBubble->Texture(0);
    }));
}

TEST_F(FrameStages, TheReflectedBackdropIsDrawnThroughBothMirrors) {
    ASSERT_TRUE(Render());
    const D3DXMATRIX& A = r.m_Mirrors[0].reflection;
    const D3DXMATRIX& B = r.m_Mirrors[1].reflection;
    const D3DXMATRIX& C = r.m_Mirrors[2].reflection;
    // The tank stands at the origin, so its draws' world transforms are the mirror products themselves.
    const auto drawnWith = [&](const D3DXMATRIX& m, DWORD srcBlend) {
        size_t n = 0;
        for (const auto& d : dev.recording->draws) {
            bool same = d.renderStates[D3DRS_SRCBLEND] == srcBlend;
            for (int i = 0; i < 16 && same; ++i) same = std::fabs(d.world.m[i / 4][i % 4] - m.m[i / 4][i % 4]) < 1e-4f;
            n += same;
        }
        return n;
    };
    EXPECT_GT(drawnWith(A * C, D3DBLEND_ONE), 0u);   // stage 1, additive
    EXPECT_GT(drawnWith(B * C, D3DBLEND_ONE), 0u);   // stage 3
    EXPECT_GT(drawnWith(C * A, D3DBLEND_ONE), 0u);   // stage 5, left
    EXPECT_GT(drawnWith(C * B, D3DBLEND_ONE), 0u);   // stage 5, right
    EXPECT_GT(drawnWith(C, D3DBLEND_ONE), 0u);       // stage 5, the surface's own reflection
    EXPECT_GT(drawnWith(C, D3DBLEND_SRCALPHA), 0u);  // stage 5, the internal sides
}

TEST_F(FrameStages, PlacingTheMainLightShowsItsFootprintInGreen) {
    Load("equipment/light_60.b3dx", MODEL_MAIN_LIGHT);
    r.m_Scene.m_MainLight.position = D3DXVECTOR3(30, 33, 15);
    TankFrameOptions options;
    options.renderMode = 2;
    ASSERT_TRUE(Render(options));
    EXPECT_EQ(dev.recording->Count("SetMaterial(0, 1, 0, "), 2u);  // the translucent passes of stages 4 and 7
    options.renderMode = 0;
    ASSERT_TRUE(Render(options));
    EXPECT_EQ(dev.recording->Count("SetMaterial(0, 1, 0, "), 0u);
}

TEST_F(RendererFixture, WithoutATankTheMirrorStagesAreSkipped) {
    r.m_fTurn = 5;
    TankFrameOptions options;
    dev.recording->Clear();
    ASSERT_TRUE(r.RenderFrame(&options));
    EXPECT_EQ(dev.recording->Count("SetRenderState(D3DRS_CLIPPLANEENABLE, 15)"), 0u);
    EXPECT_EQ(dev.recording->Count("SetRenderState(D3DRS_CLIPPLANEENABLE, 0)"), 2u);
    EXPECT_EQ(r.m_nFrameSlot, 1);
}

}  // namespace
