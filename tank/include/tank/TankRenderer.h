// CTankRenderer: draws the tank with Direct3D 9. Owned by the tank controller, which loads the models
// into its slots and keeps its scene instances in step with the simulation engine.
//
// Renderer units are engine units / 10000. The tank model defines the frame: its inner box starts at
// x = 0, z = 0 (inner left wall, inner face of the front glass), the floor is y = 0, the viewer looks
// along +z.
//
// The class is spread over several sources in tank/src/renderer/: the core and device objects, the
// shader texts, the frame render, the camera and tank geometry, the preview, and picking.
#pragma once

#include <cstdint>
#include <memory>

#include "d3d9/d3d9.h"
#include "d3dx9/math_types.h"
#include "sim/StarlingRandom.h"
#include "sim/TankState.h"
#include "tank/ModelCategory.h"
#include "tank/SceneInstances.h"
#include "tank/TankErrors.h"
#include "tank/TankFrame.h"
#include "tank/TankObjects.h"

// One of the three mirrors: a quad, its plane and the reflection in that plane.
struct TankMirror {
    D3DXVECTOR3 corners[4];
    D3DXPLANE plane;
    D3DXMATRIX reflection;
};

class CTankRenderer : public ISceneHost {
public:
    static constexpr int32_t kModelSlots = 50;
    static constexpr int32_t kRenderListSize = 411;  // every instance the tables can hold
    static constexpr float kNearPlane = 12.0f;
    static constexpr float kFarPlane = 100000.0f;
    static constexpr float kIdleTransition = -999.0f;

    CTankRenderer();
    ~CTankRenderer() override;
    CTankRenderer(const CTankRenderer&) = delete;
    CTankRenderer& operator=(const CTankRenderer&) = delete;

    // ---- Lifecycle and device objects ----
    HRESULT InitDeviceObjects(IDirect3DDevice9* device);
    bool RestoreDeviceObjects(int32_t width, int32_t height);
    HRESULT InvalidateDeviceObjects();
    void ResetScene();
    HRESULT ReleaseAll();

    // ---- Model slots ----
    // Pointer to the slot (the first empty one for fish, basic objects and plants).
    std::unique_ptr<CBaseTankObject_DX>* FindFreeModelSlot(int32_t category, int32_t* index);
    int32_t GetModelSlotCount(int32_t category) const;
    CBaseTankObject_DX* GetModel(int32_t category, int32_t index) const;
    bool DeleteModel(int32_t category, int32_t index);
    CTankObject_DX* TankModel() const { return static_cast<CTankObject_DX*>(m_pTank.get()); }

    // ---- Scene instances (forwarded to the instance tables) ----
    bool AddFishInstance(int32_t slot, int32_t engineFishId, const FishRecord* record) {
        return m_Scene.AddFishInstance(slot, engineFishId, record);
    }
    bool RemoveFishInstance(int32_t id, uint8_t* headOut) { return m_Scene.RemoveFishInstance(id, headOut); }
    FishInstance* FindFishInstance(int32_t id) { return m_Scene.FindFishInstance(id); }
    bool CopyFishHead(int32_t id, uint8_t* headOut) { return m_Scene.CopyFishHead(id, headOut); }
    bool AddPlantInstance(const PlantInstance& image) { return m_Scene.AddPlantInstance(image); }
    bool RemovePlantInstance(int32_t id) { return m_Scene.RemovePlantInstance(id); }
    PlantInstance* FindPlantInstance(int32_t id) { return m_Scene.FindPlantInstance(id); }
    bool AddBasicInstance(const ObjectInstance& image, int32_t* idOut) {
        return m_Scene.AddBasicInstance(image, idOut);
    }
    bool RemoveBasicInstance(int32_t id) { return m_Scene.RemoveBasicInstance(id); }
    ObjectInstance* FindBasicInstance(int32_t id) { return m_Scene.FindBasicInstance(id); }
    bool AddBubbleInstance(const BubbleInstance& image) { return m_Scene.AddBubbleInstance(image); }
    bool RemoveBubbleInstance(int32_t id) { return m_Scene.RemoveBubbleInstance(id); }
    BubbleInstance* FindBubbleInstance(int32_t id) { return m_Scene.FindBubbleInstance(id); }
    bool AddFood(const SceneInstance& image) { return m_Scene.AddFood(image); }
    void ClearInstances() { m_Scene.ClearInstances(); }
    int32_t PickLeastLoadedGroup() const { return m_Scene.PickLeastLoadedGroup(); }
    // The bubble stream rebuilt from the bubble model for count bubbles.
    bool PrepareBubbleStream(int32_t count);

