// Fish: a lathed body on a chain of spine bones, translucent fins, a swimming animation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ContentModels.h"
#include "MeshBuilder.h"
#include "Paint.h"

namespace content {

namespace {

// The recipe for one species. BuildFish turns the sizes and colours into mesh and textures, while
// Species derives behaviour values from the sizes, speeds and pattern, so changing a shape also
// changes how the fish is tuned.
struct FishStyle {
    int id;
    const char16_t* name;
    const char* file;
    float length, height, width;   // body
    // The fork is a share of the tail length, not a length itself, so it is not scaled with the
    // other sizes.
    float tail, tailSpread, fork;  // tail fin length, half height, fork depth 0..1
    float dorsal, anal;            // fin heights
    float fullness;                // body profile exponent (smaller: rounder)
    Rgb back, belly, accent, fin;
    int pattern;  // 0 stripe, 1 bars, 2 spots, 3 plain sheen
    int price;
    int32_t cruise, maxSpeed;
};

// The same ids go into vertex weights, skeleton frames, rotation tracks and the animation table,
// so they must agree everywhere. Each is one more than the bone's index in BuildFish's list: the
// tail bone is bones[3] but has id 4.
enum : uint16_t { kHead = 1, kMid = 2, kRear = 3, kTail = 4, kFinL = 5, kFinR = 6 };

// Returns the share of the half height or half width at t. The 0.12 floor keeps the tail end open
// as a thin stalk: at t = 0 the sine is 0 and the result is 0.12. The sine peaks where t^0.8 is
// 0.5, at t of about 0.42.
float Profile(const FishStyle& f, float t) {
    // t from the tail (0) to the head (1); the thickest point lies ahead of the middle.
    const float u = std::pow(t, 0.8f);
    const float p = std::pow(std::sin(kPi * u), f.fullness);
    return (0.12f + 0.88f * p) * std::sqrt(std::max(0.0f, 1.0f - std::pow(t, 6.0f)));
}

// The u and v here must match the body grid in BuildFish, where v = 0 and v = 1 meet on the back.
// Patterns built from the distance to v = 0.5 come out alike on both flanks.
tank::ImageData BodyTexture(const FishStyle& f, uint32_t seed) {
    return Paint(128, 64, [&](float u, float v) {
        // u along the body from the tail (0) to the head (1); v around, 0.5 at the belly.
        const float belly = 1.0f - std::fabs(v - 0.5f) * 2.0f;  // 1 at the belly, 0 on the back
        Rgb c = Mix(f.back, f.belly, std::pow(belly, 0.7f));
        const float n = Fractal(u, v, 8, seed, 3);
        switch (f.pattern) {
            case 0: {  // a bright stripe along the flank
                // The distance from 0.5 is folded once more around 0.28, which puts a stripe at v
                // = 0.22 and another at 0.78, one per flank. At v = 0.24 the distance d is 0.02,
                // so the accent weighs 0.6.
                const float d = std::fabs(std::fabs(v - 0.5f) - 0.28f);
                if (d < 0.05f && u > 0.15f && u < 0.85f) c = Mix(c, f.accent, 1.0f - d / 0.05f);
                break;
            }
            case 1: {  // vertical bars
                // The sine is positive in four stretches of u between 0 and 1, giving four bars.
                // The accent fades in from b = 0.6 and is full from b = 0.85.
                const float b = std::sin(u * kPi * 7.0f);
                if (b > 0.6f) c = Mix(c, f.accent, std::min(1.0f, (b - 0.6f) * 4.0f));
                break;
            }
            case 2:  // spots
                if (Noise(u * 2.0f, v, 10, seed + 3) > 0.7f) c = Mix(c, f.accent, 0.8f);
                break;
            default:  // a sheen
                // Strongest in the middle of the back, where the accent reaches 0.35, and gone at
                // the belly line.
                c = Mix(c, f.accent, 0.35f * std::pow(std::sin(u * kPi), 2.0f) * (1.0f - belly));
                break;
        }
        // Mottling: where n is 1 the colour drops by a tenth, half of the way to the 0.8 shade.
        c = Mix(c, {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f}, n * 0.5f);
        // Scales.
        const float sc = 0.94f + 0.06f * std::sin(u * 120.0f) * std::sin(v * 90.0f);
        return Argb({c.r * sc, c.g * sc, c.b * sc});
    });
}

// In the tail and pectoral sheets u runs from the root outwards, so the accent grows and the fin
// thins out towards the tip. At u = 0 alpha lies between 0.45 and 0.8 from ray to ray, at u = 1
// between 0.27 and 0.48.
tank::ImageData FinTexture(const FishStyle& f) {
    return Paint(64, 64, [&](float u, float v) {
        // Rays along u, fading towards the edge.
        const float ray = 0.5f + 0.5f * std::cos(v * kPi * 24.0f);
        Rgb c = Mix(f.fin, {1, 1, 1}, ray * 0.3f);
        c = Mix(c, f.accent, u * 0.5f);
        const float alpha = (0.45f + 0.35f * ray) * (1.0f - 0.4f * u);
        return Argb(c, alpha);
    });
}

// One picture serves both eyes: the pupil is painted at both the +x and the -x side of the sphere,
// so whichever side faces out shows it and the other is turned to the body.
tank::ImageData EyeTexture() {
    // The eye spheres look out along +x at u = 0 and 1 and along -x at u = 0.5, at v = 0.5.
    return Paint(32, 16, [](float u, float v) {
        // Across the picture u spans a full turn but v only half a turn, so distances in u are
        // doubled to keep the pupil nearly round.
        const float du = std::min({std::fabs(u), std::fabs(u - 0.5f), std::fabs(u - 1.0f)}) * 2.0f;
        const float d = std::hypot(du, (v - 0.5f) * 1.2f);
        Rgb c = d < 0.22f ? Rgb{0.02f, 0.02f, 0.03f} : d < 0.36f ? Rgb{0.75f, 0.6f, 0.2f} : Rgb{0.85f, 0.85f, 0.8f};
        if (std::hypot(du - 0.08f, v - 0.42f) < 0.05f) c = {1, 1, 1};
        return Argb(c);
    });
}

// Weighs a vertex at z along the spine pivots (head to tail).
void SpineWeight(MeshBuilder& m, int vertex, float z, const std::vector<Bone>& bones) {
    const uint16_t spine[4] = {kHead, kMid, kRear, kTail};
    float pz[4];
    // Relies on the first four bones being the spine, with z strictly falling from head to tail.
    // Two equal pivots would make the division below one by zero.
    for (int i = 0; i < 4; ++i) pz[i] = bones[i].pivot.z;
    if (z >= pz[0]) return m.Weight(vertex, kHead, 1.0f);
    for (int k = 0; k < 3; ++k)
        if (z >= pz[k + 1]) {
            const float u = (pz[k] - z) / (pz[k] - pz[k + 1]);
            m.Weight(vertex, spine[k], 1.0f - u);
            m.Weight(vertex, spine[k + 1], u);
            return;
        }
    // Behind the last pivot there is no further bone to blend with, so the tail takes the vertex
    // whole.
    m.Weight(vertex, kTail, 1.0f);
}

tank::ModelFileData BuildFish(const FishStyle& f, int variant) {
    // variant 0 adult, 1 female, 2 juvenile
    FishStyle s = f;
    if (variant == 1) {
        s.tail *= 0.6f;
        s.tailSpread *= 0.6f;
        s.dorsal *= 0.7f;
        s.accent = Mix(s.accent, s.back, 0.6f);
        s.fin = Mix(s.fin, {0.7f, 0.7f, 0.65f}, 0.6f);
        s.height *= 1.1f;
    } else if (variant == 2) {
        s.back = Mix(s.back, {0.8f, 0.8f, 0.75f}, 0.4f);
        s.accent = Mix(s.accent, {0.9f, 0.9f, 0.85f}, 0.4f);
        s.tail *= 0.8f;
        s.dorsal *= 0.8f;
        s.anal *= 0.8f;
    }
    const float L = s.length, H = s.height * 0.5f, W = s.width * 0.5f;
    const float zt = -L / 2, zh = L / 2;
    // The second value is an index into this list, not a bone id, and a parent must stand before
    // its children because BuildSkeleton looks up its frame. The head is the top of the chain, so
    // its rotation carries the whole fish, and both pectoral fins hang from it.
    std::vector<Bone> bones = {
        {kHead, -1, {0, 0, L * 0.2f}},
        {kMid, 0, {0, 0, 0}},
        {kRear, 1, {0, 0, -L * 0.25f}},
        {kTail, 2, {0, 0, zt + L * 0.02f}},
        {kFinL, 0, {W * 0.9f, -H * 0.35f, L * 0.15f}},
        {kFinR, 0, {-W * 0.9f, -H * 0.35f, L * 0.15f}},
    };

    // Modest tessellation: fifty fish and their reflections are drawn every frame.
    MeshBuilder m;
    const int body = m.Group(0);
    // The ring is closed by position only: the vertices at b = 0 and b = 1 coincide but stay
    // separate, so the texture can run from 0 to 1 without wrapping back.
    const int first = m.Grid(
        body, 12, 8,
        [&](float a, float b) {
            const float z = zt + a * L;
            const float p = Profile(s, a);
            const float phi = b * 2 * kPi;
            // A slightly flat belly.
            const float y = H * p * std::cos(phi) * (std::cos(phi) < 0 ? 0.85f : 1.0f);
            return V3{W * p * std::sin(phi), y, z};
        },
        1, 1, true);
    // Texture: u along the body, v around (0 and 1 on the back, 0.5 at the belly).
    (void)first;
    // Must run before other vertices are added, since it weighs everything from first up to the
    // current count.
    for (size_t i = first; i < m.VertexCount(); ++i) SpineWeight(m, int(i), m.Position(int(i)).z, bones);

    // The fins share one group (one draw): tail, dorsal, pectoral and anal fins, in that order.
    const int fins = m.Group(1, true);
    // Tail fin behind the body, forked.
    size_t before = m.VertexCount();
    m.Sheet(fins, 3, 4, [&](float a, float b) {
        const float spread = s.tailSpread * (0.25f + 0.75f * a);
        const float y = (b * 2 - 1) * spread;
        // The notch is deepest at b = 0.5 and zero at the tips. With a tail of 1.8 and a fork of
        // 0.6 it is 1.08, so the centre reaches back only 0.72 while the tips reach 1.8. Four rows
        // put a vertex exactly on the centre line.
        const float fork = s.fork * s.tail * (1.0f - std::fabs(b * 2 - 1));
        // The last term moves the root forward into the body, so no slit opens between them.
        return V3{0, y, zt - a * (s.tail - fork * a) + L * 0.03f};
    });
    for (size_t i = before; i < m.VertexCount(); ++i) m.Weight(int(i), kTail, 1.0f);

    // Dorsal fin along the back.
    before = m.VertexCount();
    m.Sheet(fins, 5, 2, [&](float a, float b) {
        const float t = 0.35f + a * 0.35f;  // along the body
        const float z = zt + t * L;
        // The factor 0.95 sinks the base slightly below the back. The sine in h brings the fin
        // down to the body at both ends, and the z term below sweeps it towards the tail.
        const float base = H * Profile(s, t) * 0.95f;
        const float h = s.dorsal * std::sin(kPi * a) * (1.0f - 0.3f * a);
        return V3{0, base + b * h, z - b * h * 0.4f};
    });
    for (size_t i = before; i < m.VertexCount(); ++i) SpineWeight(m, int(i), m.Position(int(i)).z, bones);

    // Pectoral fins.
    for (int side = 0; side < 2; ++side) {
        before = m.VertexCount();
        const Bone& b = bones[4 + side];
        const float sx = side == 0 ? 1.0f : -1.0f;
        m.Sheet(fins, 2, 2, [&](float a, float c) {
            const float len = L * 0.22f;
            // The width grows with a, so at a = 0 all vertices fall on the bone's pivot. The fin
            // can then beat about that point without its root leaving the body.
            return V3{b.pivot.x + sx * a * len * 0.6f, b.pivot.y - a * len * 0.3f + (c - 0.5f) * len * 0.35f * a,
                      b.pivot.z - a * len * 0.8f};
        });
        for (size_t i = before; i < m.VertexCount(); ++i) m.Weight(int(i), b.id, 1.0f);
    }

    // Anal fin under the rear.
    before = m.VertexCount();
    m.Sheet(fins, 3, 2, [&](float a, float b) {
        const float t = 0.12f + a * 0.3f;
        const float z = zt + t * L;
        const float base = -H * Profile(s, t) * 0.8f;
        const float h = s.anal * std::sin(kPi * a);
        return V3{0, base - b * h, z - b * h * 0.3f};
    });
    for (size_t i = before; i < m.VertexCount(); ++i) SpineWeight(m, int(i), m.Position(int(i)).z, bones);

    // Eyes.
    const int eyes = m.Group(2, true);
    before = m.VertexCount();
    // std::clamp needs its lower limit not to exceed the upper one, so L must be at least about
    // 1.67. For L = 6 and H = 0.825 the radius is 0.132 for an adult and about 0.18 for a
    // juvenile, whose eyes are larger for its body.
    const float er = std::clamp(H * (variant == 2 ? 0.22f : 0.16f), 0.1f, L * 0.06f);
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? 1.0f : -1.0f;
        const float ez = zh - L * 0.14f;
        const float ex = W * Profile(s, 0.86f) * 0.85f;
        m.Ellipsoid(eyes, {sx * ex, H * 0.25f, ez}, {er * 0.5f, er, er}, 6, 3);
    }
    for (size_t i = before; i < m.VertexCount(); ++i) m.Weight(int(i), kHead, 1.0f);

