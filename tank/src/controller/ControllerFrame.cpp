// CTankController: the camera request and one frame (time, ticks, requests, the copy of the simulation
// into the scene instances and the render).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tank/TankController.h"

using tankunits::AngleToDegrees;
using tankunits::LevelToPercent;
using tankunits::ToEngine;
using tankunits::ToRenderer;

namespace {

// The model's animation ids follow the behaviour kinds; quick turns play the turn animations.
int32_t AnimationIdOf(sim::EBehaviourKind kind) {
    if (kind == sim::EBehaviourKind::QuickTurnRight)
        kind = sim::EBehaviourKind::TurnLeft;
    else if (kind == sim::EBehaviourKind::QuickTurnLeft)
        kind = sim::EBehaviourKind::TurnRight;
    return static_cast<int32_t>(kind);
}

}  // namespace

void CTankController::FollowPoint(int32_t row, float out[3]) const {
    const sim::CTankState& s = m_pEngine->State();
    out[0] = ToRenderer(s.followTarget[0]);
    out[1] = ToRenderer(s.followTarget[1]);
    out[2] = ToRenderer(6 * s.fish[row].smoothedSpeed - s.followTarget[2]);
}

void CTankController::SetFollowTargets(int32_t row) {
    float point[3];
    FollowPoint(row, point);
    for (float(&target)[3] : m_FollowTarget) memcpy(target, point, sizeof point);
}

bool CTankController::SetCameraRequest(const CameraRequest* request) {
    if (!request) return true;
    if (request->followMode != 0 && request->targetFishId != m_CameraRequest.targetFishId && m_pEngine) {
        const int32_t row = m_pEngine->FindFish(request->targetFishId);
        if (row >= 0) {
            m_pEngine->FollowFish(row);
            SetFollowTargets(row);
        }
    }
    m_CameraRequest = *request;
    return true;
}

void CTankController::UpdateFollowCamera() {
    CTankRenderer& r = *m_pRenderer;
    if (m_CameraRequest.followMode == 0) {
        r.UpdateCamera(&m_CameraRequest);
        return;
    }
    const int32_t row = m_pEngine->FindFish(m_CameraRequest.targetFishId);
    if (row < 0) return;  // the fish is gone: the camera stands still
    float(&target)[3] = m_FollowTarget[r.m_nFrameSlot & 3];
    r.m_vFollowTarget = D3DXVECTOR3(target[0], target[1], target[2]);
    r.UpdateCamera(&m_CameraRequest);
    FollowPoint(row, target);
}

void CTankController::UpdateBubbleEquipment(float dt) {
    CTankRenderer& r = *m_pRenderer;
    CSceneInstances& scene = r.m_Scene;
    const int64_t seconds = static_cast<int64_t>(std::floor(r.m_fTotalTime));
    for (int32_t i = 0; i < scene.m_nBasic; ++i) {
        ObjectInstance* instance = scene.m_pBasic[i].get();
        if (!instance || !instance->model || instance->model->m_nEquipmentType != 3) continue;
        const int32_t period = instance->model->m_nEquipmentValue;
        ObjectEquipment* equipment = ObjectEquipment::Of(instance);
        // An air stone without a period makes no bursts.
        if (period <= 0 || !equipment || !instance->model->m_pMarkers) continue;
        const std::vector<tank::BubbleEmitterRecord>& emitters = instance->model->m_pMarkers->emitters;
        const int64_t phase = seconds % period;
        float& t = equipment->burstTimer;
        auto setSources = [&](int32_t sizeFactor, int32_t rateDivisor) {
            for (int32_t k = 0; k < equipment->sourceCount && k < static_cast<int32_t>(emitters.size()); ++k) {
                const int32_t size = tankunits::FactorToSize(emitters[k].size);
                const int32_t scaled = static_cast<int32_t>(
                    std::clamp<int64_t>(int64_t(sizeFactor) * size, INT32_MIN, INT32_MAX));
                m_pEngine->AddBubbleSource(0, 0, 0, scaled, emitters[k].rate / rateDivisor, 1,
                                           equipment->SourceIds()[k]);
            }
        };
        if (phase != 0 && t <= 0.0f) {
            if (t != -1.0f) {
                setSources(1, 2);
                t = -1.0f;
            }
        } else if (t > 0.0f) {
            t -= dt;
            if (t <= 0.0f) t = 0.0f;
        } else {
            t = 10.0f;
            setSources(3, 4);
        }
    }
}

void CTankController::UpdateAutofeederDisplay() {
    CTankRenderer& r = *m_pRenderer;
    if (!r.m_pAutofeeder) return;
    ObjectInstance& feeder = r.m_Scene.m_Autofeeder;
    const ObjectEquipment* equipment = ObjectEquipment::Of(&feeder);
    // The days the autofeeder shows, kept in the instance's auxiliary index.
    feeder.auxIndex = equipment ? m_pEngine->GetTimer(equipment->timerId) / 1440 : 0;
}

