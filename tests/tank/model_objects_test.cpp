// The model classes' CPU side on a recording device: loading, textures, groups and materials, the fish's
// swim animation and work groups, plant sway, bubbles and the tank's material convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ModelFixtures.h"
#include "RecordingDevice.h"
#include "tank/ContentModels.h"
#include "tank/ModelReader.h"
#include "tank/TankErrors.h"

using namespace tank;

namespace {

class ModelObjects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dev.device, nullptr);
        ASSERT_NE(dev.recording, nullptr);
        reader.m_pDevice = dev.device;
    }
    // Reads a model of its kind from bytes.
    template <class T>
    bool Load(T& object, const std::vector<uint8_t>& bytes, bool preview = false) {
        reader.m_nLastError = 0;
        return LoadKeepingTheCode(object, bytes, preview);
    }
    // The read alone, after whatever code an earlier read left.
    template <class T>
    bool LoadKeepingTheCode(T& object, const std::vector<uint8_t>& bytes, bool preview = false) {
        tanktest::MemoryFile file(bytes);
        reader.m_pFile = file.f;
        bool ok;
        if constexpr (std::is_same_v<T, CFishObject_DX>)
            ok = reader.ReadFishModel(&object, preview);
        else if constexpr (std::is_same_v<T, CPlantObject_DX>)
            ok = reader.ReadPlantModel(&object, preview);
        else if constexpr (std::is_same_v<T, CTankObject_DX>)
            ok = reader.ReadTankModel(&object);
        else
            ok = reader.ReadBasicModel(&object, preview);
        reader.m_pFile = nullptr;
        return ok;
    }
    static const content::ContentFile& Generated(const std::string& path) {
        static const std::vector<content::ContentFile> files = content::BuildTankContent();
        for (const auto& f : files)
            if (f.path == path) return f;
        ADD_FAILURE() << "no " << path;
        return files[0];
    }
    // The first float of the first vertex each draw read (the fixtures put the group number there).
    std::vector<float> DrawnX() const {
        std::vector<float> xs;
        for (const auto& d : dev.recording->draws) {
            float x = -1;
            if (d.vertices[0].size() >= 4) memcpy(&x, d.vertices[0].data(), 4);
            xs.push_back(x);
        }
        return xs;
    }

    tanktest::RecordingDevice dev;
    CModelReader reader;
};

// A mesh of n groups, group g one triangle at x = g, material g.
ModelFileData GroupsModel(int32_t kind, int n) {
    ModelFileData d = tanktest::SmallModel(kind);
    MeshRecord m;
    for (int g = 0; g < n; ++g) {
        for (int k = 0; k < 3; ++k) {
            m.positions.push_back({float(g), float(k), 0});
            m.normals.push_back({0, 0, -1});
            m.uvs.push_back({0, 0});
        }
        TriangleGroup grp;
        grp.material = g;
        grp.translucent = g > 0;
        grp.indices = {3 * g, 3 * g + 1, 3 * g + 2};
        m.groups.push_back(grp);
    }
    d.mesh.meshes[0] = m;
    d.mesh.root->children[0]->vertexIndices = {0, 1, 2};
    d.mesh.root->children[0]->weights = {1, 1, 1};
    d.header.textureCount = 0;
    d.images.clear();
    if (kind == MODEL_TANK) {
        d.tank.firstFloorMaterial = 4;
        d.tank.lastFloorMaterial = 6;
        d.header.textureCount = 10;  // own images for materials 7, 8, 9
        d.images.resize(3);
        for (auto& i : d.images) i.first = tanktest::Image(2, 2);
    }
    return d;
}

}  // namespace

