// The 3D model classes: one model object per model file (or the renderer's bubble stream), drawn once
// per scene instance with the renderer's draw context.
#pragma once

#include <cstdint>
#include <memory>

#include "d3d9/d3d9.h"
#include "d3dx9/math_types.h"
#include "sim/SpeciesBlock.h"
#include "tank/ContentFiles.h"
#include "tank/MeshModel.h"
#include "tank/ModelFileRecords.h"
#include "tank/SkinnedModel.h"

// Position, normal and texture coordinates: XYZ | NORMAL | TEX1.
struct ModelVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(ModelVertex) == 32);
constexpr DWORD kModelVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Per fish or plant scene instance: animated vertices, two key-frame buffers per group, the transform
// history of the four frame slots and the animation work group.
struct InstanceBuffers {
    std::vector<MeshVec3> m_Positions;
    int32_t m_nCurrent = 0;
    int32_t m_nGroupCount = 0;
    IDirect3DVertexBuffer9* m_pBuffers[2][tank::kMaxGroups] = {};
    std::vector<MeshVec3> m_Normals;
    uint8_t m_bOneAnimation = 0;
    D3DXVECTOR3 m_vPosition{0, 0, 0};
    D3DXVECTOR3 m_vSlotPosition[4] = {};
    D3DXVECTOR3 m_vRotation{0, 0, 0};
    D3DXVECTOR3 m_vSlotRotation[4] = {};
    int32_t m_nWorkLoad = 0;
    int32_t m_nSkippedFrames = 0;
    int32_t m_nWorkGroup = -1;
    int32_t m_nNextWorkGroup = -1;
    uint8_t m_bSlotsInitialised = 0;

    InstanceBuffers() = default;
    InstanceBuffers(const InstanceBuffers&) = delete;
    InstanceBuffers& operator=(const InstanceBuffers&) = delete;
    ~InstanceBuffers() { Release(); }
    void Release();
};

// What the renderer hands to every model draw; the draws change some fields while they draw.
struct ModelDrawContext {
    IDirect3DVertexShader9* pStaticShader = nullptr;
    IDirect3DVertexShader9* pTweenShader = nullptr;
    IDirect3DTexture9* pTexture = nullptr;
    BOOL bBlendingOn = 0;
    IDirect3DVertexShader9* pOverlayStaticShader = nullptr;
    IDirect3DVertexShader9* pOverlayTweenShader = nullptr;
    IDirect3DTexture9* pOverlayTexture = nullptr;
    IDirect3DTexture9* pSecondTexture = nullptr;
    IDirect3DVertexDeclaration9* pStaticDeclaration = nullptr;
    IDirect3DVertexDeclaration9* pTweenDeclaration = nullptr;
    float fTween = 1.0f;
    IDirect3DVertexBuffer9* pStream0 = nullptr;
    IDirect3DVertexBuffer9* pStream1 = nullptr;
    UINT nPrimitives = 0;
    IDirect3DVertexBuffer9* pFootprintBuffer = nullptr;
    float footprintColour[4] = {0, 0, 0, 0.6f};
    const D3DXMATRIX* pWorld = nullptr;
    const D3DXMATRIX* pView = nullptr;
    const D3DXMATRIX* pProjection = nullptr;
    BOOL bMirrorPass = 0;
    const D3DXMATRIX* pExtra = nullptr;
    int32_t nLights = 0;
    const D3DXVECTOR3* pLightPositions = nullptr;
    const D3DXVECTOR3* pLightDirections = nullptr;
    const float* pLightSpots = nullptr;    // 4 per light
    const float* pLightColours = nullptr;  // 3 per light
    const float* pConstant22 = nullptr;    // 4 floats
    float fAlpha = 1.0f;
    float fAlphaScale = 1.0f;
    float fAmbient = 1.0f;
    D3DCOLOR fogColour = 0;
    DWORD trace = 0;
    // Fixed-function path: material colour (3 floats), white when null.
    const float* pMaterialColour = nullptr;
};

class CBaseTankObject_DX {
public:
    explicit CBaseTankObject_DX(int32_t kind);
    virtual ~CBaseTankObject_DX();
    virtual void Release();
    virtual void DrawMarkers(IDirect3DDevice9* device);

