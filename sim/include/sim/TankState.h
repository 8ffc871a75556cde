// CTankState: the whole simulated world of one tank, in fixed-capacity tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/BehaviourKind.h"
#include "sim/GoalMode.h"
#include "sim/SpeciesBlock.h"
#include "sim/StarlingRandom.h"

namespace sim {

constexpr int32_t kMaxSpecies = 50;
constexpr int32_t kMaxFish = 54;
constexpr int32_t kMaxSpheres = 1000;
constexpr int32_t kMaxInterestPoints = 20;
constexpr int32_t kMaxPlants = 50;
constexpr int32_t kMaxBubbleSources = 150;
constexpr int32_t kMaxFoodDrops = 4;
constexpr int32_t kMaxTimers = 5;
constexpr int32_t kBubblesPerSource = 200;
constexpr int32_t kPelletsPerDrop = 20;
constexpr int32_t kMaxPlantSegments = 30;
constexpr int32_t kAnimChannels = 37;

// The fish state that a user profile stores (little-endian, 116 bytes).
// The 29 stored values, in file order.
#define SIM_FISH_SNAPSHOT_FIELDS \
    int32_t kindId; \
    int32_t id; \
    int32_t size; \
    int32_t breedClock; \
    int32_t startClock; \
    int32_t illness; \
    int32_t health; \
    int32_t sex; \
    int32_t fullness; \
    int32_t clock36; \
    int32_t deathClock; \
    int32_t dead; \
    int32_t mateIndex; \
    int32_t mateId; \
    int32_t ageMinutes; \
    int32_t frailtyYoung; \
    int32_t frailtyAdult; \
    int32_t frailtyOld; \
    int32_t fertility; \
    int32_t parentIndex; \
    int32_t parentId; \
    int32_t clock84; \
    int32_t clock88; \
    int32_t nudgeCount; \
    int32_t level96; \
    int32_t breedingDrive; \
    int32_t value104; \
    int32_t value108; \
    int32_t value112;

struct FishSnapshot {
    SIM_FISH_SNAPSHOT_FIELDS
};
static_assert(sizeof(FishSnapshot) == 116);
static_assert(offsetof(FishSnapshot, kindId) == 0 && offsetof(FishSnapshot, id) == 4);
static_assert(offsetof(FishSnapshot, size) == 8 && offsetof(FishSnapshot, breedClock) == 12);
static_assert(offsetof(FishSnapshot, startClock) == 16 && offsetof(FishSnapshot, illness) == 20);
static_assert(offsetof(FishSnapshot, health) == 24 && offsetof(FishSnapshot, sex) == 28);
static_assert(offsetof(FishSnapshot, fullness) == 32 && offsetof(FishSnapshot, clock36) == 36);
static_assert(offsetof(FishSnapshot, deathClock) == 40 && offsetof(FishSnapshot, dead) == 44);
static_assert(offsetof(FishSnapshot, mateIndex) == 48 && offsetof(FishSnapshot, mateId) == 52);
static_assert(offsetof(FishSnapshot, ageMinutes) == 56 && offsetof(FishSnapshot, frailtyYoung) == 60);
static_assert(offsetof(FishSnapshot, frailtyAdult) == 64 && offsetof(FishSnapshot, frailtyOld) == 68);
static_assert(offsetof(FishSnapshot, fertility) == 72 && offsetof(FishSnapshot, parentIndex) == 76);
static_assert(offsetof(FishSnapshot, parentId) == 80 && offsetof(FishSnapshot, clock84) == 84);
static_assert(offsetof(FishSnapshot, clock88) == 88 && offsetof(FishSnapshot, nudgeCount) == 92);
static_assert(offsetof(FishSnapshot, level96) == 96 && offsetof(FishSnapshot, breedingDrive) == 100);
static_assert(offsetof(FishSnapshot, value104) == 104 && offsetof(FishSnapshot, value108) == 108);
static_assert(offsetof(FishSnapshot, value112) == 112);

// One behaviour slot (also the candidate of the behaviour step).
struct Behaviour {
    EBehaviourKind kind;
    int32_t duration;  // progress mark; 0 none, negative while running back
    int32_t priority;
    int32_t speedTarget;
    int32_t headingChange;
    int32_t pitchChange;
    int32_t hold;       // counts down by 31 per tick
    int32_t fixedRate;  // 0: computed
};
static_assert(sizeof(Behaviour) == 32 && offsetof(Behaviour, duration) == 4);

struct SpeciesRecord {
    SpeciesBlock block;
    int32_t kindId;   // 4 x species + variant; -1 free
    int32_t derived;  // bodyWidth x 10 / 7
};

struct FishState {
    SIM_FISH_SNAPSHOT_FIELDS
    // Condition.
    int32_t healthCap;
    int32_t speciesIndex;
    int32_t displaySize;
    int32_t smoothedSpeed;
    int32_t newborn;
    int32_t bodySizeScaled;
    int32_t bodyWidthScaled;
    int32_t radiusUp;
    int32_t radiusDown;
    // Motion.
    int32_t position[3];
    int32_t previousPosition[3];
    int32_t smoothedPosition[3];
    int32_t velocity[3];
    int32_t direction[3];
    int32_t headPoint[3];
    int32_t tailPoint[3];
    int32_t predictedHead[3];
    int32_t predictedTail[3];
    int32_t heading;
    int32_t pitch;
    int32_t roll;
    int32_t velocityHeading;
    int32_t velocityPitch;
    int32_t speed;
    int32_t headingRate;
    int32_t pitchRate;
    int32_t turnCountdown;
    int32_t turnAccumulator;
    int32_t verticalRate;
    int32_t verticalRateCountdown;
    int32_t dartTurnRate;
    int32_t turnPushCountdown;
    int32_t drift[3];
    int32_t driftTarget[3];
    int32_t dartPhase;
    int32_t dartCooldown;
    int32_t dartMark;
    int32_t stuckTicks;  // stuck push ticks left
    int32_t stuckPush[3];
    int32_t stuckCheck[3];  // smoothed position at 1/8 resolution, last tick
    int32_t lowClearanceTicks;
    int32_t lag;
    int32_t pushPause;
    int32_t reversalCounter;
    int32_t lastPush[3];
    int32_t lastPush2[3];
    int32_t tickCounter;
    // Goal.
    EGoalMode goalMode;
    int32_t goalPoint[3];
    int32_t goalDistance;
    int32_t targetFish;
    int32_t foodPellet;
    int32_t schoolHeadingDiff;
    int32_t schoolPitchDiff;
    int32_t hurry;
    int32_t wallContactTop;
    int32_t wallContactSide;
    int32_t stayCountdown;
    int32_t flipCountdown;
    int32_t rollTarget;
    int32_t rollTargetSet;
    int32_t hideCooldown;
    int32_t startleTimer;
    int32_t surfaceCounter;
    int32_t awake;
    int32_t rolled;
    int32_t activityLevel;
    int32_t mood;
    int32_t contactCounter;
    int32_t contactMark;
    int32_t avoidanceCount;
    // Clearances of this and the previous ticks.
    int32_t clearance;
    int32_t previousClearance;
    int32_t previousClearance2;
    int32_t shrinking;
    int32_t headClearance;
    int32_t tailClearance;
    int32_t wallClearance;
    int32_t sphereClearance;
    int32_t fishClearance;
    int32_t wallAvoid[3];
    int32_t sphereAvoid[3];
    int32_t fishAvoid[3];
    int32_t nearestAvoid[3];
    int32_t blocked[3];
    int32_t straightScore;
    int32_t searchWidth;
    // Behaviour slots.
    Behaviour current;
    Behaviour next;
    Behaviour afterNext;
    EBehaviourKind lastProposedKind;
    int32_t switchPending;
    int32_t highestPriority;
    EBehaviourKind requestedBehaviour;  // a nudge reaction, or None
    int32_t progress;
    int32_t progressRate;
    // Animation.
    int32_t phase[kAnimChannels];
    int32_t step[kAnimChannels];
    int32_t countdown11;
    int32_t countdown12;
    int32_t countdown13;     // shared by 13, 26 and 27
    int32_t countdown16;     // shared by 16 and 18
    int32_t countdown17;     // shared by 17 and 19
    int32_t pauseCountdown;  // channels 16 to 23
    int32_t spareRate;
};

static_assert(offsetof(FishState, value112) == 112);

struct ObstacleSphere {
    int32_t x, y, z, radius;
};

struct InterestPoint {
    int32_t x, y, z, flags;
};

struct PlantState {
    int32_t position[3];
    int32_t size;
    int32_t shape;
    int32_t phase[kMaxPlantSegments];  // 0..1024
    int32_t swaySpeed;
    int32_t segmentCount;
    int32_t swayDelay;
    int32_t targetDelay;
    int32_t rerollChance;
    int16_t lowerLimit;
    int16_t upperLimit;
    int32_t id;
    int32_t initialised;
};
static_assert(sizeof(PlantState) == 172);

struct BubbleSource {
    int32_t position[3];
    int32_t bubble[kBubblesPerSource][3];  // y 0: inactive
    int32_t bubbleCount;
    int32_t countdown;
    int32_t rate;
    int32_t wobble;
    int32_t size;
    int32_t bubbleSize[kBubblesPerSource];
    int32_t enabled;
    int32_t id;
};

struct FoodDrop {
    int32_t point[3];
    int32_t pellet[kPelletsPerDrop][3];
    int32_t pelletCount;
    int32_t inWater;
    int32_t attraction;
    int32_t attractionValue;
    int32_t countdown;
    int32_t interval;
    int32_t driftX[kPelletsPerDrop];
    int32_t driftZ[kPelletsPerDrop];
    int32_t pelletSize[kPelletsPerDrop];
    int32_t pelletPitch[kPelletsPerDrop];
    int32_t pelletYaw[kPelletsPerDrop];
    int32_t driftDirection;
    int32_t centre[3];
    int32_t releasing;
};
static_assert(sizeof(FoodDrop) == 696);

struct DeviceTimer {
    int32_t id;
    int32_t minutes;
};

// The framework's part of every game state.
struct StateHeader {
    int32_t started;
    int32_t seed;
    int32_t framework[3];  // 0, 2, 1; nothing reads them
    int32_t changed;
    CStarlingRandom spare;
};

struct CTankState {
    StateHeader header;
    int32_t box[3];
    int32_t box2[3];
    int32_t speciesCount;
    SpeciesRecord species[kMaxSpecies];
    int32_t fishCount;
    FishState fish[kMaxFish];
    int32_t sphereCount;
    ObstacleSphere sphere[kMaxSpheres];
    int32_t pointCount;
    InterestPoint point[kMaxInterestPoints];
    int32_t plantCount;
    PlantState plant[kMaxPlants];
    int32_t bubbleSourceCount;
    BubbleSource bubbleSource[kMaxBubbleSources];
    int32_t foodCount;
    FoodDrop food[kMaxFoodDrops];
    int32_t timerCount;
    DeviceTimer timer[kMaxTimers];

