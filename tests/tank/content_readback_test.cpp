// The generated default content read back through the readers: every file parses, writes back to the
// same bytes, and holds what the catalogues and the engine expect of it.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ModelFixtures.h"
#include "tank/ContentModels.h"
#include "tank/TankErrors.h"
#include "tank/TankObjects.h"

using namespace tank;

namespace {

class GeneratedContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_files = new std::vector<content::ContentFile>(content::BuildTankContent()); }
    static void TearDownTestSuite() { delete s_files; }
    static std::vector<content::ContentFile>* s_files;

    static std::vector<const content::ContentFile*> Matching(const std::string& prefix, const std::string& ext) {
        std::vector<const content::ContentFile*> out;
        for (const auto& f : *s_files)
            if (f.path.rfind(prefix, 0) == 0 && f.path.size() > ext.size() &&
                f.path.compare(f.path.size() - ext.size(), ext.size(), ext) == 0)
                out.push_back(&f);
        return out;
    }
    static ModelFileData Read(const content::ContentFile& f) {
        std::u16string name(f.path.begin(), f.path.end());
        const int32_t kind = ModelKindFromFileName(name.c_str());
        tanktest::MemoryFile file(f.bytes);
        CFileStream in(file.f);
        ModelFileData d;
        EXPECT_TRUE(ReadModelFile(in, kind, d)) << f.path << " error " << in.Error();
        EXPECT_EQ(in.Remaining(), 0u) << f.path;
        return d;
    }
};
std::vector<content::ContentFile>* GeneratedContent::s_files = nullptr;

int32_t Depth(const CMeshFrame& f) {
    int32_t d = 0;
    for (const auto& c : f.children) d = std::max(d, Depth(*c));
    return d + 1;
}

}  // namespace

TEST_F(GeneratedContent, EveryModelReadsBackAndRoundTrips) {
    int models = 0;
    for (const auto& f : *s_files) {
        if (f.path.find(".bckx") != std::string::npos || f.path == "surface.flrx") continue;
        SCOPED_TRACE(f.path);
        ModelFileData d = Read(f);
        EXPECT_EQ(WriteModelFile(d), f.bytes);
        char16_t name[64];
        EXPECT_TRUE(CopyName(d.header.name, kModelNameChars, name));
        EXPECT_NE(name[0], 0);
        EXPECT_LE(d.header.textureCount, kMaxTextures);
        ++models;
    }
    EXPECT_GE(models, 4 + 2 + 4 + 3 + 3 + 4);
}

TEST_F(GeneratedContent, ImageSetsAndSurfaceReadBack) {
    const auto floors = Matching("floors/floor_", ".bckx");
    const auto backs = Matching("backgrounds/background_", ".bckx");
    EXPECT_GE(floors.size(), 4u);
    EXPECT_GE(backs.size(), 8u);
    for (auto* list : {&floors, &backs})
        for (const auto* f : *list) {
            tanktest::MemoryFile file(f->bytes);
            CFileStream in(file.f);
            BackdropFileData d;
            ASSERT_TRUE(ReadBackdropFile(in, d)) << f->path;
            EXPECT_EQ(WriteBackdropFile(d), f->bytes);
            EXPECT_GE(d.head.imageCount, 1);
        }
    std::set<std::string> names;
    for (const auto* f : backs) names.insert(f->path);
    for (int i = 1; i <= 4; ++i) {
        char a[64], b[64];
        snprintf(a, sizeof a, "backgrounds/background_%02d.bckx", i);
        snprintf(b, sizeof b, "backgrounds/background_%02d_r.bckx", i);
        EXPECT_TRUE(names.count(a) && names.count(b)) << i;
    }
    const auto surface = Matching("surface.flrx", "");
    ASSERT_EQ(surface.size(), 1u);
    tanktest::MemoryFile file(surface[0]->bytes);
    CFileStream in(file.f);
    SurfaceFileData s;
    ASSERT_TRUE(ReadSurfaceFile(in, s));
    EXPECT_EQ(WriteSurfaceFile(s), surface[0]->bytes);
}