TEST_F(ModelObjects, EveryGeneratedModelLoadsWithItsTexturesAndBuffers) {
    const struct {
        const char* path;
        int kind;
    } models[] = {{"tanks/tank_120.tnkx", MODEL_TANK},      {"brine fish/comet.fshx", MODEL_FISH},
                  {"basic/redfeather.plnx", MODEL_PLANT},   {"basic/castle.b3dx", MODEL_BASIC},
                  {"equipment/light_60.b3dx", MODEL_BASIC}, {"caustholder.b3dx", MODEL_BASIC}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.path);
        const auto& file = Generated(m.path);
        std::unique_ptr<CBaseTankObject_DX> object;
        bool ok = false;
        switch (m.kind) {
            case MODEL_FISH: {
                auto* f = new CFishObject_DX;
                object.reset(f);
                ok = Load(*f, file.bytes);
                break;
            }
            case MODEL_TANK: {
                auto* t = new CTankObject_DX;
                object.reset(t);
                ok = Load(*t, file.bytes);
                break;
            }
            case MODEL_PLANT: {
                auto* p = new CPlantObject_DX;
                object.reset(p);
                ok = Load(*p, file.bytes);
                break;
            }
            default: {
                auto* b = new CBasic3DObject_DX;
                object.reset(b);
                ok = Load(*b, file.bytes);
                break;
            }
        }
        ASSERT_TRUE(ok) << reader.m_nLastError;
        const int32_t stored = m.kind == MODEL_TANK
                                   ? object->m_nTextureCount - static_cast<CTankObject_DX&>(*object).m_nLastFloor - 1
                                   : object->m_nTextureCount;
        for (int32_t i = 0; i < stored; ++i) EXPECT_NE(object->m_pTextures[i], nullptr) << i;
        const size_t groups = object->FirstMesh()->groups.size();
        if (m.kind == MODEL_BASIC || m.kind == MODEL_TANK) {
            EXPECT_EQ(object->m_nGroupCount, int32_t(groups));
            EXPECT_NE(object->m_pStaticBuffers[0], nullptr);
        }
        EXPECT_GT(object->m_fSphereRadius, 0.0f);
    }
}

TEST_F(ModelObjects, TexturesAreReducedByTheDivisorUnlessASideIsBelowSixteen) {
    std::vector<uint32_t> argb(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) argb[y * 64 + x] = 0xFF000000u | (y << 8) | x;
    IDirect3DTexture9* tex = nullptr;
    ASSERT_TRUE(CModelReader::CreateTexture(dev.device, ImageData::FromArgb(64, 64, argb), 8, &tex));
    D3DSURFACE_DESC desc{};
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(tex->GetLevelCount(), 4u);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(tex->LockRect(0, &r, nullptr, D3DLOCK_READONLY), S_OK);
    const auto* row1 = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.pBits) + r.Pitch);
    EXPECT_EQ(row1[2], 0xFF000000u | (8 << 8) | 16);  // row 8, column 16 of the top-down image
    tex->UnlockRect(0);
    tex->Release();

    ASSERT_TRUE(CModelReader::CreateTexture(dev.device, ImageData::FromArgb(15, 300, std::vector<uint32_t>(15 * 300)),
                                            8, &tex));
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 15u);
    EXPECT_EQ(desc.Height, 300u);
    tex->Release();
}

TEST_F(ModelObjects, AFishFileOfTheWrongKindLeavesNothing) {
    ModelFileData d = tanktest::SmallModel(MODEL_BASIC);
    CFishObject_DX fish;
    EXPECT_FALSE(Load(fish, WriteModelFile(d)));
    EXPECT_EQ(reader.m_nLastError, TCE_WRONG_KIND);
    EXPECT_EQ(fish.m_pMesh, nullptr);
}

TEST_F(ModelObjects, TheLastErrorIsTheLatestFailuresCodeAndASuccessKeepsIt) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t code;
    };
    std::vector<uint8_t> fishBytes = Generated("brine fish/streak.fshx").bytes;
    std::vector<uint8_t> shortBytes(fishBytes.begin(), fishBytes.begin() + 100);
    const Case cases[] = {{"wrong kind", WriteModelFile(tanktest::SmallModel(MODEL_BASIC)), TCE_WRONG_KIND},
                          {"short read", shortBytes, TCE_READ_FAILED}};
    for (const Case& c : cases) {
        for (int32_t stale : {0, int32_t(TCE_TEXTURE_FAILED), int32_t(TCE_NO_MEMORY)}) {
            if (stale == c.code) continue;
            reader.m_nLastError = stale;
            CFishObject_DX fish;
            EXPECT_FALSE(LoadKeepingTheCode(fish, c.bytes)) << c.what;
            EXPECT_EQ(reader.m_nLastError, c.code) << c.what << " after code " << stale;
        }
    }
    // A later success does not clear the code.
    reader.m_nLastError = TCE_WRONG_KIND;
    CFishObject_DX fish;
    ASSERT_TRUE(LoadKeepingTheCode(fish, fishBytes));
    EXPECT_EQ(reader.m_nLastError, TCE_WRONG_KIND);
}

