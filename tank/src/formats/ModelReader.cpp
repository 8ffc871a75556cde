#include "tank/ModelReader.h"

#include <cstring>
#include <new>
#include <vector>

#include "d3dx9/texture_filter.h"
#include "tank/ModelCategory.h"
#include "tank/TankErrors.h"

using namespace tank;

namespace {

// Fills every mip level below the top one from the level above it, point-sampled.
bool FillMipLevels(IDirect3DTexture9* tex) {
    const DWORD levels = tex->GetLevelCount();
    for (DWORD level = 1; level < levels; ++level) {
        D3DSURFACE_DESC src{}, dst{};
        tex->GetLevelDesc(level - 1, &src);
        tex->GetLevelDesc(level, &dst);
        D3DLOCKED_RECT a{}, b{};
        if (FAILED(tex->LockRect(level - 1, &a, nullptr, D3DLOCK_READONLY))) return false;
        if (FAILED(tex->LockRect(level, &b, nullptr, 0))) {
            tex->UnlockRect(level - 1);
            return false;
        }
        d3dx9::FilterLevel(static_cast<const uint32_t*>(a.pBits), src.Width, src.Height, UINT(a.Pitch),
                           static_cast<uint32_t*>(b.pBits), dst.Width, dst.Height, UINT(b.Pitch), D3DX_FILTER_POINT);
        tex->UnlockRect(level);
        tex->UnlockRect(level - 1);
    }
    return true;
}

}  // namespace

bool CModelReader::CreateTexture(IDirect3DDevice9* device, const ImageData& image, int32_t divisor,
                                 IDirect3DTexture9** texture) {
    *texture = nullptr;
    if (!device) return false;
    const int32_t w = image.Width(), h = image.Height();
    if (w < 16 || h < 16 || divisor < 1) divisor = 1;
    const int32_t tw = w / divisor, th = h / divisor;
    if (tw < 1 || th < 1) return false;
    const std::vector<uint32_t> argb = image.ToArgb();
    IDirect3DTexture9* tex = nullptr;
    if (FAILED(device->CreateTexture(UINT(tw), UINT(th), 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr)))
        return false;
    D3DLOCKED_RECT r{};
    if (FAILED(tex->LockRect(0, &r, nullptr, 0))) {
        tex->Release();
        return false;
    }
    for (int32_t y = 0; y < th; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + size_t(y) * r.Pitch);
        const uint32_t* src = argb.data() + size_t(y) * divisor * w;
        for (int32_t x = 0; x < tw; ++x) row[x] = src[size_t(x) * divisor];
    }
    tex->UnlockRect(0);
    FillMipLevels(tex);
    *texture = tex;
    return true;
}

void CModelReader::Begin() {
    m_nErrorBefore = m_nLastError;
    m_nLastError = 0;
}

bool CModelReader::Finish(CFileStream& in, bool ok) {
    m_nLastReadCount = in.LastReadCount();
    // A failure reports its own code; a success keeps the code of the last failure.
    if (!ok && m_nLastError == 0) m_nLastError = in.Error() ? in.Error() : TCE_NO_MEMORY;
    if (ok && m_nLastError == 0) m_nLastError = m_nErrorBefore;
    return ok;
}

bool CModelReader::ReadImage(IDirect3DTexture9** texture, int32_t divisor) {
    Begin();
    CFileStream in(m_pFile);
    ImageData image;
    if (!ReadImageRecord(in, image)) return Finish(in, false);
    if (!CreateTexture(m_pDevice, image, divisor, texture)) {
        m_nLastReadCount = in.LastReadCount();
        if (m_nLastError == 0) m_nLastError = m_nErrorBefore;
        return false;
    }
    return Finish(in, true);
}

bool CModelReader::SkipImage() {
    Begin();
    CFileStream in(m_pFile);
    return Finish(in, SkipImageRecord(in));
}