TEST_F(GeneratedContent, FishHaveBonesASwimCycleAndSoundSpecies) {
    const auto fish = Matching("brine fish/", ".fshx");
    int adults = 0, juveniles = 0;
    std::set<int32_t> ids;
    for (const auto* f : fish) {
        SCOPED_TRACE(f->path);
        const ModelFileData d = Read(*f);
        const bool juvenile = f->path.find("_j.fshx") != std::string::npos;
        const bool variant = juvenile || f->path.find("_f.fshx") != std::string::npos;
        juveniles += juvenile;
        if (!variant) {
            ++adults;
            ids.insert(d.header.catalogueId);
        }
        EXPECT_GE(Depth(*d.mesh.root), 5);  // root and a spine of four bones
        ASSERT_EQ(d.mesh.animations.size(), 1u);
        EXPECT_GE(d.mesh.animations[0].tracks.size(), 4u);
        EXPECT_GE(d.mesh.meshes[0].groups.size(), 2u);  // body and fins
        EXPECT_NE(d.mesh.meshes[0].groups[1].translucent, 0);
        // The tail channel names a bone that has a track.
        const uint16_t tailBone = d.fishAnimation.boneIds[11][0];
        bool found = false;
        for (const auto& t : d.mesh.animations[0].tracks) found |= t.boneId == tailBone;
        EXPECT_TRUE(found);
        for (int i = 0; i < kAnimationCount; ++i) EXPECT_GT(d.fishAnimation.length[i], 0);
        const sim::SpeciesBlock& b = d.species;
        for (int v : {sim::SV_DRAG_DIVISOR, sim::SV_TURN_PERIOD, sim::SV_RATE_SCALE, sim::SV_RATE_FACTOR,
                      sim::SV_TURN_ANIM_FACTOR, sim::SV_SWIM_RATE_FACTOR, sim::SV_MATURITY_DAYS, sim::SV_BODY_SIZE,
                      sim::SV_BODY_WIDTH, sim::SV_STANDARD_SIZE, sim::SV_CRUISE_SPEED, sim::SV_MAX_SPEED})
            EXPECT_NE(b[v], 0) << "species value " << v;
        EXPECT_LT(b[sim::SV_CRUISE_SPEED], b[sim::SV_MAX_SPEED]);
        EXPECT_GT(d.header.sizeFactor, 1.0f);
    }
    EXPECT_GE(adults, 4);
    EXPECT_GE(juveniles, 4);
    EXPECT_EQ(ids.size(), size_t(adults));
}

TEST_F(GeneratedContent, PlantsSwayOnChainedBones) {
    const auto plants = Matching("basic/", ".plnx");
    EXPECT_GE(plants.size(), 3u);
    for (const auto* f : plants) {
        SCOPED_TRACE(f->path);
        const ModelFileData d = Read(*f);
        EXPECT_EQ(d.Kind(), 3);
        EXPECT_GE(Depth(*d.mesh.root), 4);
        const PlantAnimationBlock& b = d.plantAnimation;
        ASSERT_GE(b.entryCount, 3);
        for (int i = 0; i < b.entryCount; ++i) {
            EXPECT_GT(b.scale[i], 0);
            EXPECT_NE(b.boneIds[i][0], kBoneListEnd);
        }
        EXPECT_GT(d.header.footprintMax[1], 5.0f);
    }
}

TEST_F(GeneratedContent, DecorationsAndEquipmentCarryMarkersAndTypes) {
    const auto decorations = Matching("basic/", ".b3dx");
    EXPECT_GE(decorations.size(), 3u);
    for (const auto* f : decorations) {
        const ModelFileData d = Read(*f);
        EXPECT_FALSE(d.markers.spheres.empty()) << f->path;
        EXPECT_LT(d.header.footprintMin[0], d.header.footprintMax[0]) << f->path;
    }
    std::map<int32_t, int> types;
    std::set<int32_t> ids;
    std::map<int32_t, std::set<int32_t>> variants;  // listed filter or timer id -> its variants' ids
    for (const auto* f : Matching("equipment/", ".b3dx")) {
        const ModelFileData d = Read(*f);
        ids.insert(d.header.catalogueId);
        if ((d.header.equipmentType == 1 || d.header.equipmentType == 2) && d.header.catalogueId > 1000) {
            variants[d.header.catalogueId % 1000].insert(d.header.catalogueId);
            continue;
        }
        ++types[d.header.equipmentType];
        if (d.header.equipmentType == 6) {
            ASSERT_EQ(d.markers.lights.size(), 1u) << f->path;
            const tank::MarkerLightRecord& light = d.markers.lights[0];
            EXPECT_NE(light.glowMaterial, light.litMaterial);
            // A spot under the hood that shines down: direction (0, -1, 0), inner cosine above the outer.
            EXPECT_EQ(light.values[3], 0.0f) << f->path;
            EXPECT_EQ(light.values[4], -1.0f) << f->path;
            EXPECT_EQ(light.values[5], 0.0f) << f->path;
            EXPECT_GT(light.more[0], light.more[1]) << f->path;
            EXPECT_GT(light.more[1], 0.0f) << f->path;
        }
        if (d.header.equipmentType == 3) {
            EXPECT_EQ(d.markers.emitters.size(), 1u);
        }
    }
    EXPECT_GE(types[6], 2);  // a light per tank size
    EXPECT_EQ(types[1], 1);
    EXPECT_EQ(types[2], 1);
    EXPECT_EQ(types[3], 1);
    // The filter and the timer device each have a variant per tank type: listed id + 1000 x type.
    std::set<int32_t> perTank[2];
    for (const content::TankSize& t : content::TankSizes()) {
        perTank[0].insert(311 + 1000 * t.id);
        perTank[1].insert(321 + 1000 * t.id);
    }
    EXPECT_EQ(variants.size(), 2u);
    EXPECT_EQ(variants[311], perTank[0]);
    EXPECT_EQ(variants[321], perTank[1]);
    for (const auto* f : decorations) ids.insert(Read(*f).header.catalogueId);
    for (const auto* f : Matching("basic/", ".plnx")) ids.insert(Read(*f).header.catalogueId);
    EXPECT_EQ(ids.size(), Matching("equipment/", ".b3dx").size() + decorations.size() + 3);
}