    // ---- Camera, tank geometry, fog and preview ----
    void ComputeTankGeometry(int32_t preset);
    uint8_t UpdateCamera(CameraRequest* request);
    bool ViewReachesMinXWall() const;
    bool ViewReachesMaxXWall() const;
    void UpdateFog(int32_t hours, int32_t minutes, float depthFactor);
    bool RenderPreview(const float rotation[3], int32_t animationId, int32_t animationValue);
    void ReleasePreview();
    // Camera distance for the followed fish: its target z + 4 x its bounding-sphere radius x its scale.
    float FollowDistance();

    // ---- Picking and placement ----
    void SetPickRay(int32_t x, int32_t y);
    bool PickFloor(D3DXVECTOR3* out, uint8_t insideOnly);
    bool PickFrontGlass(D3DXVECTOR3* out);
    bool RayHitsFish(const FishInstance* fish);
    void PickFish();
    void SetSelection(int32_t id, int32_t category);
    bool TestPlacement(int32_t id, int32_t category);
    bool PickPlacementPoint(D3DXVECTOR3* out, uint8_t insideOnly);
    bool FindNearestObject(const D3DXVECTOR3& point, int32_t* id, int32_t* category);
    D3DXVECTOR3* RandomPointInTank(D3DXVECTOR3* out, int32_t band);

    // ---- Frame render ----
    bool RenderFrame(const TankFrameOptions* options);
    bool BuildBeamQuad(const D3DXVECTOR3* position, const D3DXVECTOR3* lightPosition, float halfWidth, float length,
                       float* farX1, float* farX2);
    void TransformPlaneToClipSpace(const D3DXPLANE* in, D3DXPLANE* out) const;
    // The steps of RenderFrame, in the order it runs them.
    void ChooseLights();
    void UpdateBeams();
    void BuildRenderList(const TankFrameOptions& options);
    void AssignWorkGroups();
    void SortRenderList();
    void BuildView();
    void LoadFrameConstants(const TankFrameOptions& options);
    void AnimateRenderList(const TankFrameOptions& options);
    void RenderStage(int32_t stage, const TankFrameOptions& options);
    void AdvanceCounters();
    // Parts of a render stage.
    void SetStageMirror(int32_t stage);
    void MarkVisible(int32_t stage, const TankFrameOptions& options);
    void DrawReflectedBackdrop(int32_t stage);
    void DrawEntry(SceneInstance* entry, int32_t stage, int32_t pass, const TankFrameOptions& options);
    void DrawTankParts(int32_t stage, int32_t pass);
    // Alpha of a beam whose quad reaches from x + far1 to x + far2 at its far end.
    float BeamAlpha(const LightBeam& beam, float far1, float far2) const;
    // A frame-trace line (level 3) while the trace flag is set.
    void Trace(const char16_t* text) const;
    void TraceCategory(const char16_t* format, int32_t value) const;

    // ISceneHost
    CBaseTankObject_DX* SceneModel(int32_t category, int32_t slot) override { return GetModel(category, slot); }
    IDirect3DDevice9* SceneDevice() override { return m_pDevice; }
    int32_t SceneRandom(int32_t bound) override { return m_Random.Random(bound); }
    void SceneError(int32_t code) override { m_nError = code; }

    // ---- Status ----
    int32_t m_nError = TCE_NONE;
    int32_t m_nFrameSlot = 0;               // 0..3, advanced by every rendered frame
    IDirect3DDevice9* m_pDevice = nullptr;  // not owned

    // ---- Material and device objects ----
    D3DMATERIAL9 m_Material = {};
    IDirect3DVertexBuffer9* m_pMarkerQuad = nullptr;
    IDirect3DVertexDeclaration9* m_pStaticDeclaration = nullptr;
    IDirect3DVertexDeclaration9* m_pTweenDeclaration = nullptr;
    IDirect3DVertexShader9* m_pStaticShader = nullptr;
    IDirect3DVertexShader9* m_pStaticCausticShader = nullptr;
    IDirect3DVertexShader9* m_pTweenShader = nullptr;
    IDirect3DVertexShader9* m_pTweenCausticShader = nullptr;
    ModelDrawContext m_Context;

    // ---- Pick ray ----
    D3DXVECTOR3 m_vPickDirection{0, 0, 1};
    D3DXVECTOR3 m_vPickOrigin{0, 0, 0};
    int32_t m_nPickedFishId = -1;

    // ---- Lights ----
    int32_t m_nLights = 0;
    D3DXVECTOR3 m_vLightPositions[2] = {};
    D3DXVECTOR3 m_vLightDirections[2] = {};
    float m_fLightSpots[2][4] = {};
    float m_fLightColours[2][3] = {};
    float m_fAmbient[4] = {};
    float m_fBrightness = 1.0f;  // the application's fade level, written each frame

    // ---- Fog ----
    D3DCOLOR m_FogColour = 0;
    float m_fFogStart = 0, m_fFogEnd = 0;
    int32_t m_nTankHours = 12, m_nTankMinutes = 0;
    // The four renderer values of the tank environment, stored unchanged.
    float m_fEnvValues[4] = {};