TEST_F(ModelObjects, FishSwimAnimationMovesTheTailAndRespectsWorkGroups) {
    CFishObject_DX fish;
    ASSERT_TRUE(Load(fish, Generated("brine fish/streak.fshx").bytes));
    InstanceBuffers ib;
    ASSERT_TRUE(fish.BuildVertexBuffers(dev.device, &ib));
    const MeshRecord& mesh = *fish.FirstMesh();
    EXPECT_EQ(ib.m_nWorkLoad,
              fish.m_pSkinnedModel->GetLoad(fish.m_pSkinnedModel->m_pRoot.get()) + mesh.VertexCount() / 10);
    // The vertex farthest back (the tail).
    size_t tail = 0;
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        if (mesh.positions[i].z < mesh.positions[tail].z) tail = i;
    std::vector<int32_t> drives(37, -1);
    ib.m_nWorkGroup = -1;
    ib.m_nNextWorkGroup = 2;
    fish.UpdateAnimation(0, &ib, 0, 256, drives.data());  // a quarter through the swim cycle
    const float x1 = ib.m_Positions[tail].x;
    EXPECT_EQ(ib.m_nCurrent, 1);
    EXPECT_EQ(ib.m_nWorkGroup, 2);
    fish.UpdateAnimation(-1, &ib, 0, 768, drives.data());  // three quarters: the tail on the other side
    const float x2 = ib.m_Positions[tail].x;
    EXPECT_GT(std::fabs(x1 - x2), 0.2f);
    EXPECT_LT(x1 * x2, 0.0f);
    // Frame of group 0 while the fish belongs to group 2: skipped, nothing skinned.
    ib.m_nWorkGroup = 2;
    fish.UpdateAnimation(0, &ib, 0, 0, drives.data());
    fish.UpdateAnimation(1, &ib, 0, 0, drives.data());
    EXPECT_EQ(ib.m_nSkippedFrames, 2);
    EXPECT_EQ(ib.m_Positions[tail].x, x2);
    // The draw tweens by 1 - 0.25 per skipped frame.
    ModelDrawContext ctx;
    tanktest::ShaderSet shaders(dev.device);
    shaders.Fill(ctx);
    dev.recording->Clear();
    fish.Draw(dev.device, &ib, ctx, 1.0f, 0);
    ASSERT_EQ(dev.recording->draws.size(), 1u);
    EXPECT_FLOAT_EQ(dev.recording->draws[0].constants[2][0], 0.5f);
    EXPECT_FLOAT_EQ(dev.recording->draws[0].constants[2][1], 0.5f);
    EXPECT_FLOAT_EQ(dev.recording->draws[0].constants[1][2], 1.0f);
}

TEST_F(ModelObjects, FinChannelsOverrideTheirBones) {
    CFishObject_DX fish;
    ASSERT_TRUE(Load(fish, Generated("brine fish/streak.fshx").bytes));
    InstanceBuffers ib;
    ASSERT_TRUE(fish.BuildVertexBuffers(dev.device, &ib));
    std::vector<int32_t> drives(37, -1);
    fish.UpdateAnimation(-1, &ib, 39, 0, drives.data());  // no base animation
    EXPECT_EQ(fish.m_pSkinnedModel->m_nOverrides, 0);
    drives[11] = 8192;  // tail channel a quarter through
    drives[16] = 0;
    fish.UpdateAnimation(-1, &ib, 39, 0, drives.data());
    ASSERT_EQ(fish.m_pSkinnedModel->m_nOverrides, 2);
    const auto& t = *fish.m_pAnimationTable;
    EXPECT_EQ(fish.m_pSkinnedModel->m_Overrides[0].boneId, t.boneIds[11][0]);
    EXPECT_EQ(fish.m_pSkinnedModel->m_Overrides[0].time, t.firstFrame[11] + (8192 / 32) * t.length[11] / 1024);
    EXPECT_EQ(fish.m_pSkinnedModel->m_Overrides[1].time, t.firstFrame[16]);
}

