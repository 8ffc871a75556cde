// CTankController: the one facade through which the application and the screens work with the living
// tank. It owns the fish simulation engine and the renderer, keeps them in step and converts between
// their units (engine positions = renderer units x 10000, 4096 angle steps per turn, size factors with
// 16384 as 1.0, levels 0..30000 for 0..100 %).
//
// The sources are in tank/src/controller/: life and device, models, fish, objects, tank state, and the
// frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "d3d9/d3d9.h"
#include "sim/NereoEngine.h"
#include "sim/SpeciesBlock.h"
#include "tank/ModelCategory.h"
#include "tank/ModelReader.h"
#include "tank/TankErrors.h"
#include "tank/TankFrame.h"
#include "tank/TankRenderer.h"
#include "tank/UserRecords.h"

// The fixed conversions between engine and renderer units.
namespace tankunits {
constexpr float kPositionScale = 10000.0f;
constexpr float kDegreesPerStep = 0.087890625f;     // 360 / 4096
constexpr float kSizeFactorStep = 6.103515625e-5f;  // 1 / 16384
constexpr int32_t kSizeOne = 16384;
constexpr int32_t kLevelFull = 30000;
constexpr float kTickSeconds = 0.0333f;
constexpr float kLongFrameSeconds = 0.2f;

// A float to an engine integer, rounded toward zero; values beyond the integer range saturate, NaN is 0.
inline int32_t Saturate(float v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0f) return INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}
// Renderer to engine.
inline int32_t ToEngine(float v) { return Saturate(v * kPositionScale); }
// A float factor to an engine size (16384 = 1.0).
inline int32_t FactorToSize(float factor) { return Saturate(factor * static_cast<float>(kSizeOne)); }
inline float ToRenderer(int32_t v) { return static_cast<float>(v) / kPositionScale; }
inline float AngleToDegrees(int32_t steps) { return static_cast<float>(steps) * kDegreesPerStep; }
inline float SizeToFactor(int32_t size) { return static_cast<float>(size) * kSizeFactorStep; }
// Engine level 0..30000 to whole percent, rounded toward zero, and back.
// Worked in 64 bits; a percent whose level passes 32 bits gives the nearest end.
inline int32_t LevelToPercent(int32_t level) { return static_cast<int32_t>(int64_t{level} * 100 / kLevelFull); }
inline int32_t PercentToLevel(int32_t percent) {
    const int64_t level = int64_t{percent} * kLevelFull / 100;
    return static_cast<int32_t>(level > INT32_MAX ? INT32_MAX : level < INT32_MIN ? INT32_MIN : level);
}
// The engine's kind id of a fish model id (10000 added for the female, 20000 for the juvenile variant).
inline int32_t FishKindId(int32_t modelId) { return 4 * (modelId % 10000) + modelId / 10000; }
}  // namespace tankunits

// What an object instance keeps in its auxiliary block: the engine timer of a timer device, the burst
// timer of an air stone and the ids of its bubble sources (one per emitter marker, in marker order),
// which follow the head in the block.
struct ObjectEquipment {
    int32_t timerId = 0;
    float burstTimer = 0.0f;
    int32_t sourceCount = 0;
    int32_t filterEffect = 0;  // what a filter added to the engine's filter-effect sum

    static size_t BlockSize(int32_t sources) { return sizeof(ObjectEquipment) + sizeof(int32_t) * size_t(sources); }
    int32_t* SourceIds() { return reinterpret_cast<int32_t*>(this + 1); }
    // The equipment of an instance; null when it has none.
    static ObjectEquipment* Of(SceneInstance* instance) {
        return instance && instance->auxBlock ? reinterpret_cast<ObjectEquipment*>(instance->auxBlock.get()) : nullptr;
    }
};

class CTankController {
public:
    static constexpr int32_t kModelSlots = 50;
    static constexpr int32_t kPlacementTries = 90000;
    static constexpr int32_t kBottomDwellerTries = 1000;

    CTankController();
    ~CTankController();
    CTankController(const CTankController&) = delete;
    CTankController& operator=(const CTankController&) = delete;

    // ---- Life and device ----
    bool Create();
    HRESULT InitDeviceObjects(IDirect3DDevice9* device);
    HRESULT RestoreDeviceObjects(int32_t width, int32_t height);
    // Only when the device is deleted (a reset keeps the renderer's shaders).
    HRESULT InvalidateDeviceObjects();
    void Destroy();
    void ResetScene();