bool CModelReader::ReadSurfaceTexture(CSurfaceTexture* surface) {
    Begin();
    CFileStream in(m_pFile);
    SurfaceRecord head;
    if (!in.Get(head)) return Finish(in, false);
    MaterialImages images;
    if (!ReadMaterialImages(in, images)) {
        m_nLastError = in.Error() == TCE_READ_FAILED && in.LastReadCount() == 0 ? TCE_READ_FAILED : TCE_TEXTURE_FAILED;
        return Finish(in, false);
    }
    if (!CreateTexture(m_pDevice, images.first, m_nImageDivisor, &surface->m_pTextures[0]) ||
        (images.secondFlag && !CreateTexture(m_pDevice, images.second, m_nImageDivisor, &surface->m_pTextures[1]))) {
        m_nLastError = TCE_TEXTURE_FAILED;
        surface->ReleaseTextures();
        return Finish(in, false);
    }
    return Finish(in, true);
}

bool CModelReader::ReadBackdropSet(CBackdropSet* set) {
    Begin();
    CFileStream in(m_pFile);
    BackdropFileData data;
    if (!in.Get(data.head)) return Finish(in, false);
    if (data.head.imageCount < 0 || data.head.imageCount > kMaxSetImages ||
        !CopyName(data.head.name, kSetNameChars, set->m_szName)) {
        in.Fail(TCE_READ_FAILED, "bad image-set head");
        return Finish(in, false);
    }
    set->m_nCount = data.head.imageCount;
    for (int32_t i = 0; i < set->m_nCount; ++i) {
        MaterialImages m;
        if (!ReadImageRecord(in, m.first)) {
            m_nLastError = TCE_TEXTURE_FAILED;
            set->ReleaseTextures();
            return Finish(in, false);
        }
        if (!CreateTexture(m_pDevice, m.first, m_nImageDivisor, &set->m_pTextures[i])) {
            m_nLastError = TCE_TEXTURE_FAILED;
            set->ReleaseTextures();
            return Finish(in, false);
        }
        if (!in.Get(m.secondFlag)) {
            set->ReleaseTextures();
            return Finish(in, false);
        }
        if (m.secondFlag) {
            if (!ReadImageRecord(in, m.second) ||
                !CreateTexture(m_pDevice, m.second, m_nImageDivisor, &set->m_pSecondTextures[i])) {
                m_nLastError = TCE_TEXTURE_FAILED;
                set->ReleaseTextures();
                return Finish(in, false);
            }
        }
    }
    return Finish(in, true);
}

bool CModelReader::ReadMaterials(CFileStream& in, CBaseTankObject_DX* object, int32_t slot, int32_t count, bool preview,
                                 int32_t divisor) {
    for (int32_t i = 0; i < count; ++i, ++slot) {
        ImageData image;
        if (!ReadImageRecord(in, image) || !CreateTexture(m_pDevice, image, divisor, &object->m_pTextures[slot])) {
            m_nLastError = TCE_TEXTURE_FAILED;
            return false;
        }
        uint8_t flag = 0;
        if (!in.Get(flag)) return false;
        if (!flag) continue;
        if (preview) {
            if (!SkipImageRecord(in)) {
                m_nLastError = TCE_TEXTURE_FAILED;
                return false;
            }
            continue;
        }
        if (!ReadImageRecord(in, image) ||
            !CreateTexture(m_pDevice, image, divisor, &object->m_pSecondTextures[slot])) {
            m_nLastError = TCE_TEXTURE_FAILED;
            return false;
        }
    }
    return true;
}