    // ---- Matrices ----
    D3DXMATRIX m_matView;
    D3DXMATRIX m_matProjection;
    int32_t m_nBackBufferWidth = 0, m_nBackBufferHeight = 0;
    float m_fTanX = 0, m_fTanY = 0;  // half-extents of the view at distance 1
    float m_fNearHalfWidth = 0, m_fNearHalfHeight = 0;

    // ---- Tank geometry ----
    D3DXVECTOR3 m_vFitWidth{0, 0, 0}, m_vFitHeight{0, 0, 0}, m_vWholeTank{0, 0, 0};
    TankMirror m_Mirrors[3] = {};  // A min-x glass, B max-x glass, C water surface from below

    // ---- Camera ----
    D3DXVECTOR3 m_vCamera{0, 0, 0};               // x, y and distance d
    float m_fTilt = 0, m_fTurn = 0, m_fRoll = 0;  // degrees
    D3DXVECTOR3 m_vFollowTarget{0, 0, 0};
    int32_t m_nFollowedFishId = -1;
    D3DXVECTOR3 m_vHome{0, 0, 0};
    D3DXVECTOR3 m_vTransitionStart{0, 0, 0}, m_vTransitionEnd{0, 0, 0};
    int32_t m_nLastFollowMode = 0;
    float m_fTransitionLeft = kIdleTransition;
    // The camera distance used for the followed fish; kept while the fish has no scene instance.
    float m_fFollowDistance = 0;
    // Set by the frame render: the camera point and the four view-frustum side planes.
    D3DXVECTOR3 m_vCameraPoint{0, 0, 0};
    D3DXPLANE m_FrustumPlanes[4] = {};

    // ---- Model slots ----
    std::unique_ptr<CBaseTankObject_DX> m_pTank, m_pBubble, m_pCausticsHolder, m_pBeam, m_pFood, m_pMainLight,
        m_pFilter, m_pAutofeeder;
    std::unique_ptr<CBaseTankObject_DX> m_pFishModels[kModelSlots];
    std::unique_ptr<CBaseTankObject_DX> m_pPlantModels[kModelSlots];
    std::unique_ptr<CBaseTankObject_DX> m_pBasicModels[kModelSlots];

    // ---- Preview ----
    std::unique_ptr<CBaseTankObject_DX> m_pPreviewModel;  // kind 0..3
    std::unique_ptr<InstanceBuffers> m_pPreviewBuffers;
    int32_t m_nPreviewLeft = 0, m_nPreviewTop = 0, m_nPreviewRight = 0, m_nPreviewBottom = 0;

    // ---- Image sets (owned; read by the controller) ----
    std::unique_ptr<CBackdropSet> m_pFloorSet, m_pBackgroundSet, m_pBackgroundReflectionSet;
    std::unique_ptr<CBackdropSet> m_pPreviewFloorSet, m_pPreviewBackgroundSet;
    std::unique_ptr<CSurfaceTexture> m_pSurface;

    // ---- Main light ----
    uint8_t m_bLightOn = 0;
    int32_t m_nLightColour = 0;  // 0 white, 1 blue, 2 warm

    // ---- Placement ----
    int32_t m_nSelectedId = -1;
    int32_t m_nSelectedCategory = MODEL_NONE;
    int32_t m_nPlacementState = 0;  // 0 not tested, 1 free, 2 overlap

    // ---- Instances ----
    CSceneInstances m_Scene{this};

    // ---- Frame render ----
    SceneInstance* m_pRenderList[kRenderListSize] = {};
    float m_fRenderKeys[kRenderListSize] = {};
    int32_t m_nRenderCount = 0;
    // The main light switch is on or a main-light object is placed (lightPresent), and whether a main
    // light shines (that object switched on or the switch on): beams and caustic light.
    bool m_bLightPresent = false;
    bool m_bLightShines = false;
    // The mirror of the stage being drawn, its clip planes (world space) and its reflection; null outside mirror stages.
    const TankMirror* m_pStageMirror = nullptr;
    D3DXPLANE m_StageClipPlanes[4] = {};
    // The engine's plant table and its row count, which the plant instances' engine links index; to be
    // set by the controller when it links the plants. Without it plants are posed without their sway.
    const sim::PlantState* m_pEnginePlants = nullptr;
    int32_t m_nEnginePlants = 0;

    // ---- Timing (written by the controller) ----
    float m_fFrameTime = 0;
    float m_fTotalTime = 0;
    float m_fCausticTimer = 0;
    int32_t m_nCausticFrame = 0;
    int32_t m_nTickCounter = 0;  // 0..65535

    // ---- Others ----
    std::unique_ptr<CBubbleStream_DX> m_pBubbleStream;
    CStarlingRandom m_Random;
    uint8_t m_bTrace = 0;  // trace exactly the next frame to the journal
};