    // ---- Models ----
    bool LoadModel(int32_t modelId, FILE* file, int32_t category);
    bool LoadPreviewModel(FILE* file, int32_t category, const RECT* rect);
    bool UnloadModel(int32_t modelId, int32_t category);
    bool LoadSurface(FILE* file);
    bool LoadBackdrop(FILE* file, int32_t part, bool preview);
    int32_t GetInstanceCount(int32_t category) const;
    CBasic3DObject_DX* GetBasicModelOfInstance(int32_t instanceId);
    bool IsCameraMoving() const;

    // ---- Fish ----
    // startClock: the engine's start clock of the new fish (AddFish's last argument).
    bool AddFish(bool fresh, int32_t agePercent, int32_t startClock, FishRecord* record, int32_t* engineIdOut);
    bool ReadFish(int32_t engineId, FishRecord* record);
    bool RemoveFish(int32_t engineId, FishRecord* record);

    // ---- Objects ----
    bool AddObject(ObjectRecord* record, int32_t* instanceIdOut);
    bool MoveObject(int32_t instanceId, ObjectRecord* record);
    bool RemoveObject(int32_t instanceId, int32_t category, ObjectRecord* out);
    bool GetObjectRecord(int32_t instanceId, int32_t category, ObjectRecord* out);
    bool RebuildObstacles();

    // ---- Tank state ----
    void ApplyTankEnvironment(const TankEnvironment* environment);
    TankConditionBlock* GetTankCondition();
    void StepLife(int32_t days, int32_t hours, int32_t minutes);
    bool DropFoodAt(const float point[3]);

    // ---- Camera and frame ----
    bool SetCameraRequest(const CameraRequest* request);
    bool UpdateAndRender(float frameSeconds, TankFrameInput* input, const TankFrameOptions* options);

    // The readers (current file, last read count, error code, divisors, device). Declared first: the
    // members below that forward to it refer to it.
    CModelReader m_Reader;

    std::unique_ptr<CNereoEngine> m_pEngine;
    std::unique_ptr<CTankRenderer> m_pRenderer;
    float m_fTickAccumulator = 0.0f;
    CameraRequest m_CameraRequest;
    TankConditionBlock m_Condition;
    int32_t& m_nFishDivisor = m_Reader.m_nFishDivisor;
    // Also for image sets and the water surface.
    int32_t& m_nImageDivisor = m_Reader.m_nImageDivisor;
    int32_t& m_nModelDivisor = m_Reader.m_nModelDivisor;
    sim::SpeciesBlock m_SpeciesScratch{};
    FishRecord m_NewbornRecord{};
    float m_FollowTarget[4][3] = {};
    int32_t m_FishModelIds[kModelSlots];
    int32_t m_BasicModelIds[kModelSlots];
    int32_t m_PlantModelIds[kModelSlots];
    FILE*& m_pFile = m_Reader.m_pFile;
    size_t& m_nLastRead = m_Reader.m_nLastReadCount;
    int32_t& m_nLastError = m_Reader.m_nLastError;
    IDirect3DDevice9*& m_pDevice = m_Reader.m_pDevice;

private:
    void ClearModelMaps();
    // The engine started anew: the single instances' equipment entries are gone with it.
    void ForgetSingleEquipment();
    void StartEngineGame();
    // Slot of a loaded id in the map of category 0, 1 or 3; -1 when not loaded.
    int32_t FindModelSlot(int32_t category, int32_t modelId) const;
    int32_t* ModelMap(int32_t category);

    // Frame steps.
    void UpdateBubbleEquipment(float dt);
    void UpdateAutofeederDisplay();
    void UpdateFollowCamera();
    void RunRequests(const TankFrameInput& input);
    void RefreshFish(bool quiet);
    bool AddNewbornInstance(const sim::FishState& fish);
    void LinkPlantsAndBubbles();
    void RefillFood();
    void SetFollowTargets(int32_t row);
    void FollowPoint(int32_t row, float out[3]) const;

    // Objects.
    bool AddEquipment(SceneInstance* instance, const ObjectRecord& record);
    void RemoveEquipment(SceneInstance* instance);
    void MoveEquipment(SceneInstance* instance, const ObjectRecord& record);
    void AddModelObstacles(const CBaseTankObject_DX* model, const D3DXVECTOR3& position, float scale);
    SceneInstance* FindObjectInstance(int32_t instanceId, int32_t category);
    CBaseTankObject_DX* SingleModel(int32_t category) const;
};