    void SetPlacement(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation, float scale, IDirect3DTexture9* marker0,
                      IDirect3DTexture9* marker1);
    void SetPlacementCentred(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation, float scale, int32_t unused,
                             IDirect3DTexture9* marker0, IDirect3DTexture9* marker1, bool centred);
    void DrawGroup(IDirect3DDevice9* device, ModelDrawContext& ctx);
    void DrawFootprint(IDirect3DDevice9* device, ModelDrawContext& ctx);

    // Takes the stored fields of a model header (runtime fields are ignored).
    void ApplyHeader(const tank::ModelHeaderRecord& h);
    // One static vertex buffer per triangle group of the first mesh (basic objects and tanks).
    bool BuildStaticBuffers(IDirect3DDevice9* device);
    // The placement matrix: fish scale x rot x x rot y x rot z x translation, the others
    // scale x yaw-pitch-roll x translation; then x the extra matrix when set.
    D3DXMATRIX PlacementMatrix(const D3DXMATRIX* extra) const;
    // The texture of a material, or null when the material has none.
    IDirect3DTexture9* Texture(int32_t slot) const;
    IDirect3DTexture9* SecondTexture(int32_t slot) const;
    const MeshRecord* FirstMesh() const { return m_pMesh ? m_pMesh->FirstMesh() : nullptr; }

    int32_t m_nKind;
    int32_t m_nCatalogueId = 0;
    char16_t m_szName[64] = {};
    // The further texts of the name field; empty when their slot holds no terminator.
    char16_t m_szZooName[tank::kZooNameChars] = {};
    char16_t m_szDescription[tank::kDescriptionChars] = {};
    int32_t m_nPrice = 0;
    D3DXVECTOR3 m_vPosition{0, 0, 0};
    D3DXVECTOR3 m_vRotation{0, 0, 0};
    float m_fSizeFactor = 0.0f;
    float m_fScale = 1.0f;
    std::unique_ptr<CMeshModel> m_pMesh;
    std::unique_ptr<CSkinnedModel> m_pSkinnedModel;
    int32_t m_nGroupCount = 0;
    IDirect3DVertexBuffer9* m_pStaticBuffers[tank::kMaxGroups] = {};
    int32_t m_nTextureCount = 0;
    IDirect3DTexture9* m_pTextures[tank::kMaxTextures] = {};
    IDirect3DTexture9* m_pSecondTextures[tank::kMaxTextures] = {};
    IDirect3DTexture9* m_pMarkerTextures[2] = {};
    IDirect3DVertexBuffer9* m_pMarkerBuffer = nullptr;
    std::unique_ptr<tank::CModelMarkers> m_pMarkers;
    D3DXVECTOR3 m_vBoundsMin{0, 0, 0}, m_vBoundsMax{0, 0, 0};
    D3DXVECTOR3 m_vFootprintMin{0, 0, 0}, m_vFootprintMax{0, 0, 0};
    D3DXVECTOR3 m_vFootprintCentre{0, 0, 0};
    int32_t m_nEquipmentType = 0;
    int32_t m_nEquipmentValue = 0;
    uint8_t m_bCentred = 0;
    // Bounding sphere of the bounding box, model space (culling and the follow camera).
    D3DXVECTOR3 m_vSphereCentre{0, 0, 0};
    float m_fSphereRadius = 0.0f;

protected:
    void DrawGroupShader(IDirect3DDevice9* device, ModelDrawContext& ctx, IDirect3DVertexShader9* staticShader,
                         IDirect3DVertexShader9* tweenShader);
    void DrawOverlayPass(IDirect3DDevice9* device, ModelDrawContext& ctx);
    void SetWorld(IDirect3DDevice9* device, ModelDrawContext& ctx);
    // Fish and plants: instance buffers from the first mesh, refilled from the skinned model.
    bool BuildInstanceBuffers(IDirect3DDevice9* device, InstanceBuffers* ib, InstanceBuffers** lastBuffers);
    void RefillCurrentBuffers(InstanceBuffers* ib);
    void DrawInstanceGroup(IDirect3DDevice9* device, InstanceBuffers* ib, ModelDrawContext& ctx, int32_t group,
                           float opacity, InstanceBuffers** lastBuffers);
    // The work-group rule of fish and plants; false when this frame is not the instance's.
    static bool TakeFrame(int32_t workGroup, InstanceBuffers* ib);
    D3DXMATRIX m_matWorld;
};

