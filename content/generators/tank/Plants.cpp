// Plants: leaves on chains of bones that sway with the engine's segment phases.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ContentModels.h"
#include "MeshBuilder.h"
#include "Paint.h"

namespace content {

namespace {

// One species. spread is a fraction of the leaf's length: the tip leans out by spread x length.
struct PlantStyle {
    int id;
    const char16_t* name;
    const char* file;
    int leaves, segments;
    float height, width, spread;  // leaf length, leaf width, lean outwards
    Rgb base, tip;
    int price;
    float sway;  // degrees per segment
};

tank::ImageData LeafTexture(const PlantStyle& p, uint32_t seed) {
    return Paint(32, 128, [&](float u, float v) {
        // v from the tip (0) to the base (1); u across the leaf.
        Rgb c = Mix(p.tip, p.base, v);
        // A narrow bright line along the middle: full strength at u = 0.5, about 37% at 0.57.
        const float vein = std::exp(-std::pow((u - 0.5f) * 14.0f, 2.0f));
        c = Mix(c, {c.r * 1.3f, c.g * 1.3f, c.b * 1.2f}, vein * 0.5f);
        c = Mix(c, {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f}, Fractal(u, v, 4, seed, 3) * 0.6f);
        // The sixth power keeps the leaf opaque across most of its width. Alpha starts to fall at
        // about 83% of the way from the middle to the edge and reaches 0 there.
        const float edge = 1.0f - std::pow(std::fabs(u - 0.5f) * 2.0f, 6.0f);
        return Argb(c, std::clamp(edge * 1.5f, 0.0f, 1.0f));
    });
}

// Builds each leaf as its own chain of bones with a sheet bound to it, then adds the sway tracks
// and the bone lists. Bones are stored leaf by leaf, so bone s of a leaf is at leaf x segments +
// s; the loops below depend on that order.
tank::ModelFileData BuildPlant(const PlantStyle& p) {
    MeshBuilder m;
    const int g = m.Group(0, true);
    std::vector<Bone> bones;
    std::vector<float> leafPhase;
    uint16_t nextId = 1;
    for (int leaf = 0; leaf < p.leaves; ++leaf) {
        const float ang = leaf * 2.39996f;  // golden angle around the stem
        const float dir[2] = {std::cos(ang), std::sin(ang)};
        const float len = p.height * (0.7f + 0.3f * std::fabs(std::sin(leaf * 1.7f)));
        const float seg = len / p.segments;
        const int firstBone = static_cast<int>(bones.size());
        for (int s = 0; s < p.segments; ++s) {
            const float t = float(s) / p.segments;
            // The lean grows with the square of the height, so leaves rise steeply and arch
            // outwards. The sheet below uses the same curve; if only one of them changed, the leaf
            // would no longer lie along its bones.
            const float lean = p.spread * t * t * len;
            // The lowest bone of a leaf has no parent (-1), and the others hang on the one before,
            // so a parent precedes its children in the list.
            bones.push_back(
                {nextId++, s == 0 ? -1 : firstBone + s - 1, {dir[0] * (lean + 0.3f), s * seg, dir[1] * (lean + 0.3f)}});
        }
        leafPhase.push_back(leaf * 0.9f);
        // Marks where this leaf's vertices begin, so that the weights below leave earlier leaves
        // alone.
        const size_t before = m.VertexCount();
        const float w = p.width;
        m.Sheet(g, 1, p.segments * 2, [&](float a, float b) {
            const float t = 1.0f - b;  // base at b = 1
            const float lean = p.spread * t * t * len + 0.3f;
            // The width swells from the base to a little below the middle and narrows to the tip,
            // where the added 0.05 keeps the sheet from closing to a point.
            const float half = w * 0.5f * std::sin(kPi * std::min(1.0f, t * 0.9f + 0.1f)) + 0.05f;
            const float side = (a - 0.5f) * 2.0f * half;
            return V3{dir[0] * lean - dir[1] * side, t * len, dir[1] * lean + dir[0] * side};
        });
        for (size_t i = before; i < m.VertexCount(); ++i) {
            // Height counted in segments. At 2.25 a vertex takes 0.75 from bone 2 and 0.25 from
            // bone 3, which bends the leaf smoothly.
            const float y = m.Position(int(i)).y / seg;
            const int s0 = std::clamp(static_cast<int>(y), 0, p.segments - 1);
            const int s1 = std::min(s0 + 1, p.segments - 1);
            const float f = std::clamp(y - s0, 0.0f, 1.0f);
            m.Weight(int(i), bones[firstBone + s0].id, 1.0f - f);
            // In the top segment there is no next bone, so the same bone receives both parts and
            // the weights still add up to 1.
            if (s1 != s0)
                m.Weight(int(i), bones[firstBone + s1].id, f);
            else
                m.Weight(int(i), bones[firstBone + s0].id, f);
        }
    }

    tank::ModelFileData d;
    d.header.kind = 3;
    d.header.catalogueId = p.id;
    SetName(d.header, p.name);
    d.header.price = p.price;
    d.header.scale = 1.0f;
    d.header.sizeFactor = 1.0f;
    d.header.textureCount = 1;
    d.header.markersPresent = 1;
    V3 lo, hi;
    m.Bounds(lo, hi);
    SetBounds(d.header, lo, hi);
    // A square round the stem with 60% of the widest reach, so the overhanging tips do not count
    // in full.
    const float r = std::max({std::fabs(lo.x), std::fabs(hi.x), std::fabs(lo.z), std::fabs(hi.z)}) * 0.6f;
    const float fl[3] = {-r, 0, -r}, fh[3] = {r, hi.y, r};
    memcpy(d.header.footprintMin, fl, 12);
    memcpy(d.header.footprintMax, fh, 12);
    d.mesh.meshes.push_back(m.Mesh());
    d.mesh.root = BuildSkeleton(bones, m);

    // Sway cycle 0..128; every segment bends a little more than the one below it.
    AnimationRecord anim;
    for (size_t i = 0; i < bones.size(); ++i) {
        const int leaf = static_cast<int>(i) / p.segments;
        const float ang = leaf * 2.39996f;
        // Horizontal and at right angles to the leaf's direction, so the leaf swings outwards and
        // back, not sideways.
        const V3 axis{-std::sin(ang), 0, std::cos(ang)};
        const float amp = p.sway, ph = leafPhase[leaf];
        anim.tracks.push_back(RotationTrack(bones[i], bones, axis, 128, 8, [=](uint32_t t) {
            // One full sine over 128 ticks, so the end meets the start. The leaf's phase keeps the
            // leaves out of step. Turns add up along the chain: five segments of 4 degrees bend a
            // Ribbon Grass tip by up to 20.
            return amp * std::sin(2 * kPi * float(t) / 128.0f + ph);
        }));
    }
    d.mesh.animations.push_back(std::move(anim));
    d.images.push_back(Single(LeafTexture(p, p.id)));
    d.markers.points.push_back({0, hi.y * 0.5f, 0, 1});

    tank::PlantAnimationBlock& b = d.plantAnimation;
    b.sharedDrive = 0;
    // The loop below writes one entry per segment without a check, so segments must not exceed
    // kPlantEntries.
    b.entryCount = p.segments;
    // Fills the lists with the end mark first, because plants with few leaves use just the front
    // of a row.
    for (int s = 0; s < tank::kPlantEntries; ++s)
        for (int k = 0; k < tank::kPlantBonesPerEntry; ++k) b.boneIds[s][k] = tank::kBoneListEnd;
    for (int s = 0; s < p.segments; ++s) {
        b.offset[s] = 0;
        b.scale[s] = 128;
        // Row s collects bone s of the leaves. For Ribbon Grass, segment 2 of leaf 3 is index 3 x
        // 5 + 2 = 17, with id 18. Leaves beyond the row's capacity are left out of the list.
        for (int leaf = 0; leaf < p.leaves && leaf < tank::kPlantBonesPerEntry; ++leaf)
            b.boneIds[s][leaf] = bones[leaf * p.segments + s].id;
    }
    return d;
}

const PlantStyle kPlants[] = {
    {201,
     u"Ribbon Grass",
     "ribbongrass.plnx",
     9,
     5,
     22.0f,
     1.0f,
     0.25f,
     {0.15f, 0.35f, 0.1f},
     {0.55f, 0.85f, 0.3f},
     40,
     4.0f},
    {202,
     u"Broad Sword",
     "broadsword.plnx",
     7,
     4,
     16.0f,
     3.2f,
     0.5f,
     {0.1f, 0.3f, 0.12f},
     {0.35f, 0.7f, 0.3f},
     60,
     3.0f},
    {203,
     u"Red Feather",
     "redfeather.plnx",
     12,
     4,
     12.0f,
     1.6f,
     0.7f,
     {0.35f, 0.12f, 0.08f},
     {0.85f, 0.35f, 0.25f},
     90,
     5.0f},
};

// A sea anemone: many short tentacles that sway like leaves.
const PlantStyle kAnemone = {401,  u"Sea Anemone",      "anemone.plnx",      14,  3,   5.0f, 0.5f,
                             0.9f, {0.55f, 0.2f, 0.3f}, {0.95f, 0.6f, 0.7f}, 120, 6.0f};

}  // namespace

// The anemone is built exactly like a plant but filed with the creatures; AddCreatures calls this
// before adding the starfish.
void AddCreaturePlants(std::vector<ContentFile>& out) {
    out.push_back({std::string("marine creature/") + kAnemone.file, tank::WriteModelFile(BuildPlant(kAnemone))});
}

void AddPlants(std::vector<ContentFile>& out) {
    for (const PlantStyle& p : kPlants)
        out.push_back({std::string("basic/") + p.file, tank::WriteModelFile(BuildPlant(p))});
}

}  // namespace content
