// Readers and writers of the content formats: round trips, and damaged files refused with their code.
#include <gtest/gtest.h>
#include "tank/FileStream.h"
#include "TempDir.h"
#include <sys/stat.h>

#include <functional>

#include "ModelFixtures.h"
#include "tank/TankErrors.h"

using namespace tank;
using tanktest::MemoryFile;

namespace {

struct ReadResult {
    bool ok;
    int32_t error;
};

ReadResult ReadModelBytes(const std::vector<uint8_t>& bytes, int32_t kind, ModelFileData* out = nullptr) {
    MemoryFile file(bytes);
    CFileStream in(file.f);
    ModelFileData d;
    const bool ok = ReadModelFile(in, kind, out ? *out : d);
    return {ok, in.Error()};
}

ReadResult ReadSetBytes(const std::vector<uint8_t>& bytes) {
    MemoryFile file(bytes);
    CFileStream in(file.f);
    BackdropFileData d;
    const bool ok = ReadBackdropFile(in, d);
    return {ok, in.Error()};
}

template <class T>
void Poke(std::vector<uint8_t>& bytes, size_t offset, T value) {
    ASSERT_LE(offset + sizeof(T), bytes.size());
    memcpy(bytes.data() + offset, &value, sizeof(T));
}

}  // namespace

TEST(ContentFileSave, AContentFileIsWrittenReadableByEveryoneAsTheUmaskAllows) {
    TempDir dir;
    const mode_t saved = umask(022);
    const std::string path = dir.str() + "/tank_60.tnkx";
    ASSERT_TRUE(tank::SaveFileAtomically(path.c_str(), {1, 2, 3}));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    umask(077);
    ASSERT_TRUE(tank::SaveFileAtomically(path.c_str(), {4}));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a stricter umask is kept";
    umask(saved);
}

TEST(ModelFileFormat, EveryKindRoundTripsByteForByte) {
    for (int32_t kind : {MODEL_FISH, MODEL_BASIC, MODEL_TANK, MODEL_PLANT}) {
        SCOPED_TRACE(kind);
        const std::vector<uint8_t> bytes = WriteModelFile(tanktest::SmallModel(kind));
        ModelFileData back;
        const ReadResult r = ReadModelBytes(bytes, kind, &back);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(WriteModelFile(back), bytes);
        ASSERT_EQ(back.mesh.meshes.size(), 1u);
        EXPECT_EQ(back.mesh.meshes[0].groups[0].indices, (std::vector<int32_t>{0, 1, 2}));
        ASSERT_EQ(back.mesh.root->children.size(), 1u);
        EXPECT_EQ(back.mesh.root->children[0]->boneId, 7);
        EXPECT_EQ(back.images[0].second.Width(), 2);
        EXPECT_EQ(back.markers.emitters[0].rate, 5);
    }
}

TEST(ModelFileFormat, HeaderSizesFollowTheKind) {
    // The mesh section starts right after the kind's header (and the fish's species block).
    const size_t expected[4] = {kFishHeaderSize + 384, kBasicHeaderSize, kTankHeaderSize, kPlantHeaderSize};
    for (int32_t kind : {MODEL_FISH, MODEL_BASIC, MODEL_TANK, MODEL_PLANT}) {
        std::vector<uint8_t> bytes = WriteModelFile(tanktest::SmallModel(kind));
        int32_t meshCount = 0;
        memcpy(&meshCount, bytes.data() + expected[kind], 4);
        EXPECT_EQ(meshCount, 1) << kind;
    }
}

TEST(ModelFileFormat, TankStoresImagesOnlyAboveTheLastFloorMaterial) {
    ModelHeaderRecord h{};
    TankHeaderExt t{};
    t.lastFloorMaterial = 6;
    h.textureCount = 10;
    EXPECT_EQ(StoredImageCount(h, &t), 3);  // materials 7, 8, 9
    h.textureCount = 5;
    EXPECT_EQ(StoredImageCount(h, &t), 0);
    h.textureCount = 65;
    EXPECT_EQ(StoredImageCount(h, nullptr), -1);
    h.textureCount = 64;
    t.lastFloorMaterial = -5;  // slots would run past 64
    EXPECT_EQ(StoredImageCount(h, &t), -1);
}