TEST_F(ModelObjects, FishBlendsOnlyForItsOwnFadedDraw) {
    CFishObject_DX fish;
    ASSERT_TRUE(Load(fish, WriteModelFile(GroupsModel(MODEL_FISH, 9))));
    InstanceBuffers ib;
    ASSERT_TRUE(fish.BuildVertexBuffers(dev.device, &ib));
    ModelDrawContext ctx;
    dev.recording->Clear();
    fish.Draw(dev.device, &ib, ctx, 1.0f, 0);
    EXPECT_EQ(dev.recording->Count("SetRenderState(D3DRS_ALPHABLENDENABLE"), 0u);
    dev.recording->Clear();
    fish.Draw(dev.device, &ib, ctx, 0.5f, 0);
    ASSERT_EQ(dev.recording->draws.size(), 1u);
    EXPECT_EQ(dev.recording->draws[0].renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(dev.recording->draws[0].renderStates[D3DRS_ALPHATESTENABLE], 1u);
    DWORD blend = 1;
    dev.device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
    EXPECT_EQ(ctx.bBlendingOn, 0);
    ctx.bMirrorPass = 1;
    dev.recording->Clear();
    fish.Draw(dev.device, &ib, ctx, 0.5f, 0);
    EXPECT_EQ(dev.recording->Count("SetRenderState(D3DRS_ALPHABLENDENABLE"), 0u);
}

TEST_F(ModelObjects, TranslucentPartsFollowTheHeadingTable) {
    CFishObject_DX fish;
    ASSERT_TRUE(Load(fish, WriteModelFile(GroupsModel(MODEL_FISH, 9))));
    InstanceBuffers ib;
    ASSERT_TRUE(fish.BuildVertexBuffers(dev.device, &ib));
    ModelDrawContext ctx;
    const struct {
        float heading;
        std::vector<float> groups;
    } cases[] = {{359.0f, {2, 1, 4, 5, 3, 6, 7, 8}},
                 {0.0f, {4, 2, 3, 1, 7, 5, 8, 6}},
                 {-10.0f, {4, 2, 3, 1, 7, 5, 8, 6}}};
    for (const auto& c : cases) {
        fish.m_vRotation = D3DXVECTOR3(0, c.heading, 0);
        dev.recording->Clear();
        fish.Draw(dev.device, &ib, ctx, 1.0f, 1);
        EXPECT_EQ(DrawnX(), c.groups) << c.heading;
    }
}

TEST_F(ModelObjects, TankMaterialsTakeSetsSurfaceAndOwnTextures) {
    CTankObject_DX tankModel;
    ASSERT_TRUE(Load(tankModel, WriteModelFile(GroupsModel(MODEL_TANK, 11))));
    CBackdropSet background, floor;
    CSurfaceTexture surface;
    std::vector<IDirect3DTexture9*> made;
    auto texture = [&]() {
        IDirect3DTexture9* t = nullptr;
        EXPECT_TRUE(CModelReader::CreateTexture(dev.device, tanktest::Image(2, 2), 1, &t));
        return t;
    };
    background.m_nCount = 4;
    for (int i = 0; i < 4; ++i) background.m_pTextures[i] = texture();
    floor.m_nCount = 3;
    for (int i = 0; i < 3; ++i) floor.m_pTextures[i] = texture();
    surface.m_pTextures[0] = texture();
    tankModel.m_pBackground = &background;
    tankModel.m_pFloor = &floor;
    tankModel.m_pSurface = &surface;
    ModelDrawContext ctx;
    dev.recording->Clear();
    for (int part = 0; part < 4; ++part) tankModel.DrawPart(dev.device, ctx, part);
    ASSERT_EQ(dev.recording->draws.size(), 11u);
    const auto& d = dev.recording->draws;
    EXPECT_EQ(DrawnX(), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int m = 0; m < 4; ++m) EXPECT_EQ(d[m].textures[0], background.m_pTextures[m]) << m;
    for (int m = 4; m <= 6; ++m) EXPECT_EQ(d[m].textures[0], floor.m_pTextures[m - 4]) << m;
    EXPECT_EQ(d[7].textures[0], surface.m_pTextures[0]);
    EXPECT_EQ(d[8].textures[0], tankModel.m_pTextures[1]);  // own texture m - B - 1
    EXPECT_EQ(d[9].textures[0], tankModel.m_pTextures[2]);
    EXPECT_EQ(d[10].textures[0], nullptr);  // no image stored for it
    // A mirror pass draws only the background from part 0.
    ctx.bMirrorPass = 1;
    dev.recording->Clear();
    tankModel.DrawPart(dev.device, ctx, 0);
    EXPECT_EQ(DrawnX(), (std::vector<float>{0, 1, 2, 3}));
    tankModel.m_pBackground = tankModel.m_pFloor = nullptr;
    tankModel.m_pSurface = nullptr;
}

TEST_F(ModelObjects, SurfaceNormalsPointUp) {
    CTankObject_DX tankModel;
    ASSERT_TRUE(Load(tankModel, Generated("tanks/tank_60.tnkx").bytes));
    tankModel.SetSurfaceNormalsUp();
    const MeshRecord& mesh = *tankModel.FirstMesh();
    int checked = 0;
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
        if (mesh.groups[g].material != tankModel.m_nLastFloor + 1) continue;
        void* p = nullptr;
        ASSERT_EQ(tankModel.m_pStaticBuffers[g]->Lock(0, 0, &p, D3DLOCK_READONLY), S_OK);
        const auto* v = static_cast<const ModelVertex*>(p);
        for (int i = 0; i < mesh.groups[g].TriangleCount() * 3; ++i, ++checked) EXPECT_EQ(v[i].ny, 1.0f);
        tankModel.m_pStaticBuffers[g]->Unlock();
    }
    EXPECT_GT(checked, 0);
}

