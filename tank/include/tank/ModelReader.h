// The readers that turn content files into model objects, textures and image sets on a device. The
// tank controller keeps one: the current file, the count of the last read, the error code and the three
// texture divisors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "d3d9/d3d9.h"
#include "tank/TankObjects.h"

class CModelReader {
public:
    IDirect3DDevice9* m_pDevice = nullptr;
    FILE* m_pFile = nullptr;
    size_t m_nLastReadCount = 0;
    int32_t m_nLastError = 0;
    int32_t m_nFishDivisor = 1;
    int32_t m_nImageDivisor = 1;
    int32_t m_nModelDivisor = 1;

    // Each reads from m_pFile at its position; false with m_nLastError set (the codes of
    // ETankControllerError) and nothing left allocated in the object beyond what its Release frees.
    bool ReadImage(IDirect3DTexture9** texture, int32_t divisor);
    bool SkipImage();
    bool ReadSurfaceTexture(CSurfaceTexture* surface);
    bool ReadBackdropSet(CBackdropSet* set);
    bool ReadFishModel(CFishObject_DX* fish, bool preview);
    bool ReadPlantModel(CPlantObject_DX* plant, bool preview);
    bool ReadBasicModel(CBasic3DObject_DX* basic, bool preview);
    bool ReadTankModel(CTankObject_DX* tankModel);
    bool ReadMeshModel(CMeshModel** mesh);
    // A frame tree alone; its weighted vertex indices are checked against a mesh by ReadMeshModel only.
    bool ReadFrameTree(CMeshFrame** frame);
    bool ReadModelMarkers(tank::CModelMarkers** markers);

    // A texture from a stored image: full mip chain, A8R8G8B8, managed; at 1/divisor of its size (every
    // divisor-th pixel of every divisor-th row, top-down) unless a side is below 16.
    static bool CreateTexture(IDirect3DDevice9* device, const tank::ImageData& image, int32_t divisor,
                              IDirect3DTexture9** texture);

private:
    // Each read starts with no code of its own; Finish sets the failure's code or, on success, puts back
    // the code the read began with.
    void Begin();
    bool Finish(tank::CFileStream& in, bool ok);
    int32_t m_nErrorBefore = 0;
    bool ReadModel(CBaseTankObject_DX* object, int32_t kind, bool preview);
    bool ReadMaterials(tank::CFileStream& in, CBaseTankObject_DX* object, int32_t slot, int32_t count, bool preview,
                       int32_t divisor);
};

// The model object of a category: fish 0, tank 2, plant 3, the basic class for 1 and 4..10; null for
// other numbers.
std::unique_ptr<CBaseTankObject_DX> CreateModelObject(int32_t category);
// Reads an object made by CreateModelObject with the reader of its class.
bool ReadModelObject(CModelReader& reader, CBaseTankObject_DX* object, int32_t category, bool preview);