    tank::ModelFileData d;
    d.header.kind = 0;
    d.header.catalogueId = f.id;
    SetName(d.header, f.name);
    d.header.price = f.price;
    d.header.scale = 1.0f;
    d.header.sizeFactor = L + s.tail * 0.5f;
    d.header.textureCount = 3;
    V3 lo, hi;
    // Needs the finished mesh, as it measures the vertices made so far. The footprint is simply
    // the x, y, z bounds again.
    m.Bounds(lo, hi);
    SetBounds(d.header, lo, hi);
    const float fl[3] = {lo.x, lo.y, lo.z}, fh[3] = {hi.x, hi.y, hi.z};
    memcpy(d.header.footprintMin, fl, 12);
    memcpy(d.header.footprintMax, fh, 12);

    d.mesh.meshes.push_back(m.Mesh());
    // BuildSkeleton copies the weights into the frames, so every Weight call has to come before
    // it.
    d.mesh.root = BuildSkeleton(bones, m);

    // One timeline: swim cycle 0..128, left bend 128..256, right bend 256..384, fin beat 384..512.
    AnimationRecord anim;
    anim.id = 0;
    // The subtraction is unsigned; each caller passes a start that is not later than t, so it
    // cannot wrap.
    auto phase = [](uint32_t t, uint32_t a) { return float(t - a) / 128.0f; };
    auto swimAngle = [&](float amp, float lag) {
        // Captured by value because the returned function outlives this call and its parameters
        // amp and lag.
        return [=](uint32_t t) -> float {
            // The lag delays each bone behind the one ahead, so the bend travels down the body. At
            // t = 32 the head stands at -3 degrees, the middle at about 5 and the tail at about
            // -5.5. Frames 0 and 128 give the same angle, so the cycle can repeat without a jump.
            if (t <= 128) return amp * std::sin(2 * kPi * phase(t, 0) - lag);
            // Half a sine: the bend starts from straight, peaks at frame 192 and is back at zero
            // at 256. The head, the one bone with lag 0, turns 10 degrees and the others 18, each
            // on top of its parent's turn.
            if (t <= 256) return (lag > 0 ? 18.0f : 10.0f) * std::sin(kPi * phase(t, 128));
            if (t <= 384) return -(lag > 0 ? 18.0f : 10.0f) * std::sin(kPi * phase(t, 256));
            return amp * 1.4f * std::sin(2 * kPi * phase(t, 384) - lag);
        };
    };
    const V3 up{0, 1, 0};
    anim.tracks.push_back(RotationTrack(bones[0], bones, up, 512, 8, swimAngle(-3.0f, 0.0f)));
    anim.tracks.push_back(RotationTrack(bones[1], bones, up, 512, 8, swimAngle(6.0f, 0.6f)));
    anim.tracks.push_back(RotationTrack(bones[2], bones, up, 512, 8, swimAngle(13.0f, 1.2f)));
    anim.tracks.push_back(RotationTrack(bones[3], bones, up, 512, 8, swimAngle(24.0f, 1.8f)));
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? 1.0f : -1.0f;
        // The sign of sx mirrors the angle, so both fins rise and fall together. The beat grows
        // from 12 to 35 degrees at frame 384, where the sine is zero, so the fin does not jump.
        anim.tracks.push_back(RotationTrack(bones[4 + side], bones, {0, 0, 1}, 512, 8, [=](uint32_t t) -> float {
            const float beat = t >= 384 ? 35.0f : 12.0f;
            return sx * beat * std::sin(2 * kPi * float(t % 128) / 128.0f);
        }));
    }
    d.mesh.animations.push_back(std::move(anim));