bool CModelReader::ReadModel(CBaseTankObject_DX* object, int32_t kind, bool preview) {
    Begin();
    CFileStream in(m_pFile);
    ModelHeaderRecord header;
    if (!in.Get(header)) return Finish(in, false);
    ClearRuntimeFields(header);
    if (header.kind != kind) {
        in.Fail(TCE_WRONG_KIND, "the model kind does not match");
        return Finish(in, false);
    }
    TankHeaderExt tankExt{};
    if (kind == MODEL_FISH) {
        FishHeaderExt ext;
        if (!in.Get(ext)) return Finish(in, false);
    } else if (kind == MODEL_TANK) {
        if (!in.Get(tankExt)) return Finish(in, false);
        ClearRuntimeFields(tankExt);
    } else if (kind == MODEL_PLANT) {
        PlantHeaderExt ext;
        if (!in.Get(ext)) return Finish(in, false);
    }
    char16_t name[64];
    if (!CopyName(header.name, kModelNameChars, name)) {
        in.Fail(TCE_READ_FAILED, "name without terminator");
        return Finish(in, false);
    }
    const int32_t images = StoredImageCount(header, kind == MODEL_TANK ? &tankExt : nullptr);
    if (images < 0) {
        in.Fail(TCE_READ_FAILED, "texture count out of range");
        return Finish(in, false);
    }
    object->ApplyHeader(header);
    if (kind == MODEL_TANK) {
        auto* t = static_cast<CTankObject_DX*>(object);
        t->m_nFirstFloor = tankExt.firstFloorMaterial;
        t->m_nLastFloor = tankExt.lastFloorMaterial;
        t->m_vInnerMin = D3DXVECTOR3(tankExt.innerMin);
        t->m_vInnerMax = D3DXVECTOR3(tankExt.innerMax);
    }
    if (kind == MODEL_FISH) {
        auto* fish = static_cast<CFishObject_DX*>(object);
        fish->m_pSpecies.reset(new (std::nothrow) sim::SpeciesBlock);
        if (!fish->m_pSpecies) {
            m_nLastError = TCE_NO_MEMORY;
            return false;
        }
        if (!in.Get(*fish->m_pSpecies)) return Finish(in, false);
    }
    object->m_pMesh.reset(new (std::nothrow) CMeshModel);
    if (!object->m_pMesh || !ReadMeshSection(in, *object->m_pMesh)) {
        if (!object->m_pMesh || in.Error() != TCE_READ_FAILED) m_nLastError = TCE_NO_MEMORY;
        return Finish(in, false);
    }
    object->m_pSkinnedModel.reset(new (std::nothrow) CSkinnedModel);
    if (!object->m_pSkinnedModel || !object->m_pSkinnedModel->Bind(object->m_pMesh.get())) {
        m_nLastError = TCE_NO_MEMORY;
        return Finish(in, false);
    }
    if (!object->m_pMesh->animations.empty()) {
        uint16_t first = 0;
        object->m_pSkinnedModel->SelectAnimation(first);
        object->m_pSkinnedModel->ComputePose();
    }
    const int32_t divisor = kind == MODEL_FISH   ? m_nFishDivisor
                            : kind == MODEL_TANK ? m_nImageDivisor
                                                 : m_nModelDivisor;
    if (!ReadMaterials(in, object, 0, images, preview, divisor)) return Finish(in, false);
    if (header.markersPresent) {
        object->m_pMarkers.reset(new (std::nothrow) CModelMarkers);
        if (!object->m_pMarkers || !ReadMarkerSection(in, *object->m_pMarkers)) {
            if (!object->m_pMarkers || in.Error() != TCE_READ_FAILED) m_nLastError = TCE_NO_MEMORY;
            return Finish(in, false);
        }
    }
    if (kind == MODEL_FISH) {
        auto* fish = static_cast<CFishObject_DX*>(object);
        fish->m_pAnimationTable.reset(new (std::nothrow) FishAnimationTable);
        if (!fish->m_pAnimationTable) {
            m_nLastError = TCE_NO_MEMORY;
            return false;
        }
        if (!in.Get(*fish->m_pAnimationTable)) return Finish(in, false);
    } else if (kind == MODEL_PLANT) {
        auto* plant = static_cast<CPlantObject_DX*>(object);
        plant->m_pPlantBlock.reset(new (std::nothrow) PlantAnimationBlock);
        if (!plant->m_pPlantBlock) {
            m_nLastError = TCE_NO_MEMORY;
            return false;
        }
        if (!in.Get(*plant->m_pPlantBlock)) return Finish(in, false);
        if (plant->m_pPlantBlock->entryCount < 0 || plant->m_pPlantBlock->entryCount > kPlantEntries) {
            in.Fail(TCE_NO_MEMORY, "plant entry count out of range");
            return Finish(in, false);
        }
        object->m_nGroupCount = 0;
    } else if (!object->BuildStaticBuffers(m_pDevice)) {
        m_nLastError = TCE_NO_MEMORY;
        return Finish(in, false);
    }
    return Finish(in, true);
}