    // Tank scalars.
    int32_t timersRunning;
    int32_t fedToday;
    int32_t followSpeed;
    int32_t bubblesOn;
    int32_t timersOn;
    int32_t filterOn;
    int32_t filterEffect;
    int32_t speciesPresent;
    double crowding;
    double crowdingRaw;
    int32_t nearDistance;
    int32_t farDistance;
    int32_t feedingsToday;
    int32_t clock;
    int32_t lastWaterChange;
    int32_t waterQuality;
    int32_t treated;
    int32_t lifeStepMinutes;
    int32_t tapPoint[3];
    int32_t tapStrength;
    int32_t tapStrengthInitial;
    int32_t tapFish;
    int32_t wallMargin;
    int32_t followTarget[3];
    int32_t followFish;
    int32_t followSmoothing;
    int32_t lastSpeciesIndex;
    int32_t currentFish;
    int32_t moveParam[6];  // [1] is bubbleRise
    int32_t scalar31;      // set by move type 31 only

    CStarlingRandom random;
    // Outside the body: not copied by CopyFrom.
    int32_t moveCounter[2];

    void CopyFrom(const CTankState& source);
};

// The body is everything before the move counters.
constexpr size_t kTankStateBody = offsetof(CTankState, moveCounter);
static_assert(offsetof(CTankState, crowding) % 8 == 0);

}  // namespace sim