    // Left empty here; AddFish fills it in before the file is written.
    d.species = {};
    // The pictures follow the material numbers of the groups: 0 body, 1 fins, 2 eyes. The seed
    // differs for each species and variant but is fixed, so every build gives the same pictures.
    d.images.push_back(Single(BodyTexture(s, 11 + f.id * 7 + variant)));
    d.images.push_back(Single(FinTexture(s)));
    d.images.push_back(Single(EyeTexture()));

    tank::FishAnimationTable& t = d.fishAnimation;
    // Every slot starts as the swim cycle with a bone list of end marks only. The channel calls
    // below overwrite just the front of a list, so up to four ids still have an end mark after
    // them.
    for (int i = 0; i < tank::kAnimationCount; ++i) {
        t.firstFrame[i] = 0;
        t.length[i] = 128;
        for (int k = 0; k < 5; ++k) t.boneIds[i][k] = tank::kBoneListEnd;
    }
    auto channel = [&](int i, int32_t firstFrame, std::initializer_list<uint16_t> ids) {
        t.firstFrame[i] = firstFrame;
        t.length[i] = 128;
        int k = 0;
        for (uint16_t id : ids) t.boneIds[i][k++] = id;
    };
    // The first frames point into the timeline above: 384 is the fin beat, 128 the left bend and
    // 256 the right bend. Moving a section there means changing these numbers too.
    channel(11, 384, {kTail});
    channel(12, 128, {kHead, kMid, kRear});
    channel(13, 256, {kHead, kMid, kRear});
    channel(16, 384, {kFinL});
    channel(17, 384, {kFinR});
    channel(18, 384, {kFinL});
    channel(19, 384, {kFinR});
    return d;
}