TEST_F(GeneratedContent, TanksFollowTheMaterialConvention) {
    const auto tanks = Matching("tanks/", ".tnkx");
    ASSERT_GE(tanks.size(), 1u);
    for (const auto* f : tanks) {
        SCOPED_TRACE(f->path);
        const ModelFileData d = Read(*f);
        const int32_t a = d.tank.firstFloorMaterial, b = d.tank.lastFloorMaterial;
        std::set<int32_t> materials;
        for (const auto& g : d.mesh.meshes[0].groups) materials.insert(g.material);
        EXPECT_TRUE(materials.count(a - 1) || a == 0);  // a background panel
        for (int32_t m = a; m <= b + 3; ++m) EXPECT_TRUE(materials.count(m)) << m;
        EXPECT_EQ(static_cast<int32_t>(d.images.size()), d.header.textureCount - b - 1);
        EXPECT_EQ(d.tank.innerMin[0], 0.0f);
        EXPECT_EQ(d.tank.innerMin[2], 0.0f);
        EXPECT_GT(d.header.boundsMax[1], 10.0f);  // water level
        EXPECT_LE(d.header.boundsMax[1], d.tank.innerMax[1]);
    }
}

TEST_F(GeneratedContent, SharedModels) {
    std::map<std::string, ModelFileData> m;
    for (const char* name : {"bubble.b3dx", "caustholder.b3dx", "beam.b3dx", "food.b3dx"}) {
        const auto found = Matching(name, "");
        ASSERT_EQ(found.size(), 1u) << name;
        m[name] = Read(*found[0]);
    }
    ASSERT_EQ(m["beam.b3dx"].mesh.meshes[0].groups.size(), 1u);
    EXPECT_EQ(m["beam.b3dx"].mesh.meshes[0].groups[0].TriangleCount(), 2);
    EXPECT_GE(m["caustholder.b3dx"].header.textureCount, 8);
    EXPECT_GT(m["bubble.b3dx"].mesh.meshes[0].groups[0].TriangleCount(), 8);
}

namespace {

// The texts a model object takes from the name field of its header.
struct ModelTexts {
    std::u16string name, zooName, description;
};
ModelTexts TextsOf(const ModelHeaderRecord& h) {
    CBasic3DObject_DX model;
    model.ApplyHeader(h);
    return {model.m_szName, model.m_szZooName, model.m_szDescription};
}

TEST_F(GeneratedContent, EveryShopItemCarriesADescriptionAndEveryFishASecondName) {
    for (const auto& f : *s_files) {
        const bool fish = f.path.rfind("brine fish/", 0) == 0;
        const bool item = fish || f.path.rfind("basic/", 0) == 0 || f.path.rfind("equipment/", 0) == 0 ||
                          f.path.rfind("marine creature/", 0) == 0 || f.path.rfind("tanks/", 0) == 0;
        if (!item) continue;
        SCOPED_TRACE(f.path);
        const ModelTexts t = TextsOf(Read(f).header);
        EXPECT_FALSE(t.name.empty());
        EXPECT_GT(t.description.size(), 20u);
        EXPECT_EQ(t.zooName.empty(), !fish);
        EXPECT_NE(t.description, t.name);
    }
}

TEST(ModelHeaderTexts, EachTextNeedsItsTerminatorInsideItsSlot) {
    struct Case {
        const char* what;
        int32_t fillFrom, fillTo;  // characters filled with 'x' (no terminator there)
        std::u16string zoo, description;
    } cases[] = {
        {"every slot terminated", 0, 0, u"Zoo", u"Desc"},
        {"second name runs to its slot's end", kZooNameAt, kDescriptionAt, u"", u"Desc"},
        {"description runs to the field's end", kDescriptionAt, kModelNameChars, u"Zoo", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelHeaderRecord h{};
        const std::u16string name = u"Name", zoo = u"Zoo", description = u"Desc";
        std::copy(name.begin(), name.end(), h.name);
        std::copy(zoo.begin(), zoo.end(), h.name + kZooNameAt);
        std::copy(description.begin(), description.end(), h.name + kDescriptionAt);
        for (int32_t i = c.fillFrom; i < c.fillTo; ++i) h.name[i] = u'x';
        const ModelTexts t = TextsOf(h);
        EXPECT_EQ(t.name, u"Name");
        EXPECT_EQ(t.zooName, c.zoo);
        EXPECT_EQ(t.description, c.description);
    }
}

}  // namespace
