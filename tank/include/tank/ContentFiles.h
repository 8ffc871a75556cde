// The content file formats as data: model files, the water surface and image sets, each with a reader
// that checks every count, index and terminator before use and a writer that produces the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "sim/SpeciesBlock.h"
#include "tank/FileStream.h"
#include "tank/MeshModel.h"
#include "tank/ModelCategory.h"
#include "tank/ModelFileRecords.h"

namespace tank {

// One image record as stored: header and pixels (rows bottom-up, B, G, R[, A]).
struct ImageData {
    ImageHeaderRecord header{};
    std::vector<uint8_t> pixels;

    int32_t Width() const { return header.width; }
    int32_t Height() const { return header.height; }
    int32_t BytesPerPixel() const { return header.bitsPerPixel / 8; }
    // Top-down A8R8G8B8 pixels (24-bit images get alpha 255).
    std::vector<uint32_t> ToArgb() const;
    // An image from top-down A8R8G8B8 pixels, stored as 32 bits per pixel.
    static ImageData FromArgb(int32_t width, int32_t height, const std::vector<uint32_t>& argb);
};

// A material's images: the first, a flag byte and, when it is non-zero, a second one.
struct MaterialImages {
    ImageData first;
    uint8_t secondFlag = 0;
    ImageData second;
};

struct CModelMarkers {
    std::vector<ObstacleSphereRecord> spheres;
    std::vector<InterestPointRecord> points;
    std::vector<MarkerLightRecord> lights;
    std::vector<BubbleEmitterRecord> emitters;
};

// Pieces, in the order the files hold them. Each fails with the stream's error code set.
bool ReadImageRecord(CFileStream& in, ImageData& out);
bool SkipImageRecord(CFileStream& in);
bool ReadMaterialImages(CFileStream& in, MaterialImages& out);
bool ReadMeshSection(CFileStream& in, CMeshModel& out);
// One frame with its children (depth and count limited); weight indices are not checked here.
bool ReadFrameSection(CFileStream& in, CMeshFrame& out);
bool ReadMarkerSection(CFileStream& in, CModelMarkers& out);
// A display name of at most 63 characters from a zero-terminated field; false without a terminator.
bool CopyName(const char16_t* field, int32_t fieldChars, char16_t (&out)[64]);

void WriteImageRecord(CByteWriter& out, const ImageData& image);
void WriteMaterialImages(CByteWriter& out, const MaterialImages& images);
void WriteMeshSection(CByteWriter& out, const CMeshModel& mesh);
void WriteMarkerSection(CByteWriter& out, const CModelMarkers& markers);

// A whole model file of any kind.
struct ModelFileData {
    ModelHeaderRecord header{};
    TankHeaderExt tank{};
    PlantHeaderExt plant{};
    FishHeaderExt fish{};
    sim::SpeciesBlock species{};
    CMeshModel mesh;
    // Fish, plant, basic: material i at index i. Tank: materials B + 1 onwards (texture slot i - B - 1).
    std::vector<MaterialImages> images;
    CModelMarkers markers;
    FishAnimationTable fishAnimation{};
    PlantAnimationBlock plantAnimation{};

    int32_t Kind() const { return header.kind; }
};

// Number of image records a model file holds after its mesh; -1 when the header's counts are invalid.
int32_t StoredImageCount(const ModelHeaderRecord& header, const TankHeaderExt* tank);

// Reads a model file of the expected kind (0 fish, 1 basic, 2 tank, 3 plant); the header is kept as
// stored. Wrong kind: TCE_WRONG_KIND; bad mesh or markers: TCE_NO_MEMORY; bad image: TCE_TEXTURE_FAILED;
// short file: TCE_READ_FAILED.
bool ReadModelFile(CFileStream& in, int32_t expectedKind, ModelFileData& out);
std::vector<uint8_t> WriteModelFile(const ModelFileData& model);

struct SurfaceFileData {
    SurfaceRecord head{};
    MaterialImages images;
};
bool ReadSurfaceFile(CFileStream& in, SurfaceFileData& out);
std::vector<uint8_t> WriteSurfaceFile(const SurfaceFileData& surface);

struct BackdropFileData {
    BackdropSetRecord head{};
    std::vector<MaterialImages> images;  // head.imageCount of them
};
bool ReadBackdropFile(CFileStream& in, BackdropFileData& out);
std::vector<uint8_t> WriteBackdropFile(const BackdropFileData& set);

// Model kind by the first letter of a file's extension: f fish, b basic, p plant, anything else tank.
EModelCategory ModelKindFromFileName(const char16_t* name);

}  // namespace tank