void CTankController::RunRequests(const TankFrameInput& in) {
    if (in.dropFood) {
        const float point[3] = {in.foodX, in.foodY, in.foodZ};
        DropFoodAt(point);
    }
    if (in.addMedicine) m_pEngine->AddMedicine(1);
    if (in.changeWater) m_pEngine->ChangeWater();
    if (in.tapGlass) {
        m_pEngine->TapGlass(in.targetFishId, ToEngine(in.tapX), ToEngine(in.tapY), 0, in.tapStrength);
    } else if (in.targetFishId >= 0) {
        if (in.nudgeFishByMood)
            m_pEngine->NudgeFishByMood(in.targetFishId);
        else if (in.nudgeFish)
            m_pEngine->NudgeFish(in.targetFishId);
    }
}

bool CTankController::AddNewbornInstance(const sim::FishState& fish) {
    FishInstance* parent = m_pRenderer->FindFishInstance(fish.parentId);
    if (fish.dead || !parent) return false;
    memcpy(static_cast<void*>(&m_NewbornRecord), parent->record, kFishRecordHeadSize);
    FishRecord& r = m_NewbornRecord;
    memset(r.name, 0, sizeof r.name);
    r.dead = r.ill = r.illChanged = r.becameAdult = 0;
    r.adult = 0;
    r.bornInTank = 1;
    r.startClock = fish.startClock;
    r.fresh = 0;
    // The young fish is addressed by its own id, not its parent's.
    r.engineFishId = fish.id;
    return m_pRenderer->AddFishInstance(parent->slot, fish.id, &m_NewbornRecord);
}

void CTankController::RefreshFish(bool quiet) {
    sim::CTankState& s = m_pEngine->State();
    CTankRenderer& r = *m_pRenderer;
    const int32_t frameSlot = r.m_nFrameSlot & 3;
    for (int32_t row = 0; row < s.fishCount;) {
        sim::FishState& f = s.fish[row];
        if (f.newborn) {
            f.newborn = 0;
            if (!AddNewbornInstance(f)) {
                // The rows behind it move down: the same row is visited again.
                m_pEngine->RemoveFish(f.id, &m_NewbornRecord.snapshot);
                continue;
            }
        }
        FishInstance* instance = r.FindFishInstance(f.id);
        if (instance) {
            FishRecord head;
            memcpy(static_cast<void*>(&head), instance->record, kFishRecordHeadSize);
            const int32_t maturity = s.species[f.speciesIndex].block[sim::SV_MATURITY_DAYS];
            head.dead = f.dead != 0;
            const uint8_t ill = f.illness != 0;
            if (ill != head.ill) head.illChanged = 1;
            head.ill = ill;
            head.healthPercent = LevelToPercent(f.health);
            head.fullnessPercent = LevelToPercent(f.fullness);
            head.level96Percent = LevelToPercent(f.level96);
            head.breedingDrivePercent = LevelToPercent(f.breedingDrive);
            const int32_t days = f.ageMinutes / 1440;
            const uint8_t adult = days >= maturity;
            if (adult && !head.adult) head.becameAdult = 1;
            head.adult = adult;
            head.daysToAdult = maturity - days;
            head.maturityDays = maturity;
            if (adult || maturity == 0) {
                head.growth = 1.0f;
            } else {
                head.growth = 1.1f - 0.2f * static_cast<float>(head.daysToAdult) / static_cast<float>(maturity);
                if (head.growth > 1.0f) head.growth = 1.0f;
            }
            memcpy(instance->record, &head, kFishRecordHeadSize);

            instance->animationId = AnimationIdOf(f.current.kind);
            instance->animationValue = f.progress / 32;
            instance->scale = tankunits::SizeToFactor(f.displaySize);
            instance->drives = f.phase;

            if (!quiet) {
                const D3DXVECTOR3 position(ToRenderer(f.position[0]), ToRenderer(f.position[1]),
                                           ToRenderer(f.position[2]));
                const D3DXVECTOR3 rotation(90.0f - AngleToDegrees(f.pitch), AngleToDegrees(f.heading),
                                           AngleToDegrees(f.roll));
                instance->position = position;
                instance->rotation = rotation;
                if (InstanceBuffers* b = instance->buffers.get()) {
                    if (!b->m_bSlotsInitialised) {
                        for (int32_t k = 0; k < 4; ++k) {
                            b->m_vSlotPosition[k] = position;
                            b->m_vSlotRotation[k] = rotation;
                        }
                        b->m_vPosition = position;
                        b->m_vRotation = rotation;
                        b->m_bSlotsInitialised = 1;
                    } else {
                        b->m_vPosition = b->m_vSlotPosition[frameSlot];
                        b->m_vRotation = b->m_vSlotRotation[frameSlot];
                        b->m_vSlotPosition[frameSlot] = position;
                        b->m_vSlotRotation[frameSlot] = rotation;
                    }
                }
            }
        }
        ++row;
    }
}