TEST(ModelFileFormat, NoMarkerSectionWhenNotPresent) {
    ModelFileData d = tanktest::SmallModel(MODEL_BASIC);
    d.header.markersPresent = 0;
    const std::vector<uint8_t> bytes = WriteModelFile(d);
    ModelFileData back;
    ASSERT_TRUE(ReadModelBytes(bytes, 1, &back).ok);
    EXPECT_TRUE(back.markers.spheres.empty());
    EXPECT_EQ(bytes.size(), WriteModelFile(tanktest::SmallModel(MODEL_BASIC)).size() - (4 * 4 + 16 + 20));
}

struct DamageCase {
    const char* name;
    int32_t kind;
    std::function<void(ModelFileData&)> damage;
    int32_t error;
};

TEST(ModelFileFormat, DamagedModelsAreRefusedWithTheirCode) {
    const DamageCase cases[] = {
        {"wrong kind", MODEL_FISH, [](ModelFileData& d) { d.header.kind = MODEL_BASIC; }, TCE_WRONG_KIND},
        {"a category no model file holds", MODEL_BUBBLE_SOURCE, [](ModelFileData&) {}, TCE_WRONG_KIND},
        {"name without terminator", MODEL_BASIC,
         [](ModelFileData& d) {
             for (auto& c : d.header.name) c = u'A';
         },
         TCE_READ_FAILED},
        {"texture count above 64", MODEL_BASIC, [](ModelFileData& d) { d.header.textureCount = 65; }, TCE_READ_FAILED},
        {"negative texture count", MODEL_BASIC, [](ModelFileData& d) { d.header.textureCount = -1; }, TCE_READ_FAILED},
        {"no mesh", MODEL_BASIC, [](ModelFileData& d) { d.mesh.meshes.clear(); }, TCE_NO_MEMORY},
        {"51 groups", MODEL_BASIC, [](ModelFileData& d) { d.mesh.meshes[0].groups.resize(51); }, TCE_NO_MEMORY},
        {"triangle index = vertex count", MODEL_BASIC,
         [](ModelFileData& d) { d.mesh.meshes[0].groups[0].indices[2] = 3; }, TCE_NO_MEMORY},
        {"negative triangle index", MODEL_PLANT, [](ModelFileData& d) { d.mesh.meshes[0].groups[0].indices[0] = -1; },
         TCE_NO_MEMORY},
        {"weight index = vertex count", MODEL_FISH,
         [](ModelFileData& d) { d.mesh.root->children[0]->vertexIndices[1] = 3; }, TCE_NO_MEMORY},
        {"fewer normals than vertices", MODEL_BASIC, [](ModelFileData& d) { d.mesh.meshes[0].normals.pop_back(); },
         TCE_NO_MEMORY},
        {"fewer uvs than vertices", MODEL_TANK, [](ModelFileData& d) { d.mesh.meshes[0].uvs.pop_back(); },
         TCE_NO_MEMORY},
        {"16-bit image", MODEL_BASIC, [](ModelFileData& d) { d.images[0].first.header.bitsPerPixel = 16; },
         TCE_TEXTURE_FAILED},
        {"empty image", MODEL_PLANT, [](ModelFileData& d) { d.images[0].first = tanktest::Image(0, 4); },
         TCE_TEXTURE_FAILED},
        {"plant entry count 31", MODEL_PLANT, [](ModelFileData& d) { d.plantAnimation.entryCount = 31; },
         TCE_NO_MEMORY},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFileData d = tanktest::SmallModel(c.kind);
        c.damage(d);
        const ReadResult r = ReadModelBytes(WriteModelFile(d), c.kind);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(ModelFileFormat, CountsLargerThanTheFileAreRefusedBeforeAllocation) {
    const std::vector<uint8_t> good = WriteModelFile(tanktest::SmallModel(MODEL_BASIC));
    const size_t mesh = kBasicHeaderSize;
    const size_t rootWeights = mesh + 8 + 128, rootChildren = rootWeights + 8;
    const size_t markers = good.size() - (4 + 16 + 4 + 4 + 4 + 20);
    struct Patch {
        const char* name;
        size_t offset;
        int32_t value;
        int32_t error;
    } patches[] = {
        {"mesh count", mesh, 0x7FFFFFFF, TCE_NO_MEMORY},
        {"animation count", mesh + 4, 0x7FFFFFFF, TCE_READ_FAILED},
        {"negative animation count", mesh + 4, -1, TCE_NO_MEMORY},
        {"root weight count", rootWeights, 0x40000000, TCE_READ_FAILED},
        {"negative weight count", rootWeights, -3, TCE_NO_MEMORY},
        {"root child count", rootChildren, 0x10000000, TCE_READ_FAILED},
        {"sphere count", markers, 0x7FFFFFFF, TCE_READ_FAILED},
        {"negative sphere count", markers, -1, TCE_NO_MEMORY},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.name);
        std::vector<uint8_t> bytes = good;
        Poke(bytes, p.offset, p.value);
        const ReadResult r = ReadModelBytes(bytes, MODEL_BASIC);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, p.error);
    }
}

