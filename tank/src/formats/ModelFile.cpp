// Whole model files: header by kind, species block, mesh, images, markers, animation blocks.
#include "tank/ContentFiles.h"
#include "tank/ModelCategory.h"
#include "tank/TankErrors.h"

namespace tank {

int32_t StoredImageCount(const ModelHeaderRecord& header, const TankHeaderExt* tank) {
    const int32_t count = header.textureCount;
    if (count < 0 || count > kMaxTextures) return -1;
    if (!tank) return count;
    const int32_t b = tank->lastFloorMaterial;
    if (b < -1 || b >= kMaxTextures) return -1;
    return count > b + 1 ? count - b - 1 : 0;
}

bool ReadModelFile(CFileStream& in, int32_t expectedKind, ModelFileData& out) {
    if (!in.Get(out.header)) return false;
    if (out.header.kind != expectedKind || !IsModelFileCategory(expectedKind))
        return in.Fail(TCE_WRONG_KIND, "the model kind does not match");
    char16_t name[64];
    if (!CopyName(out.header.name, kModelNameChars, name)) return in.Fail(TCE_READ_FAILED, "name without terminator");
    switch (expectedKind) {
        case MODEL_FISH:
            if (!in.Get(out.fish)) return false;
            break;
        case MODEL_TANK:
            if (!in.Get(out.tank)) return false;
            break;
        case MODEL_PLANT:
            if (!in.Get(out.plant)) return false;
            break;
        default: break;
    }
    const int32_t images = StoredImageCount(out.header, expectedKind == MODEL_TANK ? &out.tank : nullptr);
    if (images < 0) return in.Fail(TCE_READ_FAILED, "texture count out of range");
    if (expectedKind == MODEL_FISH && !in.Get(out.species)) return false;
    if (!ReadMeshSection(in, out.mesh)) return false;
    out.images.resize(images);
    for (MaterialImages& m : out.images)
        if (!ReadMaterialImages(in, m)) return false;
    out.markers = CModelMarkers{};
    if (out.header.markersPresent && !ReadMarkerSection(in, out.markers)) return false;
    if (expectedKind == MODEL_FISH) return in.Get(out.fishAnimation);
    if (expectedKind == MODEL_PLANT) {
        if (!in.Get(out.plantAnimation)) return false;
        if (out.plantAnimation.entryCount < 0 || out.plantAnimation.entryCount > kPlantEntries)
            return in.Fail(TCE_NO_MEMORY, "plant entry count out of range");
    }
    return true;
}

std::vector<uint8_t> WriteModelFile(const ModelFileData& m) {
    CByteWriter out;
    out.Put(m.header);
    if (m.Kind() == MODEL_FISH) out.Put(m.fish);
    if (m.Kind() == MODEL_TANK) out.Put(m.tank);
    if (m.Kind() == MODEL_PLANT) out.Put(m.plant);
    if (m.Kind() == MODEL_FISH) out.Put(m.species);
    WriteMeshSection(out, m.mesh);
    for (const MaterialImages& i : m.images) WriteMaterialImages(out, i);
    if (m.header.markersPresent) WriteMarkerSection(out, m.markers);
    if (m.Kind() == MODEL_FISH) out.Put(m.fishAnimation);
    if (m.Kind() == MODEL_PLANT) out.Put(m.plantAnimation);
    return out.Take();
}

bool ReadSurfaceFile(CFileStream& in, SurfaceFileData& out) {
    return in.Get(out.head) && ReadMaterialImages(in, out.images);
}

std::vector<uint8_t> WriteSurfaceFile(const SurfaceFileData& s) {
    CByteWriter out;
    out.Put(s.head);
    WriteMaterialImages(out, s.images);
    return out.Take();
}

bool ReadBackdropFile(CFileStream& in, BackdropFileData& out) {
    if (!in.Get(out.head)) return false;
    if (out.head.imageCount < 0 || out.head.imageCount > kMaxSetImages)
        return in.Fail(TCE_READ_FAILED, "image count out of range");
    char16_t name[64];
    if (!CopyName(out.head.name, kSetNameChars, name)) return in.Fail(TCE_READ_FAILED, "set name without terminator");
    out.images.resize(out.head.imageCount);
    for (MaterialImages& m : out.images)
        if (!ReadMaterialImages(in, m)) return false;
    return true;
}

std::vector<uint8_t> WriteBackdropFile(const BackdropFileData& s) {
    CByteWriter out;
    out.Put(s.head);
    for (const MaterialImages& i : s.images) WriteMaterialImages(out, i);
    return out.Take();
}

}  // namespace tank