// Species blocks: a mid-sized fish tuned per species. Every divisor is non-zero.
sim::SpeciesBlock Species(const FishStyle& f) {
    using namespace sim;
    SpeciesBlock b{};
    // Lengths are stored as integers of 1/10000 model unit. A body of 6 units gives a head length
    // of 30000, and with a tail of 1.8 the tail length is about -39000, negative because it lies
    // behind the centre.
    b[SV_HEAD_LENGTH] = int32_t(f.length * 0.5f * 10000);
    b[SV_TAIL_LENGTH] = -int32_t((f.length * 0.5f + f.tail * 0.5f) * 10000);
    // Slim fish count as at least 0.4 of their length: a fish 6 long and 1.65 high gets about
    // 24000, not 16500.
    b[SV_BODY_SIZE] = int32_t(std::max(f.height, f.length * 0.4f) * 10000);
    b[SV_BODY_WIDTH] = int32_t(std::max(f.width, 0.4f) * 10000);
    b[SV_CRUISE_SPEED] = f.cruise;
    b[SV_MAX_SPEED] = f.maxSpeed;
    b[SV_DRAG_DIVISOR] = 16;
    b[SV_TURN_PERIOD] = 1;
    b[SV_RATE_SCALE] = 64;
    b[SV_MAX_PITCH] = 300;
    b[SV_TURN_THRESHOLD] = 48;
    b[SV_TURN_AMOUNT] = 24;
    b[SV_RATE_FACTOR] = 1;
    b[SV_PITCH_AMOUNT] = 16;
    b[SV_PITCH_AMOUNT2] = 8;
    b[SV_BURST_TURN] = 40;
    b[SV_BURST_PITCH] = 16;
    b[SV_TURN_SHIFT] = 10;
    b[SV_MOOD_ROLL] = 300;
    b[SV_INERTIA] = 2;
    b[SV_REST_RATE] = 3000;
    b[SV_BURST_DURATION] = 30;
    b[SV_TURN_ANIM_FACTOR] = 2;
    b[SV_SWIM_RATE_FACTOR] = 1;
    b[SV_REPEAT_FACTOR] = 4;
    b[SV_SURFACE_DROP] = 10000;
    // The texture pattern decides this as well: only striped fish school, so giving a species
    // another pattern also changes its behaviour. The distance below is one and a half body
    // lengths.
    b[SV_SCHOOLING] = f.pattern == 0 ? 1 : 0;
    b[SV_SCHOOL_DISTANCE] = int32_t(f.length * 15000);
    b[SV_FIN_RATE0] = 400;
    b[SV_FIN_RATE1] = 90;
    b[SV_FIN_RATE2] = 300;
    b[SV_FIN_RATE3] = 60;
    b[SV_FIN_RATE4] = 8;
    b[SV_BIRTH_SIZE_PERCENT] = 30;
    b[SV_MATURITY_DAYS] = 30;
    b[SV_OLD_AGE_DAYS] = 400;
    b[SV_FOOD_NEED_PERCENT] = 20;
    b[SV_STARVE_DAMAGE_PERCENT] = 10;
    b[SV_FRAILTY_YOUNG_MIN] = 1;
    b[SV_FRAILTY_YOUNG_MAX] = 5;
    b[SV_FRAILTY_ADULT_MIN] = 1;
    b[SV_FRAILTY_ADULT_MAX] = 3;
    b[SV_FRAILTY_OLD_MIN] = 3;
    b[SV_FRAILTY_OLD_MAX] = 8;
    b[SV_FERTILITY_MIN] = 40;
    b[SV_FERTILITY_MAX] = 80;
    b[SV_STANDARD_SIZE] = 16384;
    b[SV_DRIVE_HUNGER] = 1;
    b[SV_DRIVE_FEW] = 1;
    b[SV_MIN_DRIVE_PERCENT] = 20;
    b[SV_APPETITE_PERCENT] = 30;
    b[SV_ACTIVITY_WEIGHT0] = 10;
    b[SV_ACTIVITY_WEIGHT1] = 10;
    b[SV_ACTIVITY_WEIGHT2] = 10;
    b[SV_ACTIVITY_ROLL] = 200;
    const int32_t idle[12] = {20, 30, 20, 5, 15, 30, 3, 3, 3, 3, 4, 4};
    // Relies on the twelve idle weights having consecutive indices from SV_IDLE_WEIGHT0 on.
    for (int i = 0; i < 12; ++i) b[SV_IDLE_WEIGHT0 + i] = idle[i];
    return b;
}