TEST(ModelFileFormat, EveryTruncationFailsAsAShortRead) {
    for (int32_t kind : {MODEL_FISH, MODEL_BASIC, MODEL_TANK, MODEL_PLANT}) {
        const std::vector<uint8_t> good = WriteModelFile(tanktest::SmallModel(kind));
        for (size_t cut = 0; cut < good.size(); cut += (cut < 9000 ? 97 : 1)) {
            std::vector<uint8_t> bytes(good.begin(), good.begin() + cut);
            const ReadResult r = ReadModelBytes(bytes, kind);
            ASSERT_FALSE(r.ok) << kind << " cut at " << cut;
            ASSERT_EQ(r.error, TCE_READ_FAILED) << kind << " cut at " << cut;
        }
    }
}

TEST(ImageSetFormat, RoundTripsAndRefusesDamage) {
    for (int images : {0, 1, 16}) {
        const std::vector<uint8_t> bytes = WriteBackdropFile(tanktest::SmallSet(images));
        EXPECT_TRUE(ReadSetBytes(bytes).ok) << images;
        if (images == 0) {
            EXPECT_EQ(bytes.size(), sizeof(BackdropSetRecord));
        }
    }
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int32_t error;
    } cases[] = {
        {"17 images", [](std::vector<uint8_t>& b) { Poke<int32_t>(b, 0, 17); }, TCE_READ_FAILED},
        {"negative count", [](std::vector<uint8_t>& b) { Poke<int32_t>(b, 0, -1); }, TCE_READ_FAILED},
        {"name without terminator",
         [](std::vector<uint8_t>& b) {
             for (int i = 0; i < 64; ++i) Poke<char16_t>(b, 4 + 2 * i, u'x');
         },
         TCE_READ_FAILED},
        {"short pixels", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, TCE_READ_FAILED},
        {"image wider than the file", [](std::vector<uint8_t>& b) { Poke<uint16_t>(b, 4420 + 12, 9000); },
         TCE_TEXTURE_FAILED},
        {"short head", [](std::vector<uint8_t>& b) { b.resize(4419); }, TCE_READ_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = WriteBackdropFile(tanktest::SmallSet(1));
        c.damage(bytes);
        const ReadResult r = ReadSetBytes(bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(SurfaceFormat, RoundTripsWithAndWithoutASecondImage) {
    for (uint8_t flag : {0, 1}) {
        SurfaceFileData s;
        s.images.first = tanktest::Image(4, 4);
        s.images.secondFlag = flag;
        if (flag) s.images.second = tanktest::Image(2, 2, 24);
        const std::vector<uint8_t> bytes = WriteSurfaceFile(s);
        MemoryFile file(bytes);
        CFileStream in(file.f);
        SurfaceFileData back;
        ASSERT_TRUE(ReadSurfaceFile(in, back));
        EXPECT_EQ(WriteSurfaceFile(back), bytes);
        std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
        MemoryFile shortFile(cut);
        CFileStream in2(shortFile.f);
        EXPECT_FALSE(ReadSurfaceFile(in2, back));
        EXPECT_EQ(in2.Error(), TCE_READ_FAILED);
    }
}

TEST(ImageRecord, TwentyFourBitPixelsBecomeOpaqueAndRowsTurnTopDown) {
    ImageData d;
    d.header.width = 2;
    d.header.height = 2;
    d.header.bitsPerPixel = 24;
    // Stored bottom row first: (B, G, R).
    d.pixels = {1, 2, 3, 4, 5, 6, /* top row */ 7, 8, 9, 10, 11, 12};
    const std::vector<uint32_t> argb = d.ToArgb();
    EXPECT_EQ(argb[0], 0xFF090807u);
    EXPECT_EQ(argb[1], 0xFF0C0B0Au);
    EXPECT_EQ(argb[2], 0xFF030201u);
    const ImageData back = ImageData::FromArgb(2, 2, argb);
    EXPECT_EQ(back.ToArgb(), argb);
}

TEST(ImageRecord, SkipMovesPastThePixels) {
    CByteWriter w;
    WriteImageRecord(w, tanktest::Image(3, 5, 24));
    w.Put<uint8_t>(0xAB);
    MemoryFile file(w.Bytes());
    CFileStream in(file.f);
    ASSERT_TRUE(SkipImageRecord(in));
    uint8_t after = 0;
    ASSERT_TRUE(in.Get(after));
    EXPECT_EQ(after, 0xAB);
}

TEST(ContentNames, NamesAreCutAtSixtyThreeCharacters) {
    char16_t field[576] = {};
    for (int i = 0; i < 100; ++i) field[i] = u'a' + i % 26;
    char16_t out[64];
    ASSERT_TRUE(CopyName(field, 576, out));
    EXPECT_EQ(std::u16string(out).size(), 63u);
    for (auto& c : field) c = u'b';
    EXPECT_FALSE(CopyName(field, 576, out));
}

TEST(ContentNames, KindFromTheExtensionsFirstLetter) {
    EXPECT_EQ(ModelKindFromFileName(u"streak.fshx"), MODEL_FISH);
    EXPECT_EQ(ModelKindFromFileName(u"castle.b3dx"), MODEL_BASIC);
    EXPECT_EQ(ModelKindFromFileName(u"fern.plnx"), MODEL_PLANT);
    EXPECT_EQ(ModelKindFromFileName(u"tank_60.tnkx"), MODEL_TANK);
    // The extension's first letter, whatever the extension's length.
    EXPECT_EQ(ModelKindFromFileName(u"kelp.plant"), MODEL_PLANT);
    EXPECT_EQ(ModelKindFromFileName(u"rock.b3d"), MODEL_BASIC);
    EXPECT_EQ(ModelKindFromFileName(u"old.v2\\tetra.fs"), MODEL_FISH);
    EXPECT_EQ(ModelKindFromFileName(u"pfish"), MODEL_TANK);
    EXPECT_EQ(ModelKindFromFileName(u"fish."), MODEL_TANK);
    EXPECT_EQ(ModelKindFromFileName(u"p.b"), MODEL_BASIC);
    EXPECT_EQ(ModelKindFromFileName(u"odd.qqqq"), MODEL_TANK);
}
