// The tanks (material convention: 0 background, 1 floor, 2 water surface, 3 inner sides, 4 frame),
// the shared models and the water surface.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ContentModels.h"
#include "MeshBuilder.h"
#include "Paint.h"

namespace content {

namespace {

// The numbers for surface, glass and frame are counted from kFloorLast, so a second floor material
// would push them up together.
constexpr int32_t kFloorFirst = 1, kFloorLast = 1;

// The origin is the inner front left corner at the bottom: x runs to the right, y up and z towards
// the back wall. The inside spans 0 to W, H and D, and the frame lies outside it.
tank::ModelFileData BuildTank(const TankSize& t) {
    const float W = t.width, H = t.height, D = t.depth, L = t.water;
    MeshBuilder m;
    // Background panel on the inner back wall, facing the viewer.
    const int back = m.Group(0);
    m.Grid(
        back, 1, 1,
        [&](float s, float u) {
            return V3{s * W, (1 - u) * H, D};
        },
        1, 1, false);
    // Floor: substrate sloping up towards the back, with gentle dunes.
    const int floor = m.Group(kFloorFirst);
    m.Grid(
        floor, 24, 12,
        [&](float s, float u) {
            const float z = (1 - u) * D;
            // The ground rises from about 0.5 at the front to 3 at the back. The dunes add at most
            // 0.6 either way and fade out at the back wall, where sin(0) is 0. Even at the front
            // edge the floor stays above 0, the top of the base.
            const float y = 0.5f + 2.5f * (z / D) + 0.6f * std::sin(s * 9.0f) * std::sin(u * 7.0f);
            return V3{s * W, y, z};
        },
        W / 20.0f, D / 20.0f, false);
    // Water surface, seen from below and above.
    const int surface = m.Group(kFloorLast + 1, true);
    m.Sheet(surface, 8, 4, [&](float s, float u) { return V3{s * W, L, u * D}; });
    // Inner sides: left, right and front glass.
    const int glass = m.Group(kFloorLast + 2, true, 0);
    // The back needs no pane here, as the background panel closes it.
    m.Grid(
        glass, 1, 1,
        [&](float s, float u) {
            return V3{0, (1 - u) * H, s * D};
        },
        1, 1, false);
    m.Grid(
        glass, 1, 1,
        [&](float s, float u) {
            return V3{W, (1 - u) * H, (1 - s) * D};
        },
        1, 1, false);
    m.Grid(
        glass, 1, 1,
        [&](float s, float u) {
            return V3{(1 - s) * W, (1 - u) * H, 0};
        },
        1, 1, true);
    // Frame: base, top rim and corner posts.
    const int frame = m.Group(kFloorLast + 3);
    const float f = 0.8f;
    // The top of the base is at y 0, right below the floor.
    m.Box(frame, {-f, -2.5f, -f}, {W + f, 0, D + f});
    m.Box(frame, {-f, H, -f}, {W + f, H + 1.2f, 0});
    m.Box(frame, {-f, H, D}, {W + f, H + 1.2f, D + f});
    m.Box(frame, {-f, H, 0}, {0, H + 1.2f, D});
    m.Box(frame, {W, H, 0}, {W + f, H + 1.2f, D});
    // The posts stand outside the corners of the inner space, from the base up to the rim.
    for (float x : {-f, W})
        for (float z : {-f, D}) m.Box(frame, {x, 0, z}, {x + f, H, z + f});

    tank::ModelFileData d;
    d.header.kind = 2;
    d.header.catalogueId = t.id;
    SetName(d.header, t.name);
    d.header.price = t.price;
    d.header.scale = 1.0f;
    d.header.sizeFactor = 1.0f;
    V3 lo, hi;
    m.Bounds(lo, hi);
    // Must follow Bounds, which includes the rim: the 60 tank's mesh reaches 36 + 1.2 = 37.2, but
    // the stored upper bound is the water level, 32.
    hi.y = L;  // the water level
    SetBounds(d.header, lo, hi);
    const float fl[3] = {0, 0, 0}, fh[3] = {W, H, D};
    memcpy(d.header.footprintMin, fl, 12);
    memcpy(d.header.footprintMax, fh, 12);
    d.tank.firstFloorMaterial = kFloorFirst;
    d.tank.lastFloorMaterial = kFloorLast;
    const float il[3] = {0, 0, 0}, ih[3] = {W, H, D};
    memcpy(d.tank.innerMin, il, 12);
    memcpy(d.tank.innerMax, ih, 12);
    // The count covers materials 0 to 4, so it is 5 although three images follow. They have to be
    // pushed in the order surface, glass, frame.
    d.header.textureCount = kFloorLast + 4;  // own textures for materials 2, 3 and 4
    d.mesh.meshes.push_back(m.Mesh());
    d.mesh.root = StaticRoot();
    d.images.push_back(Single(Paint(32, 32, [](float u, float v) {
        return Argb({0.6f, 0.8f, 0.9f}, 0.4f + 0.2f * Noise(u, v, 4, 5));
    })));
    d.images.push_back(Single(Paint(32, 32, [](float u, float v) {
        const float streak = 0.5f + 0.5f * std::sin((u + v) * 12.0f);
        return Argb({0.75f, 0.9f, 0.88f}, 0.08f + 0.06f * streak);
    })));
    d.images.push_back(Single(Paint(16, 16, [](float, float v) { return Argb({0.06f + 0.05f * v, 0.06f, 0.07f}); })));
    d.header.markersPresent = 1;
    // The last point is at height 4, clear of the ground there, which reaches at most 2.25 + 0.6 =
    // 2.85.
    d.markers.points = {{W * 0.2f, L * 0.5f, D * 0.5f, 0},
                        {W * 0.8f, L * 0.5f, D * 0.5f, 0},
                        {W * 0.5f, L * 0.8f, D * 0.3f, 1},
                        {W * 0.5f, 4.0f, D * 0.7f, 2}};
    return d;
}

// The counterpart of Finish for models outside the catalogue: it sets no id, price or footprint
// and adds no markers. The images are counted before they are moved away.
tank::ModelFileData Shared(const char16_t* name, MeshBuilder& m, std::vector<tank::MaterialImages> images) {
    tank::ModelFileData d;
    d.header.kind = 1;
    SetName(d.header, name);
    d.header.scale = 1.0f;
    d.header.sizeFactor = 1.0f;
    d.header.textureCount = static_cast<int32_t>(images.size());
    V3 lo, hi;
    m.Bounds(lo, hi);
    SetBounds(d.header, lo, hi);
    d.mesh.meshes.push_back(m.Mesh());
    d.mesh.root = StaticRoot();
    d.images = std::move(images);
    return d;
}

// A tileable caustic pattern: bright ridges where two warped noise fields meet.
tank::ImageData CausticFrame(int frame, int frames) {
    // The phase makes one full turn over the sequence, so the last frame leads back into the
    // first.
    const float ph = 2 * kPi * frame / frames;
    return Paint(64, 64, [=](float u, float v) {
        // The warp uses whole sine periods in u and v, so the shifted coordinates still tile at
        // the picture's edges.
        const float wu = u + 0.08f * std::sin(2 * kPi * v + ph), wv = v + 0.08f * std::cos(2 * kPi * u - ph);
        const float a = Noise(wu, wv, 5, 101), b = Noise(wu + 0.31f, wv + 0.17f, 5, 202);
        // Equal fields give 1, and a gap of 0.25 already gives 0.5^8, about 0.004, which leaves
        // thin bright lines on black.
        const float ridge = std::pow(1.0f - std::fabs(a - b) * 2.0f, 8.0f);
        return Argb({ridge, ridge, ridge * 0.95f});
    });
}

}  // namespace

void AddTanks(std::vector<ContentFile>& out) {
    for (const TankSize& t : TankSizes())
        out.push_back({std::string("tanks/tank_") + t.tag + ".tnkx", tank::WriteModelFile(BuildTank(t))});
}

void AddSharedModels(std::vector<ContentFile>& out) {
    {
        MeshBuilder m;
        m.Ellipsoid(m.Group(0, true), {0, 0, 0}, {0.25f, 0.25f, 0.25f}, 6, 4);
        tank::MaterialImages img = Single(Paint(32, 32, [](float u, float v) {
            const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
            // The cube keeps the middle nearly clear (alpha 0.15) and lets the rim rise to 0.85.
            // The clamp covers the corners, where d passes 1.
            const float rim = std::pow(std::clamp(d, 0.0f, 1.0f), 3.0f);
            const float spot = std::hypot(u - 0.35f, v - 0.3f) < 0.1f ? 0.9f : 0.0f;
            return Argb({0.9f, 0.95f, 1.0f}, std::clamp(0.15f + rim * 0.7f + spot, 0.0f, 1.0f));
        }));
        out.push_back({"bubble.b3dx", tank::WriteModelFile(Shared(u"Bubble", m, {img}))});
    }
    {
        MeshBuilder m;
        const int g = m.Group(0);
        const V3 n{0, 1, 0};
        m.Quad(g, m.Vertex({-1, 0, -1}, n, 0, 0), m.Vertex({-1, 0, 1}, n, 0, 1), m.Vertex({1, 0, 1}, n, 1, 1),
               m.Vertex({1, 0, -1}, n, 1, 0));
        std::vector<tank::MaterialImages> frames;
        // The 16 frames are stored as 16 images, although the mesh is a single quad in group 0.
        for (int i = 0; i < 16; ++i) frames.push_back(Single(CausticFrame(i, 16)));
        out.push_back({"caustholder.b3dx", tank::WriteModelFile(Shared(u"Caustics", m, std::move(frames)))});
    }
    {
        MeshBuilder m;  // exactly two triangles
        const int g = m.Group(0, true);
        const V3 n{0, 0, -1};
        // The quad hangs from the origin down to y -1 with unit width, and v runs from 0 at the
        // top to 1 at the bottom.
        m.Quad(g, m.Vertex({-0.5f, -1, 0}, n, 0, 1), m.Vertex({-0.5f, 0, 0}, n, 0, 0), m.Vertex({0.5f, 0, 0}, n, 1, 0),
               m.Vertex({0.5f, -1, 0}, n, 1, 1));
        tank::MaterialImages img = Single(Paint(32, 64, [](float u, float v) {
            const float across = std::pow(std::sin(kPi * u), 2.0f);
            // Alpha is 0 at both sides and at the lower end, and peaks near 0.5 at the top of the
            // centre line, so the beam has no hard edge there.
            return Argb({1.0f, 0.98f, 0.85f}, across * (1.0f - v) * 0.5f);
        }));
        out.push_back({"beam.b3dx", tank::WriteModelFile(Shared(u"Light Beam", m, {img}))});
    }
    {
        MeshBuilder m;
        // A flattened ellipsoid, 0.6 across and 0.24 high if the three values are radii, as in the
        // bubble.
        m.Ellipsoid(m.Group(0), {0, 0, 0}, {0.3f, 0.12f, 0.3f}, 8, 4);
        tank::MaterialImages img = Single(Paint(16, 16, [](float u, float v) {
            return Argb(Mix({0.45f, 0.22f, 0.08f}, {0.75f, 0.45f, 0.2f}, Noise(u, v, 4, 9)));
        }));
        out.push_back({"food.b3dx", tank::WriteModelFile(Shared(u"Food", m, {img}))});
    }
    {
        tank::SurfaceFileData s;
        s.images.first = Paint(128, 128, [](float u, float v) {
            // The same n drives colour and alpha, so brighter patches are also denser, between
            // 0.45 and 0.75.
            const float n = Fractal(u, v, 4, 303, 4);
            return Argb(Mix({0.35f, 0.6f, 0.75f}, {0.8f, 0.95f, 1.0f}, n), 0.45f + 0.3f * n);
        });
        // Set together with the second image, which is filled in next.
        s.images.secondFlag = 1;
        s.images.second = Paint(64, 64, [](float u, float v) {
            // Ridges as in CausticFrame, but without warp and with a lower power, so the lines are
            // broader. r is also the alpha, which leaves the dark parts clear.
            const float r = std::pow(1.0f - std::fabs(Noise(u, v, 6, 404) - Noise(u, v, 6, 505)) * 2.0f, 6.0f);
            return Argb({r, r, r}, r);
        });
        out.push_back({"surface.flrx", tank::WriteSurfaceFile(s)});
    }
}

}  // namespace content
