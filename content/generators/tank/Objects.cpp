// Decorations (rocks, wood, an ornament) and the equipment, as static models with markers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ContentModels.h"
#include "MeshBuilder.h"
#include "Paint.h"

namespace content {

namespace {

// The catalogue entry a builder hands to Finish. The equipment fields default to 0, so decorations
// such as {101, u"River Stones", 50} can leave them off. The name is a borrowed pointer: one built
// at run time has to live until Finish has returned.
struct Basic {
    int id;
    const char16_t* name;
    int price;
    int32_t equipmentType = 0, equipmentValue = 0;
};

// Turns a built mesh into a file record. The bounds come from the builder, so the geometry must be
// complete before the call. An image's place in the list is its material number and must match the
// number given to m.Group, as with wall 0, roof 1 and door 2 in Castle.
tank::ModelFileData Finish(const Basic& b, MeshBuilder& m, std::vector<tank::MaterialImages> images,
                           tank::CModelMarkers markers, float footprintShrink = 1.0f) {
    tank::ModelFileData d;
    d.header.kind = 1;
    d.header.catalogueId = b.id;
    SetName(d.header, b.name);
    d.header.price = b.price;
    d.header.scale = 1.0f;
    d.header.sizeFactor = 1.0f;
    d.header.equipmentType = b.equipmentType;
    d.header.equipmentValue = b.equipmentValue;
    // Counted before the list is moved into d.images below, which leaves it empty.
    d.header.textureCount = static_cast<int32_t>(images.size());
    V3 lo, hi;
    m.Bounds(lo, hi);
    SetBounds(d.header, lo, hi);
    // The footprint shrinks about the origin in x and z but keeps the full height, and it starts
    // at y 0 wherever the mesh begins. With 0.8, a reach of -10 to 10 becomes -8 to 8.
    const float fl[3] = {lo.x * footprintShrink, 0, lo.z * footprintShrink};
    const float fh[3] = {hi.x * footprintShrink, hi.y, hi.z * footprintShrink};
    memcpy(d.header.footprintMin, fl, 12);
    memcpy(d.header.footprintMax, fh, 12);
    d.mesh.meshes.push_back(m.Mesh());
    d.mesh.root = StaticRoot();
    d.images = std::move(images);
    d.markers = std::move(markers);
    d.header.markersPresent = 1;
    return d;
}

tank::ImageData Stone(Rgb a, Rgb b, uint32_t seed, int period = 6) {
    return Paint(64, 64, [=](float u, float v) {
        // With the default period the five octaves have 6, 12, 24, 48 and 96 cells, so the last is
        // finer than the 64 pixels and shows as grain.
        const float n = Fractal(u, v, period, seed, 5);
        Rgb c = Mix(a, b, n);
        // Fractal steps its seeds by 17, so seed + 9 is a field of its own and the patches do not
        // follow the shading.
        if (Noise(u, v, 16, seed + 9) > 0.8f) c = Mix(c, {0.25f, 0.4f, 0.15f}, 0.5f);  // algae
        return Argb(c);
    });
}

// A lumpy rock: an ellipsoid pushed in and out by noise, its bottom flattened on the floor.
void Rock(MeshBuilder& m, int g, V3 c, V3 r, uint32_t seed) {
    m.Grid(
        g, 14, 10,
        [&](float s, float t) {
            const float phi = s * 2 * kPi, th = t * kPi;
            // k lies between 0.75 and 1.25. Noise repeats after its period, so s = 0 and s = 1 get
            // the same k and the seam closes.
            const float k = 0.75f + 0.5f * Noise(s, t, 4, seed);
            V3 p{c.x + r.x * k * std::sin(th) * std::cos(phi), c.y - r.y * k * std::cos(th),
                 c.z + r.z * k * std::sin(th) * std::sin(phi)};
            // The first rock of RockPile has centre 3 and radius 5, so its underside would reach
            // at least down to 3 - 5 x 0.75 = -0.75. The clamp turns what lies below 0 into a flat
            // base.
            p.y = std::max(p.y, 0.0f);
            return p;
        },
        2, 2, true);
}

tank::ModelFileData RockPile() {
    MeshBuilder m;
    const int g = m.Group(0);
    Rock(m, g, {0, 3, 0}, {6, 5, 4.5f}, 3);
    Rock(m, g, {6, 2, 2}, {3.5f, 3, 3}, 5);
    Rock(m, g, {-5, 1.5f, 2.5f}, {3, 2.2f, 2.5f}, 8);
    tank::CModelMarkers k;
    // The spheres sit on the centres passed to Rock above, so a rock that is moved needs its
    // sphere moved too.
    k.spheres = {{0, 3, 0, 5.5f}, {6, 2, 2, 3.2f}, {-5, 1.5f, 2.5f, 2.8f}};
    k.points = {{0, 9, 0, 0}, {-6, 1, -3, 2}};
    return Finish({101, u"River Stones", 50}, m, {Single(Stone({0.35f, 0.33f, 0.3f}, {0.7f, 0.68f, 0.62f}, 21))}, k,
                  0.8f);
}

tank::ModelFileData Driftwood() {
    MeshBuilder m;
    const int g = m.Group(0);
    // Builds a tapering tube from a to b, with radius r0 at a and r1 at b. The ends stay open.
    auto branch = [&](V3 a, V3 b, float r0, float r1) {
        const V3 axis = b - a;
        // The small z part keeps the cross product from vanishing for an upright branch: (0, 1, 0)
        // still gives (0.01, 0, 0), which can be normalised.
        const V3 side = Normalised(Cross(axis, {0, 1, 0.01f}));
        // side and up must have unit length because they are multiplied by the radius, whereas
        // axis keeps its full length so that t = 1 lands on b.
        const V3 up = Normalised(Cross(side, axis));
        m.Grid(
            g, 10, 6,
            [&](float s, float t) {
                const float phi = s * 2 * kPi;
                const float r = (r0 + (r1 - r0) * t) * (0.85f + 0.3f * Noise(s, t, 5, 13));
                // The arch lifts the middle by 0.8 and is zero at both ends, so the tube still
                // starts at a and finishes at b.
                const float bend = std::sin(t * kPi) * 0.8f;
                return a + axis * t + side * (std::cos(phi) * r) + up * (std::sin(phi) * r + bend);
            },
            1, 3, true);
    };
    branch({-12, 1, 0}, {10, 4, 2}, 1.6f, 0.9f);
    // This and the next two branches start inside the trunk, which hides their open lower ends. At
    // x = 5, for instance, the trunk's centre is at about y 3.8 and its radius is near 1, while
    // the branch starts at y 3.5.
    branch({-2, 2.5f, 0.5f}, {4, 12, -1}, 0.9f, 0.3f);
    branch({5, 3.5f, 1.5f}, {12, 9, 4}, 0.7f, 0.25f);
    branch({-9, 1.5f, 0}, {-14, 7, -2}, 0.8f, 0.3f);
    tank::MaterialImages wood = Single(Paint(64, 64, [](float u, float v) {
        // The sine draws stripes across u, and the noise shifts their phase by up to 12 radians,
        // which makes the grain wander. The result stays in 0..1 for Mix.
        const float grain = 0.5f + 0.5f * std::sin(u * 60.0f + Fractal(u, v, 4, 31, 3) * 12.0f);
        return Argb(Mix({0.22f, 0.14f, 0.08f}, {0.5f, 0.36f, 0.22f}, grain));
    }));
    tank::CModelMarkers k;
    k.spheres = {{-8, 1.5f, 0, 2.2f}, {0, 2.5f, 0.7f, 2.2f}, {7, 3.5f, 1.5f, 2.0f}, {2, 8, -0.5f, 1.5f}};
    k.points = {{0, 1, -3, 2}, {3, 10, 0, 0}};
    return Finish({102, u"Driftwood Root", 80}, m, {wood}, k, 0.7f);
}

tank::ModelFileData Castle() {
    MeshBuilder m;
    const int wall = m.Group(0);
    const int roof = m.Group(1);
    const int door = m.Group(2);
    // Raises a round wall of radius r to height h and sets a cone on it. The cone's tip is at h +
    // 1.8 r: 14 + 2.88 = 16.88 for the middle tower.
    auto tower = [&](float x, float z, float r, float h) {
        m.Grid(
            wall, 12, 4,
            [&](float s, float t) {
                const float phi = s * 2 * kPi;
                return V3{x + r * std::cos(phi), t * h, z + r * std::sin(phi)};
            },
            3, 2, true);
        m.Grid(
            roof, 12, 3,
            [&](float s, float t) {
                const float phi = s * 2 * kPi;
                // At t = 0 the roof is a quarter wider than the wall, which makes the eaves; at t
                // = 1 it closes to a point.
                const float rr = r * 1.25f * (1.0f - t);
                return V3{x + rr * std::cos(phi), h + t * r * 1.8f, z + rr * std::sin(phi)};
            },
            2, 1, true);
    };
    m.Box(wall, {-5, 0, -2.5f}, {5, 7, 2.5f}, 0.15f);
    tower(-5, 0, 2.2f, 11);
    tower(5, 0, 2.2f, 11);
    // Its front reaches z = -0.6, behind the hall's front at -2.5, so this tower shows only above
    // the hall's roof at y 7 and leaves the door free.
    tower(0, 1, 1.6f, 14);
    // Door and windows on the front (facing -z).
    const V3 n{0, 0, -1};
    auto opening = [&](float x0, float x1, float y0, float y1, float z) {
        // v is 1 at the lower edge and 0 at the upper one, as the pictures are stored top-down.
        const int a = m.Vertex({x0, y0, z}, n, 0, 1), b = m.Vertex({x0, y1, z}, n, 0, 0);
        const int c = m.Vertex({x1, y1, z}, n, 1, 0), d = m.Vertex({x1, y0, z}, n, 1, 1);
        m.Quad(door, a, b, c, d);
    };
    // The openings are flat quads 0.02 in front of the wall at z = -2.5. In the same plane the two
    // surfaces would flicker against each other.
    opening(-1.3f, 1.3f, 0.0f, 3.5f, -2.52f);
    opening(-3.5f, -2.5f, 4.5f, 5.8f, -2.52f);
    opening(2.5f, 3.5f, 4.5f, 5.8f, -2.52f);
    tank::MaterialImages stone = Single(Paint(64, 64, [](float u, float v) {
        const int row = static_cast<int>(v * 8);
        // Odd courses are shifted by half a brick, so the upright joints of neighbouring courses
        // do not line up.
        const float bu = u * 6 + (row % 2) * 0.5f;
        // A course is 8 pixels high. Its first pixel row has the fraction 0.0625 and becomes
        // mortar, the second has 0.1875 and is brick, so the joint is one pixel thick.
        const bool mortar = std::fmod(v * 8, 1.0f) < 0.1f || std::fmod(bu, 1.0f) < 0.06f;
        const Rgb c = Mix({0.6f, 0.55f, 0.5f}, {0.8f, 0.76f, 0.7f}, Fractal(u, v, 8, 41, 3));
        return Argb(mortar ? Rgb{0.35f, 0.33f, 0.3f} : c);
    }));
    tank::MaterialImages slate = Single(Stone({0.45f, 0.12f, 0.1f}, {0.75f, 0.25f, 0.18f}, 43, 8));
    tank::MaterialImages dark = Single(Paint(8, 8, [](float, float v) {
        return Argb({0.03f, 0.03f, 0.05f + 0.05f * v});
    }));
    tank::CModelMarkers k;
    k.spheres = {{-5, 4, 0, 3.0f}, {5, 4, 0, 3.0f}, {0, 4, 0.5f, 3.5f}, {0, 10, 1, 2.0f}};
    k.points = {{0, 1, -3.5f, 2}, {0, 16, 1, 0}};
    return Finish({103, u"Little Castle", 150}, m, {stone, slate, dark}, k);
}

// Plain colour with a slight gradient: at v = 1 the blend reaches 40% of the way to 1.2 c, which
// is 1.08 c. Argb clamps a channel that passes 1.
tank::ImageData Plastic(Rgb c) {
    return Paint(16, 16, [=](float u, float v) {
        return Argb(Mix(c, {c.r * 1.2f, c.g * 1.2f, c.b * 1.2f}, v * 0.4f));
    });
}

// The hood is centred on the origin in x and z, while BuildTank puts the origin at a corner of the
// tank, so placing one on the other takes an offset of half the tank's width and depth.
tank::ModelFileData MainLight(const TankSize& t, int id) {
    MeshBuilder m;
    const int hood = m.Group(0);
    const int lamp = m.Group(1);
    // One unit of overhang on each side: the 60 tank gets a hood from x -31 to 31.
    const float w = t.width + 2, d = t.depth + 2;
    m.Box(hood, {-w / 2, 0.2f, -d / 2}, {w / 2, 3.0f, d / 2}, 0.05f);
    const V3 n{0, -1, 0};
    // The lamp is inset by 2 from the hood's edge and lies 0.05 below its underside at y 0.2, so
    // the hood does not cover it.
    const int a = m.Vertex({-w / 2 + 2, 0.15f, -d / 2 + 2}, n, 0, 0),
              b = m.Vertex({w / 2 - 2, 0.15f, -d / 2 + 2}, n, 1, 0);
    const int c = m.Vertex({w / 2 - 2, 0.15f, d / 2 - 2}, n, 1, 1),
              e = m.Vertex({-w / 2 + 2, 0.15f, d / 2 - 2}, n, 0, 1);
    m.Quad(lamp, a, b, c, e);
    tank::MaterialImages glow = Single(Paint(32, 8, [](float u, float) {
        return Argb({1.0f, 0.98f, 0.9f}, 0.7f + 0.3f * std::sin(u * kPi));
    }));
    tank::CModelMarkers k;
    // The braces initialise the fields that are not assigned below; plain members would otherwise
    // hold garbage.
    tank::MarkerLightRecord light{};
    // Just under the hood, pointing down, with a wide cone (cosines of the inner and outer angles).
    light.values[1] = 0.1f;
    light.values[4] = -1.0f;
    // The smaller cosine is the wider angle: 0.3 is about 73 degrees and 0.2 about 78.
    light.more[0] = 0.3f;
    light.more[1] = 0.2f;
    light.colour[0] = 1.0f;
    light.colour[1] = 0.97f;
    light.colour[2] = 0.9f;
    // These are the group numbers from above, 1 for the lamp and 0 for the hood. They have to
    // change together with the groups.
    light.glowMaterial = 1;
    light.litMaterial = 0;
    k.lights.push_back(light);
    std::u16string name = u"Hood Light ";
    for (const char* p = t.tag; *p; ++p) name += char16_t(*p);
    name += u" cm";
    // The price grows with the width: 120 for the 60 tank, 180 for the 120 tank.
    return Finish({id, name.c_str(), 60 + static_cast<int>(t.width), 6, 0}, m,
                  {Single(Plastic({0.08f, 0.08f, 0.09f})), glow}, k);
}

// A device's name for one tank type: "Sponge Filter 60 cm".
std::u16string ForTank(const char16_t* name, const TankSize& t) {
    std::u16string s = name;
    s += u' ';
    // Widening one char at a time is enough because the tags are plain digits.
    for (const char* p = t.tag; *p; ++p) s += char16_t(*p);
    s += u" cm";
    return s;
}

// The filter as listed (id 311), and the variant that is delivered for a tank type (311 + 1000 x type).
tank::ModelFileData Filter(const TankSize* t = nullptr) {
    MeshBuilder m;
    const int body = m.Group(0);
    const int grille = m.Group(1);
    m.Box(body, {-2.5f, 0, -1.5f}, {2.5f, 14, 1.5f}, 0.1f);
    m.Box(body, {-0.5f, 14, -0.5f}, {0.5f, 18, 0.5f}, 0.1f);
    // The grille stands 0.05 in front of the body's face at z = -1.5, so its slots stay visible.
    m.Box(grille, {-2.2f, 1, -1.55f}, {2.2f, 9, -1.5f}, 0.25f);
    tank::MaterialImages slots = Single(Paint(32, 32, [](float, float v) {
        return Argb(std::fmod(v * 10, 1.0f) < 0.45f ? Rgb{0.05f, 0.05f, 0.05f} : Rgb{0.3f, 0.32f, 0.35f});
    }));
    tank::CModelMarkers k;
    k.spheres = {{0, 7, 0, 3.0f}};
    // Held in a local variable so that c_str() stays valid during the call to Finish.
    const std::u16string name = t ? ForTank(u"Sponge Filter", *t) : u"Sponge Filter";
    // Type 2, for example, gets id 2311. The thousands carry the tank type, so base ids must stay
    // below 1000 to remain distinct.
    return Finish({t ? 311 + 1000 * t->id : 311, name.c_str(), 90, 1, 60}, m,
                  {Single(Plastic({0.25f, 0.28f, 0.32f})), slots}, k);
}

// Follows the same scheme as Filter: null gives the listed device 321, a tank size gives its
// variant, such as 3321 for type 3.
tank::ModelFileData Autofeeder(const TankSize* t = nullptr) {
    MeshBuilder m;
    const int body = m.Group(0);
    const int drum = m.Group(1, true);
    m.Box(body, {-2, 0, -2}, {2, 2.5f, 2}, 0.1f);
    m.Grid(
        drum, 12, 2,
        [](float s, float along) {
            const float phi = s * 2 * kPi;
            // The drum lies along x with its axis at y 4 and radius 1.4. Its lowest line is at
            // 2.6, just clear of the body's top at 2.5.
            return V3{-1.8f + along * 3.6f, 4.0f + 1.4f * std::cos(phi), 1.4f * std::sin(phi)};
        },
        1, 1, false);
    tank::MaterialImages clear = Single(Paint(16, 16, [](float u, float v) {
        const bool pellet = Noise(u, v, 8, 77) > 0.55f;
        // Pellets are opaque and the rest has alpha 0.35, so the food seems to lie in a clear
        // drum.
        return Argb(pellet ? Rgb{0.55f, 0.3f, 0.1f} : Rgb{0.8f, 0.9f, 0.95f}, pellet ? 1.0f : 0.35f);
    }));
    tank::CModelMarkers k;
    const std::u16string name = t ? ForTank(u"Auto Feeder", *t) : u"Auto Feeder";
    return Finish({t ? 321 + 1000 * t->id : 321, name.c_str(), 150, 2, 3}, m,
                  {Single(Plastic({0.85f, 0.85f, 0.8f})), clear}, k);
}

tank::ModelFileData AirStone() {
    MeshBuilder m;
    const int g = m.Group(0);
    m.Grid(
        g, 12, 2,
        [](float s, float t) {
            const float phi = s * 2 * kPi;
            return V3{1.2f * std::cos(phi), t * 1.5f, 1.2f * std::sin(phi)};
        },
        1, 1, true);
    // The lid is a ring that shrinks to the centre at the wall's top height, y 1.5. Without it the
    // cylinder would be open.
    m.Grid(
        g, 12, 2,
        [](float s, float t) {
            const float phi = s * 2 * kPi;
            return V3{1.2f * (1 - t) * std::cos(phi), 1.5f, 1.2f * (1 - t) * std::sin(phi)};
        },
        1, 1, true);
    tank::CModelMarkers k;
    // The emitter sits 0.1 above the lid.
    k.emitters.push_back({0, 1.6f, 0, 1.0f, 4});
    return Finish({331, u"Air Stone", 30, 3, 5}, m, {Single(Stone({0.3f, 0.5f, 0.65f}, {0.55f, 0.7f, 0.85f}, 55, 12))},
                  k);
}

// A lantern on a rock that glows while it has power: one light marker (glow material 1, lit material 0).
tank::ModelFileData Lantern() {
    MeshBuilder m;
    const int body = m.Group(0);
    const int glass = m.Group(1);
    // The rock's crown ends between 0.8 + 1.2 x 0.75 = 1.7 and 2.3, so the plate that starts at
    // 1.6 is bedded in it without a gap.
    Rock(m, body, {0, 0.8f, 0}, {2.5f, 1.2f, 2.2f}, 17);
    m.Box(body, {-0.9f, 1.6f, -0.9f}, {0.9f, 2.0f, 0.9f}, 0.1f);
    m.Box(glass, {-0.7f, 2.0f, -0.7f}, {0.7f, 4.0f, 0.7f}, 0.2f);
    m.Box(body, {-1.0f, 4.0f, -1.0f}, {1.0f, 4.5f, 1.0f}, 0.1f);
    tank::MaterialImages glow = Single(Paint(16, 16, [](float u, float v) {
        // A diamond-shaped distance: 0 in the middle gives alpha 1, and about 1 in the corners
        // gives 0.5.
        const float d = std::fabs(u - 0.5f) + std::fabs(v - 0.5f);
        return Argb({1.0f, 0.85f, 0.45f}, 1.0f - 0.5f * d);
    }));
    tank::CModelMarkers k;
    k.spheres = {{0, 1.5f, 0, 2.5f}};
    tank::MarkerLightRecord light{};
    // Height 3 is the middle of the glass, which spans 2 to 4.
    light.values[1] = 3.0f;
    light.values[4] = -1.0f;
    light.more[0] = 0.5f;
    light.more[1] = 0.3f;
    light.colour[0] = 1.0f;
    light.colour[1] = 0.8f;
    light.colour[2] = 0.45f;
    light.glowMaterial = 1;
    light.litMaterial = 0;
    k.lights.push_back(light);
    return Finish({104, u"Glow Lantern", 120}, m, {Single(Stone({0.3f, 0.28f, 0.26f}, {0.5f, 0.48f, 0.44f}, 19)), glow},
                  k);
}

// A starfish lying on the floor: five arms round a raised centre.
tank::ModelFileData Starfish() {
    MeshBuilder m;
    const int g = m.Group(0);
    m.Grid(
        g, 40, 6,
        [](float s, float t) {
            const float phi = s * 2 * kPi;
            // arm is 1 in five directions and 0.35 halfway between them; squaring the cosine term
            // makes the arms slimmer. The 40 columns give 8 to an arm, so tips and notches fall
            // exactly on columns.
            const float arm = 0.35f + 0.65f * std::pow(0.5f + 0.5f * std::cos(5 * phi), 2.0f);
            // t runs from the centre to the rim, where the height is 0 and the radius is 4 at a
            // tip and 1.4 in a notch.
            const float r = 4.0f * arm * std::sin(t * kPi * 0.5f);
            return V3{r * std::cos(phi), 0.9f * std::cos(t * kPi * 0.5f) * (0.4f + 0.6f * arm), r * std::sin(phi)};
        },
        2, 1, true);
    tank::MaterialImages skin = Single(Paint(32, 32, [](float u, float v) {
        const bool bump = Noise(u, v, 16, 61) > 0.7f;
        return Argb(bump ? Rgb{1.0f, 0.75f, 0.45f} : Rgb{0.9f, 0.4f, 0.2f});
    }));
    tank::CModelMarkers k;
    k.spheres = {{0, 0.5f, 0, 2.5f}};
    return Finish({402, u"Orange Starfish", 70}, m, {skin}, k);
}

}  // namespace

void AddCreatures(std::vector<ContentFile>& out) {
    AddCreaturePlants(out);
    out.push_back({"marine creature/starfish.b3dx", tank::WriteModelFile(Starfish())});
}

// The list is a function static, so the references and pointers taken from it, as in AddEquipment,
// stay valid until the program ends.
const std::vector<TankSize>& TankSizes() {
    // Appended sizes keep the ids of the others and of their lights (301 onwards).
    static const std::vector<TankSize> sizes = {{1, 60, 36, 30, 32, "60", u"Small Tank 60 cm", 500},
                                                {2, 120, 50, 45, 45, "120", u"Large Tank 120 cm", 1500},
                                                {3, 90, 45, 40, 40, "90", u"Medium Tank 90 cm", 900}};
    return sizes;
}

void AddDecorations(std::vector<ContentFile>& out) {
    out.push_back({"basic/stones.b3dx", tank::WriteModelFile(RockPile())});
    out.push_back({"basic/driftwood.b3dx", tank::WriteModelFile(Driftwood())});
    out.push_back({"basic/castle.b3dx", tank::WriteModelFile(Castle())});
    out.push_back({"basic/lantern.b3dx", tank::WriteModelFile(Lantern())});
}

void AddEquipment(std::vector<ContentFile>& out) {
    // Light ids follow the list order, not the tank type's id: 301 for 60, 302 for 120, 303 for
    // 90. Ten sizes fit before they run into the filter's 311.
    int id = 301;
    for (const TankSize& t : TankSizes())
        out.push_back({std::string("equipment/light_") + t.tag + ".b3dx", tank::WriteModelFile(MainLight(t, id++))});
    out.push_back({"equipment/filter.b3dx", tank::WriteModelFile(Filter())});
    out.push_back({"equipment/autofeeder.b3dx", tank::WriteModelFile(Autofeeder())});
    // Adds the per-tank variants, for example 1311 and 1321 for type 1, beside the two listed
    // devices above.
    for (const TankSize& t : TankSizes()) {
        out.push_back({std::string("equipment/filter_") + t.tag + ".b3dx", tank::WriteModelFile(Filter(&t))});
        out.push_back({std::string("equipment/autofeeder_") + t.tag + ".b3dx", tank::WriteModelFile(Autofeeder(&t))});
    }
    out.push_back({"equipment/airstone.b3dx", tank::WriteModelFile(AirStone())});
}

}  // namespace content