class CFishObject_DX : public CBaseTankObject_DX {
public:
    CFishObject_DX() : CBaseTankObject_DX(MODEL_FISH) {}
    ~CFishObject_DX() override;
    bool BuildVertexBuffers(IDirect3DDevice9* device, InstanceBuffers* ib);
    void UpdateAnimation(int32_t workGroup, InstanceBuffers* ib, int32_t animation, int32_t frame,
                         const int32_t* drives);
    void Draw(IDirect3DDevice9* device, InstanceBuffers* ib, ModelDrawContext& ctx, float opacity, int32_t pass);

    uint8_t m_Reserved[64] = {};
    InstanceBuffers* m_pLastBuffers[tank::kMaxGroups] = {};
    std::unique_ptr<tank::FishAnimationTable> m_pAnimationTable;
    std::unique_ptr<sim::SpeciesBlock> m_pSpecies;
};

class CPlantObject_DX : public CBaseTankObject_DX {
public:
    CPlantObject_DX() : CBaseTankObject_DX(MODEL_PLANT) {}
    ~CPlantObject_DX() override;
    bool BuildVertexBuffers(IDirect3DDevice9* device, InstanceBuffers* ib);
    // drives: the engine plant's segment phases (at least 30 values; only the first with a shared drive).
    void UpdateAnimation(int32_t workGroup, InstanceBuffers* ib, const int32_t* drives);
    void Draw(IDirect3DDevice9* device, InstanceBuffers* ib, ModelDrawContext& ctx, float opacity, int32_t pass);

    InstanceBuffers* m_pLastBuffers[tank::kMaxGroups] = {};
    std::unique_ptr<tank::PlantAnimationBlock> m_pPlantBlock;
};

class CBasic3DObject_DX : public CBaseTankObject_DX {
public:
    CBasic3DObject_DX() : CBaseTankObject_DX(MODEL_BASIC) {}
    void Draw(IDirect3DDevice9* device, ModelDrawContext& ctx, float opacity, bool lightOn, int32_t pass);
};

// The water surface: two textures.
class CSurfaceTexture {
public:
    ~CSurfaceTexture() { ReleaseTextures(); }
    void ReleaseTextures();
    IDirect3DTexture9* m_pTextures[2] = {};
};

// A floor or background image set: up to 16 images, each with an optional second one.
class CBackdropSet {
public:
    CBackdropSet() = default;
    ~CBackdropSet() { ReleaseTextures(); }
    void ReleaseTextures();
    int32_t m_nCount = 0;
    char16_t m_szName[64] = {};
    IDirect3DTexture9* m_pTextures[tank::kMaxSetImages] = {};
    IDirect3DTexture9* m_pSecondTextures[tank::kMaxSetImages] = {};
};

class CTankObject_DX : public CBaseTankObject_DX {
public:
    CTankObject_DX() : CBaseTankObject_DX(MODEL_TANK) {}
    ~CTankObject_DX() override;
    void Release() override;
    void DrawPart(IDirect3DDevice9* device, ModelDrawContext& ctx, int32_t part);
    void SetSurfaceNormalsUp();

    int32_t m_nFirstFloor = 0;  // A
    int32_t m_nLastFloor = 0;   // B
    D3DXVECTOR3 m_vInnerMin{0, 0, 0}, m_vInnerMax{0, 0, 0};
    CSurfaceTexture* m_pSurface = nullptr;  // borrowed, like the three sets
    CBackdropSet* m_pFloor = nullptr;
    CBackdropSet* m_pBackground = nullptr;
    CBackdropSet* m_pBackgroundReflection = nullptr;
};

class CBubbleStream_DX : public CBaseTankObject_DX {
public:
    CBubbleStream_DX() : CBaseTankObject_DX(MODEL_BUBBLE_SOURCE) {}
    ~CBubbleStream_DX() override;
    bool Create(IDirect3DDevice9* device, CBaseTankObject_DX* bubbleModel, int32_t count);
    // positions: count x (x, y, z) engine units; sizes: count values, 16384 = 1.0.
    void Update(CBaseTankObject_DX* bubbleModel, int32_t count, const int32_t* positions, const int32_t* sizes);
    void DrawStream(IDirect3DDevice9* device, CBaseTankObject_DX* bubbleModel, ModelDrawContext& ctx, bool draw);

    IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
    int32_t m_nMaterial = 0;
    int32_t m_nMeshValue = 0;
    int32_t m_nTrianglesPerBubble = 0;
    int32_t m_nBubbleCount = 0;
    int32_t m_nBubblesWritten = 0;
};
