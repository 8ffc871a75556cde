// Scene instances: the renderer's record of every drawn thing, in fixed-capacity tables.
#pragma once

#include <cstdint>
#include <memory>

#include "d3d9/d3d9.h"
#include "d3dx9/math_types.h"
#include "tank/TankObjects.h"
#include "tank/UserRecords.h"

// The common head of every instance.
struct SceneInstance {
    int32_t category = MODEL_NONE;
    CBaseTankObject_DX* model = nullptr;  // not owned
    int32_t slot = 0;
    int32_t id = -1;
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 rotation{0, 0, 0};
    float scale = 1.0f;
    int32_t phase = 0;
    std::unique_ptr<uint8_t[]> auxBlock;  // owned, freed with the instance
    int32_t auxIndex = -1;
    uint8_t visible = 0;

    SceneInstance() = default;
    explicit SceneInstance(int32_t c) : category(c) {}
    // Copies the head without the auxiliary block.
    void CopyHead(const SceneInstance& o);
};

struct FishInstance : SceneInstance {
    FishInstance() : SceneInstance(MODEL_FISH) {}
    uint8_t record[kFishRecordHeadSize] = {};
    int32_t animationId = 39;
    int32_t animationValue = 0;       // behaviour progress, 0..1024
    const int32_t* drives = nullptr;  // the engine fish's 37 animation drive values
    std::unique_ptr<InstanceBuffers> buffers;
};

struct PlantInstance : SceneInstance {
    PlantInstance() : SceneInstance(MODEL_PLANT) {}
    ObjectRecord record;
    int32_t engineLink = -1;
    std::unique_ptr<InstanceBuffers> buffers;
};

struct ObjectInstance : SceneInstance {
    ObjectInstance() : SceneInstance(MODEL_BASIC) {}
    explicit ObjectInstance(int32_t c) : SceneInstance(c) {}
    ObjectRecord record;
};

struct BubbleInstance : SceneInstance {
    BubbleInstance() : SceneInstance(MODEL_BUBBLE_SOURCE) {}
    ObjectRecord record;
    int32_t bubbleCount = 0;
    const int32_t* bubblePositions = nullptr;  // bubbleCount x (x, y, z), linked by the controller
    const int32_t* bubbleSizes = nullptr;
};

struct LightBeam : SceneInstance {
    LightBeam() : SceneInstance(MODEL_LIGHT_BEAM) {}
    float lifetime = 0, timeLeft = 0, drift = 0, intensity = 0;
};

struct FoodSnapshotList {
    int32_t count = 0;
    D3DXVECTOR3 positions[80];
    D3DXVECTOR3 vectors[80];
};

// What the instance tables need from the renderer that owns them.
class ISceneHost {
public:
    virtual ~ISceneHost() = default;
    virtual CBaseTankObject_DX* SceneModel(int32_t category, int32_t slot) = 0;
    virtual IDirect3DDevice9* SceneDevice() = 0;
    virtual int32_t SceneRandom(int32_t bound) = 0;  // 0..bound-1
    virtual void SceneError(int32_t code) = 0;
};

class CSceneInstances {
public:
    static constexpr int32_t kMaxFish = 54, kMaxPlants = 50, kMaxBasic = 50, kMaxBubbles = 150, kMaxFood = 80,
                             kMaxBeams = 24;

    explicit CSceneInstances(ISceneHost* host) : m_pHost(host) {}

    bool AddFishInstance(int32_t slot, int32_t engineFishId, const FishRecord* record);
    bool RemoveFishInstance(int32_t engineFishId, uint8_t* headOut);
    FishInstance* FindFishInstance(int32_t engineFishId);
    bool CopyFishHead(int32_t engineFishId, uint8_t* headOut);
    bool AddPlantInstance(const PlantInstance& image);
    bool RemovePlantInstance(int32_t id);
    PlantInstance* FindPlantInstance(int32_t id);
    bool AddBasicInstance(const ObjectInstance& image, int32_t* idOut);
    bool RemoveBasicInstance(int32_t id);
    ObjectInstance* FindBasicInstance(int32_t id);
    bool AddBubbleInstance(const BubbleInstance& image);
    bool RemoveBubbleInstance(int32_t id);
    BubbleInstance* FindBubbleInstance(int32_t id);
    bool AddFood(const SceneInstance& image);
    void ClearInstances();
    // Destroys every fish, plant, basic-object and bubble-source instance (the scene reset).
    void DestroyInstances();
    int32_t PickLeastLoadedGroup() const;

    std::unique_ptr<FishInstance> m_pFish[kMaxFish];
    int32_t m_nFish = 0;
    std::unique_ptr<PlantInstance> m_pPlants[kMaxPlants];
    int32_t m_nPlants = 0;
    std::unique_ptr<ObjectInstance> m_pBasic[kMaxBasic];
    int32_t m_nBasic = 0;
    std::unique_ptr<BubbleInstance> m_pBubbles[kMaxBubbles];
    int32_t m_nBubbles = 0;
    SceneInstance m_Food[kMaxFood];
    int32_t m_nFood = 0;
    LightBeam m_Beams[kMaxBeams];
    ObjectInstance m_MainLight{8}, m_Filter{9}, m_Autofeeder{10};
    FoodSnapshotList m_FoodSnapshots[4];
    int32_t m_nNextInstanceId = 10000;
    int32_t m_nGroupLoads[4] = {0, 2, 1, 3};

private:
    ISceneHost* m_pHost;
};