bool CModelReader::ReadFishModel(CFishObject_DX* fish, bool preview) { return ReadModel(fish, MODEL_FISH, preview); }
bool CModelReader::ReadPlantModel(CPlantObject_DX* plant, bool preview) {
    return ReadModel(plant, MODEL_PLANT, preview);
}
bool CModelReader::ReadBasicModel(CBasic3DObject_DX* basic, bool preview) {
    return ReadModel(basic, MODEL_BASIC, preview);
}
bool CModelReader::ReadTankModel(CTankObject_DX* tankModel) { return ReadModel(tankModel, MODEL_TANK, false); }

bool CModelReader::ReadMeshModel(CMeshModel** mesh) {
    Begin();
    CFileStream in(m_pFile);
    std::unique_ptr<CMeshModel> m(new (std::nothrow) CMeshModel);
    if (!m) {
        m_nLastError = TCE_NO_MEMORY;
        return false;
    }
    if (!ReadMeshSection(in, *m)) {
        if (in.Error() != TCE_READ_FAILED) m_nLastError = TCE_NO_MEMORY;
        return Finish(in, false);
    }
    *mesh = m.release();
    return Finish(in, true);
}

bool CModelReader::ReadFrameTree(CMeshFrame** frame) {
    Begin();
    CFileStream in(m_pFile);
    std::unique_ptr<CMeshFrame> f(new (std::nothrow) CMeshFrame);
    if (!f || !ReadFrameSection(in, *f)) {
        if (!f || in.Error() != TCE_READ_FAILED) m_nLastError = TCE_NO_MEMORY;
        return Finish(in, false);
    }
    *frame = f.release();
    return Finish(in, true);
}

bool CModelReader::ReadModelMarkers(CModelMarkers** markers) {
    Begin();
    CFileStream in(m_pFile);
    std::unique_ptr<CModelMarkers> m(new (std::nothrow) CModelMarkers);
    if (!m || !ReadMarkerSection(in, *m)) {
        if (!m || in.Error() != TCE_READ_FAILED) m_nLastError = TCE_NO_MEMORY;
        return Finish(in, false);
    }
    *markers = m.release();
    return Finish(in, true);
}

std::unique_ptr<CBaseTankObject_DX> CreateModelObject(int32_t category) {
    switch (category) {
        case MODEL_FISH: return std::unique_ptr<CBaseTankObject_DX>(new (std::nothrow) CFishObject_DX);
        case MODEL_TANK: return std::unique_ptr<CBaseTankObject_DX>(new (std::nothrow) CTankObject_DX);
        case MODEL_PLANT: return std::unique_ptr<CBaseTankObject_DX>(new (std::nothrow) CPlantObject_DX);
        case MODEL_BASIC:
        case MODEL_BUBBLE_SOURCE:
        case MODEL_CAUSTICS_HOLDER:
        case MODEL_LIGHT_BEAM:
        case MODEL_FOOD:
        case MODEL_MAIN_LIGHT:
        case MODEL_FILTER:
        case MODEL_AUTOFEEDER: return std::unique_ptr<CBaseTankObject_DX>(new (std::nothrow) CBasic3DObject_DX);
        default: return nullptr;
    }
}

bool ReadModelObject(CModelReader& reader, CBaseTankObject_DX* object, int32_t category, bool preview) {
    if (!object) return false;
    switch (category) {
        case MODEL_FISH: return reader.ReadFishModel(static_cast<CFishObject_DX*>(object), preview);
        case MODEL_TANK: return reader.ReadTankModel(static_cast<CTankObject_DX*>(object));
        case MODEL_PLANT: return reader.ReadPlantModel(static_cast<CPlantObject_DX*>(object), preview);
        default: return reader.ReadBasicModel(static_cast<CBasic3DObject_DX*>(object), preview);
    }
}