// The values are matched to FishStyle by position, so a new field in the struct needs a value at
// the same place in every entry.
const FishStyle kFish[] = {
    {1,
     u"Blue Streak",
     "streak",
     4.0f,
     1.1f,
     0.7f,
     1.2f,
     0.6f,
     0.6f,
     0.5f,
     0.4f,
     1.0f,
     {0.25f, 0.35f, 0.5f},
     {0.85f, 0.88f, 0.9f},
     {0.1f, 0.8f, 1.0f},
     {0.9f, 0.3f, 0.25f},
     0,
     120,
     40000,
     90000},
    {2,
     u"Banded Angel",
     "angel",
     4.2f,
     3.6f,
     0.6f,
     1.4f,
     1.2f,
     0.2f,
     2.4f,
     2.4f,
     0.8f,
     {0.75f, 0.75f, 0.7f},
     {0.95f, 0.95f, 0.9f},
     {0.1f, 0.1f, 0.12f},
     {0.9f, 0.9f, 0.85f},
     1,
     350,
     25000,
     60000},
    {3,
     u"Lyre Guppy",
     "guppy",
     3.2f,
     0.9f,
     0.6f,
     2.6f,
     1.3f,
     0.0f,
     0.6f,
     0.3f,
     1.0f,
     {0.45f, 0.5f, 0.45f},
     {0.9f, 0.85f, 0.7f},
     {1.0f, 0.45f, 0.1f},
     {0.7f, 0.25f, 0.8f},
     2,
     80,
     30000,
     70000},
    {4,
     u"Gold Comet",
     "comet",
     5.5f,
     2.6f,
     1.9f,
     3.0f,
     1.5f,
     0.7f,
     1.0f,
     0.6f,
     0.6f,
     {0.95f, 0.45f, 0.05f},
     {1.0f, 0.8f, 0.45f},
     {1.0f, 0.95f, 0.6f},
     {1.0f, 0.6f, 0.2f},
     3,
     200,
     35000,
     75000},
};