TEST_F(ModelObjects, ABasicObjectWithItsLightOffSkipsTheGlow) {
    CBasic3DObject_DX light;
    ASSERT_TRUE(Load(light, Generated("equipment/light_60.b3dx").bytes));
    ModelDrawContext ctx;
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    ctx.pConstant22 = ambient;
    tanktest::ShaderSet shaders(dev.device);
    shaders.Fill(ctx);
    int drawsOn = 0, drawsOff = 0;
    for (bool on : {true, false}) {
        dev.recording->Clear();
        for (int pass = 0; pass < 2; ++pass) light.Draw(dev.device, ctx, 1.0f, on, pass);
        (on ? drawsOn : drawsOff) = int(dev.recording->draws.size());
        if (on) {
            // The glow draws with the light's colour in c22, without depth writes.
            bool glow = false;
            for (const auto& d : dev.recording->draws)
                if (d.renderStates[D3DRS_ZWRITEENABLE] == 0) {
                    glow = true;
                    EXPECT_NEAR(d.constants[22][0], 1.0f, 1e-5f);
                }
            EXPECT_TRUE(glow);
        }
    }
    EXPECT_EQ(drawsOn, drawsOff + 1);
}

TEST_F(ModelObjects, PlantsSwayWithTheirSegmentDrives) {
    CPlantObject_DX plant;
    ASSERT_TRUE(Load(plant, Generated("basic/ribbongrass.plnx").bytes));
    InstanceBuffers ib;
    ASSERT_TRUE(plant.BuildVertexBuffers(dev.device, &ib));
    std::vector<int32_t> drives(30, 0);
    plant.UpdateAnimation(-1, &ib, drives.data());
    const std::vector<MeshVec3> rest = ib.m_Positions;
    for (auto& d : drives) d = 256;
    plant.UpdateAnimation(-1, &ib, drives.data());
    float moved = 0;
    for (size_t i = 0; i < rest.size(); ++i)
        moved = std::max(moved,
                         std::fabs(ib.m_Positions[i].x - rest[i].x) + std::fabs(ib.m_Positions[i].z - rest[i].z));
    EXPECT_GT(moved, 0.5f);
    EXPECT_EQ(plant.m_pSkinnedModel->m_nOverrides, plant.m_pPlantBlock->entryCount * 9);
}

