// Fixed-size records of the model and image-set files: 32-bit little-endian memory images with 4-byte
// pointer slots ("runtime" fields, stored as zeros and ignored when read) and UTF-16 names.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the content files are little-endian images");

namespace tank {

constexpr int32_t kMaxTextures = 64;
constexpr int32_t kMaxGroups = 50;
constexpr int32_t kMaxSetImages = 16;
constexpr int32_t kModelNameChars = 576;  // the 1152-byte name field
constexpr int32_t kNameCopyChars = 63;    // characters kept from a name
// The name field holds three zero-terminated texts in fixed slots: the display name (characters 0..63),
// a second name (a fish's zoological name, 64..127) and a description (128..575).
constexpr int32_t kZooNameAt = 64;
constexpr int32_t kZooNameChars = 64;
constexpr int32_t kDescriptionAt = 128;
constexpr int32_t kDescriptionChars = kModelNameChars - kDescriptionAt;
constexpr int32_t kAnimationCount = 37;

// Common head of every model file (the basic object's whole header).
struct ModelHeaderRecord {
    int32_t kind;
    int32_t catalogueId;
    char16_t name[kModelNameChars];
    int32_t price;
    float position[3];
    float rotation[3];
    uint8_t unused1188[12];
    float sizeFactor;
    float scale;
    uint32_t runtimeMesh;
    uint32_t runtimeSkinnedModel;
    int32_t runtimeStaticCount;
    uint32_t runtimeStaticBuffers[kMaxGroups];
    int32_t textureCount;
    uint8_t unused1424[4096];
    uint32_t runtimeTextures[kMaxTextures];
    uint32_t runtimeSecondTextures[kMaxTextures];
    uint32_t runtimeMarkerTextures[2];
    uint32_t runtimeMarkerBuffer;
    int32_t markersPresent;
    float boundsMin[3];
    float boundsMax[3];
    float footprintMin[3];
    float footprintMax[3];
    float footprintCentre[3];
    int32_t equipmentType;
    int32_t equipmentValue;
    uint8_t runtimeCentred[4];
};
static_assert(sizeof(ModelHeaderRecord) == 6120);
static_assert(offsetof(ModelHeaderRecord, catalogueId) == 4);
static_assert(offsetof(ModelHeaderRecord, name) == 8);
static_assert(offsetof(ModelHeaderRecord, price) == 1160);
static_assert(offsetof(ModelHeaderRecord, position) == 1164);
static_assert(offsetof(ModelHeaderRecord, rotation) == 1176);
static_assert(offsetof(ModelHeaderRecord, sizeFactor) == 1200);
static_assert(offsetof(ModelHeaderRecord, scale) == 1204);
static_assert(offsetof(ModelHeaderRecord, runtimeMesh) == 1208);
static_assert(offsetof(ModelHeaderRecord, runtimeStaticBuffers) == 1220);
static_assert(offsetof(ModelHeaderRecord, textureCount) == 1420);
static_assert(offsetof(ModelHeaderRecord, runtimeTextures) == 5520);
static_assert(offsetof(ModelHeaderRecord, runtimeSecondTextures) == 5776);
static_assert(offsetof(ModelHeaderRecord, runtimeMarkerTextures) == 6032);
static_assert(offsetof(ModelHeaderRecord, runtimeMarkerBuffer) == 6040);
static_assert(offsetof(ModelHeaderRecord, markersPresent) == 6044);
static_assert(offsetof(ModelHeaderRecord, boundsMin) == 6048);
static_assert(offsetof(ModelHeaderRecord, boundsMax) == 6060);
static_assert(offsetof(ModelHeaderRecord, footprintMin) == 6072);
static_assert(offsetof(ModelHeaderRecord, footprintMax) == 6084);
static_assert(offsetof(ModelHeaderRecord, footprintCentre) == 6096);
static_assert(offsetof(ModelHeaderRecord, equipmentType) == 6108);
static_assert(offsetof(ModelHeaderRecord, equipmentValue) == 6112);
static_assert(offsetof(ModelHeaderRecord, runtimeCentred) == 6116);

// Continuations of the header by kind.
struct TankHeaderExt {
    int32_t firstFloorMaterial;  // A
    int32_t lastFloorMaterial;   // B
    float innerMin[3];
    float innerMax[3];
    uint32_t runtimeReferences[4];
};
static_assert(sizeof(TankHeaderExt) == 48);
static_assert(offsetof(TankHeaderExt, innerMin) == 8);
static_assert(offsetof(TankHeaderExt, innerMax) == 20);
static_assert(offsetof(TankHeaderExt, runtimeReferences) == 32);

struct PlantHeaderExt {
    uint32_t runtimeGroupReferences[kMaxGroups];
    uint32_t runtimePlantBlock;
};
static_assert(sizeof(PlantHeaderExt) == 204);

struct FishHeaderExt {
    uint8_t unused[2048];
    uint32_t runtimeGroupReferences[kMaxGroups];
    uint32_t runtimeAnimationTable;
    uint32_t runtimeSpeciesBlock;
};
static_assert(sizeof(FishHeaderExt) == 2256);
static_assert(offsetof(FishHeaderExt, runtimeGroupReferences) == 2048);

constexpr size_t kBasicHeaderSize = sizeof(ModelHeaderRecord);
constexpr size_t kTankHeaderSize = kBasicHeaderSize + sizeof(TankHeaderExt);
constexpr size_t kPlantHeaderSize = kBasicHeaderSize + sizeof(PlantHeaderExt);
constexpr size_t kFishHeaderSize = kBasicHeaderSize + sizeof(FishHeaderExt);
static_assert(kTankHeaderSize == 6168 && kPlantHeaderSize == 6324 && kFishHeaderSize == 8376);

// The fish's animation table: per animation the first frame, the length and up to five bone ids.
struct FishAnimationTable {
    int32_t firstFrame[kAnimationCount];
    int32_t length[kAnimationCount];
    uint16_t boneIds[kAnimationCount][5];
    uint8_t unused[2];
};
static_assert(sizeof(FishAnimationTable) == 668);
static_assert(offsetof(FishAnimationTable, length) == 148);
static_assert(offsetof(FishAnimationTable, boneIds) == 296);

constexpr int32_t kPlantEntries = 30;
constexpr int32_t kPlantBonesPerEntry = 20;

struct PlantAnimationBlock {
    int32_t sharedDrive;
    int32_t offset[kPlantEntries];
    int32_t scale[kPlantEntries];
    int32_t entryCount;
    uint16_t boneIds[kPlantEntries][kPlantBonesPerEntry];
};
static_assert(sizeof(PlantAnimationBlock) == 1448);
static_assert(offsetof(PlantAnimationBlock, scale) == 124);
static_assert(offsetof(PlantAnimationBlock, entryCount) == 244);
static_assert(offsetof(PlantAnimationBlock, boneIds) == 248);

// Bone-id lists end at either value.
constexpr uint16_t kBoneListEnd = 0xFFFF;
constexpr uint16_t kBoneListEndOneAnimation = 0x7FFF;

// The image record's header (a TGA header without identification field or colour map).
struct ImageHeaderRecord {
    uint8_t idLength;
    uint8_t colourMapType;
    uint8_t imageType;
    uint8_t colourMapSpec[5];
    uint16_t xOrigin;
    uint16_t yOrigin;
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t descriptor;
};
static_assert(sizeof(ImageHeaderRecord) == 18);
static_assert(offsetof(ImageHeaderRecord, width) == 12);
static_assert(offsetof(ImageHeaderRecord, height) == 14);
static_assert(offsetof(ImageHeaderRecord, bitsPerPixel) == 16);

// Marker records, in model space.
struct ObstacleSphereRecord {
    float x, y, z, radius;
};
struct InterestPointRecord {
    float x, y, z;
    int32_t flags;
};
struct MarkerLightRecord {
    float values[6];
    float colour[3];  // bytes 24, 28, 32
    float more[2];
    int32_t glowMaterial;  // byte 44
    int32_t litMaterial;   // byte 48
};
struct BubbleEmitterRecord {
    float x, y, z, size;
    int32_t rate;
};
static_assert(sizeof(ObstacleSphereRecord) == 16 && sizeof(InterestPointRecord) == 16);
static_assert(sizeof(MarkerLightRecord) == 52 && offsetof(MarkerLightRecord, colour) == 24);
static_assert(offsetof(MarkerLightRecord, glowMaterial) == 44 && offsetof(MarkerLightRecord, litMaterial) == 48);
static_assert(sizeof(BubbleEmitterRecord) == 20);

// "surface.flrx" head.
struct SurfaceRecord {
    uint8_t name[260];
    uint32_t runtimeTextures[2];
};
static_assert(sizeof(SurfaceRecord) == 268);

// ".bckx" head.
constexpr int32_t kSetNameChars = 64;
struct BackdropSetRecord {
    int32_t imageCount;
    char16_t name[kSetNameChars];
    uint8_t entries[kMaxSetImages][260];
    uint32_t runtimeTextures[kMaxSetImages];
    uint32_t runtimeSecondTextures[kMaxSetImages];
};
static_assert(sizeof(BackdropSetRecord) == 4420);
static_assert(offsetof(BackdropSetRecord, name) == 4);
static_assert(offsetof(BackdropSetRecord, entries) == 132);
static_assert(offsetof(BackdropSetRecord, runtimeTextures) == 4292);
static_assert(offsetof(BackdropSetRecord, runtimeSecondTextures) == 4356);

// Sets every runtime field of a header to zero.
void ClearRuntimeFields(ModelHeaderRecord& h);
void ClearRuntimeFields(TankHeaderExt& h);
void ClearRuntimeFields(PlantHeaderExt& h);
void ClearRuntimeFields(FishHeaderExt& h);

}  // namespace tank