// Model units are centimetres; the styles above are drawn a little larger so that the fish read well
// in a tank a metre long.
FishStyle Scaled(FishStyle f, float k) {
    // Only lengths are scaled. Fork and fullness are ratios and stay, and so do the two speeds.
    // With k = 1.5 a body of 4 becomes 6.
    f.length *= k;
    f.height *= k;
    f.width *= k;
    f.tail *= k;
    f.tailSpread *= k;
    f.dorsal *= k;
    f.anal *= k;
    return f;
}

}  // namespace

void AddFish(std::vector<ContentFile>& out) {
    // Gives ten files: adult and juvenile for all four species, and a female for the guppy and the
    // comet, whose patterns are 2 and 3.
    for (const FishStyle& style : kFish) {
        const FishStyle f = Scaled(style, 1.5f);
        for (int variant = 0; variant < 3; ++variant) {
            if (variant == 1 && f.pattern != 2 && f.pattern != 3) continue;  // females only where they differ
            tank::ModelFileData d = BuildFish(f, variant);
            // Built from the unchanged f, so all variants of a species behave alike, whatever
            // their fins look like.
            d.species = Species(f);
            // Indexed by variant, so the order must stay adult, female, juvenile, as in BuildFish.
            static const char* suffix[3] = {"", "_f", "_j"};
            out.push_back({std::string("brine fish/") + f.file + suffix[variant] + ".fshx", tank::WriteModelFile(d)});
        }
    }
}

}  // namespace content