void CTankController::LinkPlantsAndBubbles() {
    sim::CTankState& s = m_pEngine->State();
    CSceneInstances& scene = m_pRenderer->m_Scene;
    // Linked by id: a removal in the middle of either table leaves the others on their own records.
    // A plant's link indexes the engine's plant table, which the renderer reads the sway from.
    m_pRenderer->m_pEnginePlants = s.plant;
    m_pRenderer->m_nEnginePlants = s.plantCount;
    for (int32_t i = 0; i < scene.m_nPlants; ++i) {
        PlantInstance* plant = scene.m_pPlants[i].get();
        if (!plant) continue;
        plant->engineLink = -1;
        for (int32_t k = 0; k < s.plantCount; ++k)
            if (s.plant[k].id == plant->id) plant->engineLink = k;
    }
    for (int32_t i = 0; i < scene.m_nBubbles; ++i) {
        BubbleInstance* bubble = scene.m_pBubbles[i].get();
        if (!bubble) continue;
        bubble->bubbleCount = 0;
        bubble->bubblePositions = nullptr;
        bubble->bubbleSizes = nullptr;
        for (int32_t k = 0; k < s.bubbleSourceCount; ++k) {
            const sim::BubbleSource& source = s.bubbleSource[k];
            if (source.id != bubble->id) continue;
            bubble->bubbleCount = source.enabled ? source.bubbleCount : 0;
            bubble->bubblePositions = &source.bubble[0][0];
            bubble->bubbleSizes = source.bubbleSize;
            break;
        }
    }
}

void CTankController::RefillFood() {
    CTankRenderer& r = *m_pRenderer;
    CSceneInstances& scene = r.m_Scene;
    scene.m_nFood = 0;
    FoodSnapshotList& list = scene.m_FoodSnapshots[r.m_nFrameSlot & 3];
    for (int32_t i = 0; i < list.count; ++i) {
        SceneInstance food(MODEL_FOOD);
        food.position = list.positions[i];
        food.rotation = list.vectors[i];
        food.scale = 1.0f;
        r.AddFood(food);
    }
    list.count = 0;
    const sim::CTankState& s = m_pEngine->State();
    for (int32_t d = 0; d < s.foodCount && d < sim::kMaxFoodDrops; ++d) {
        const sim::FoodDrop& drop = s.food[d];
        for (int32_t p = 0; p < sim::kPelletsPerDrop && list.count < CSceneInstances::kMaxFood; ++p) {
            const int32_t* pellet = drop.pellet[p];
            if (pellet[1] <= 0 || pellet[1] >= s.box[1]) continue;
            list.positions[list.count] = D3DXVECTOR3(ToRenderer(pellet[0]), ToRenderer(pellet[1]),
                                                     ToRenderer(pellet[2]));
            list.vectors[list.count] = D3DXVECTOR3(static_cast<float>(90 - drop.pelletPitch[p] * 360 / 4096),
                                                   static_cast<float>(drop.pelletYaw[p] * 360 / 4096), 0.0f);
            ++list.count;
        }
    }
}

bool CTankController::UpdateAndRender(float frameSeconds, TankFrameInput* input, const TankFrameOptions* options) {
    if (!m_pEngine || !m_pRenderer) return false;
    TankFrameInput noInput;
    TankFrameOptions noOptions;
    TankFrameInput& in = input ? *input : noInput;
    const TankFrameOptions& opt = options ? *options : noOptions;
    CTankRenderer& r = *m_pRenderer;
    const float dt = frameSeconds;

    r.m_fFrameTime = dt;
    r.m_fTotalTime += dt;
    StepLife(in.tankDays, in.tankHours, in.tankMinutes);
    if (dt <= tankunits::kLongFrameSeconds || opt.keepLongFrames) m_fTickAccumulator += dt;
    if (!opt.quietStep) {
        UpdateBubbleEquipment(dt);
        UpdateAutofeederDisplay();
    }
    CStarling& framework = *m_pEngine;
    while (m_fTickAccumulator >= tankunits::kTickSeconds) {
        framework.Tick();
        m_fTickAccumulator -= tankunits::kTickSeconds;
    }
    if (!opt.quietStep) {
        UpdateFollowCamera();
        RunRequests(in);
    }
    in.nudgeFishByMood = in.nudgeFish = in.tapGlass = 0;
    in.addMedicine = in.changeWater = in.dropFood = 0;
    in.targetFishId = -1;

    RefreshFish(opt.quietStep != 0);
    if (opt.quietStep) return true;
    LinkPlantsAndBubbles();
    RefillFood();
    return r.RenderFrame(&opt);
}