TEST_F(ModelObjects, BubblesGrowOnlyAboveSizeOne) {
    CBasic3DObject_DX bubble;
    ASSERT_TRUE(Load(bubble, Generated("bubble.b3dx").bytes));
    CBubbleStream_DX stream;
    ASSERT_TRUE(stream.Create(dev.device, &bubble, 4));
    const int32_t positions[12] = {10000, 20000, 30000, 0, 0, 0, 10000, 20000, 30000, 10000, 20000, 30000};
    const int32_t sizes[4] = {16384, 16384, 8192, 32768};
    stream.Update(&bubble, 4, positions, sizes);
    EXPECT_EQ(stream.m_nBubblesWritten, 3);  // the one at height 0 is skipped
    void* p = nullptr;
    ASSERT_EQ(stream.m_pVertexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), S_OK);
    const auto* v = static_cast<const ModelVertex*>(p);
    const MeshRecord& mesh = *bubble.FirstMesh();
    const int32_t T = stream.m_nTrianglesPerBubble;
    const MeshVec3& m0 = mesh.positions[mesh.groups[0].indices[0]];
    EXPECT_FLOAT_EQ(v[0].x, m0.x + 1.0f);                            // size 1: no offset
    EXPECT_FLOAT_EQ(v[T * 3].x, m0.x * 0.5f + 1.0f);                 // size 0.5: none either
    EXPECT_NEAR(v[2 * T * 3].x, m0.x * 2.0f + 1.0f + 0.05f, 1e-5f);  // size 2: d = 0.05
    EXPECT_EQ(v[0].ny, -1.0f);
    EXPECT_EQ(v[2].ny, 1.0f);
    stream.m_pVertexBuffer->Unlock();
    ModelDrawContext ctx;
    dev.recording->Clear();
    stream.DrawStream(dev.device, &bubble, ctx, true);
    ASSERT_EQ(dev.recording->draws.size(), 1u);
    EXPECT_EQ(dev.recording->draws[0].primitiveCount, UINT(T * 3));
}

TEST_F(ModelObjects, ReleaseFreesEveryDeviceObject) {
    const unsigned before = d3d9::LiveObjectCount();
    {
        CFishObject_DX fish;
        ASSERT_TRUE(Load(fish, Generated("brine fish/angel.fshx").bytes));
        InstanceBuffers ib;
        ASSERT_TRUE(fish.BuildVertexBuffers(dev.device, &ib));
        CTankObject_DX t;
        ASSERT_TRUE(Load(t, Generated("tanks/tank_60.tnkx").bytes));
        EXPECT_GT(d3d9::LiveObjectCount(), before);
    }
    EXPECT_EQ(d3d9::LiveObjectCount(), before);
}

TEST_F(ModelObjects, EachCategoryGetsItsModelClass) {
    // The class of each category by its own kind; none for MODEL_NONE.
    const int32_t kinds[MODEL_NONE + 1] = {MODEL_FISH,  MODEL_BASIC, MODEL_TANK,  MODEL_PLANT, MODEL_BASIC, MODEL_BASIC,
                                           MODEL_BASIC, MODEL_BASIC, MODEL_BASIC, MODEL_BASIC, MODEL_BASIC, -1};
    for (int32_t category = MODEL_FISH; category <= MODEL_NONE; ++category) {
        std::unique_ptr<CBaseTankObject_DX> object = CreateModelObject(category);
        if (kinds[category] < 0) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr) << category;
        EXPECT_EQ(object->m_nKind, kinds[category]) << category;
    }
    std::unique_ptr<CBaseTankObject_DX> bubble = CreateModelObject(MODEL_BUBBLE_SOURCE);
    tanktest::MemoryFile file(Generated("bubble.b3dx").bytes);
    reader.m_pFile = file.f;
    EXPECT_TRUE(ReadModelObject(reader, bubble.get(), MODEL_BUBBLE_SOURCE, false));
    std::unique_ptr<CBaseTankObject_DX> fishForTank = CreateModelObject(MODEL_FISH);
    tanktest::MemoryFile tankFile(Generated("tanks/tank_60.tnkx").bytes);
    reader.m_pFile = tankFile.f;
    EXPECT_FALSE(ReadModelObject(reader, fishForTank.get(), MODEL_FISH, false));
    EXPECT_EQ(reader.m_nLastError, TCE_WRONG_KIND);
    reader.m_pFile = nullptr;
}
