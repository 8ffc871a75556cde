// Fish entering the tank, and the daily life step: ageing, hunger, health, illness, breeding.
#include <initializer_list>
#include <cstring>

#include "FishStep.h"

using namespace sim;

namespace {

// Brings fish into the tank and ages them. AddFish builds a fish in the first row past the count
// and keeps it only if its body fits there; AddRandomFish repeats this at random places until one
// fits. TickLife moves the clock on in fixed steps, takes food at each step and does the rest of
// the life work when a step crosses into a new day, ending with BreedStep, which adds young
// through AddRandomFish. All of them work on m_State and its generator, and the species of a new
// fish is passed through s.lastSpeciesIndex, which must be set beforehand.
constexpr Behaviour kNoBehaviour = {EBehaviourKind::Empty, 0, 0, 0, 0, 0, 0, 0};

// Clears the whole row first, since an earlier rejected attempt may have left its values there,
// then sets the fields whose resting value is not zero. Indices get -1 because row 0 is a real
// fish.
void ResetNewFish(FishState& f) {
    std::memset(&f, 0, sizeof f);
    f.kindId = 99;
    f.size = 16384;
    f.health = 30000;
    f.fullness = 30000;
    f.sex = 1;
    f.ageMinutes = 144000;
    f.mateIndex = -1;
    f.parentIndex = -1;
    f.requestedBehaviour = EBehaviourKind::Empty;
    f.current = kNoBehaviour;
    f.next = kNoBehaviour;
    f.afterNext = kNoBehaviour;
    for (int i = 0; i < kAnimChannels; ++i) f.phase[i] = -1;
    f.hideCooldown = 99999;
    f.awake = 1;
    f.targetFish = -1;
    f.foodPellet = -1;
    f.pauseCountdown = 5;
    f.spareRate = 640;
    f.lastProposedKind = EBehaviourKind::Empty;
}

// Picks one of the three values drawn in AddFish by age in whole days. With maturity at 30 and old
// age at 300, day 29 is young, day 30 adult and day 300 old.
int32_t StageFrailty(const FishState& f, const SpeciesBlock& b) {
    const int32_t days = f.ageMinutes / 1440;
    if (days < b[SV_MATURITY_DAYS]) return f.frailtyYoung;
    if (days < b[SV_OLD_AGE_DAYS]) return f.frailtyAdult;
    return f.frailtyOld;
}

}  // namespace

// Tells whether the body in this row clears the walls, the obstacle spheres and the other living
// fish. It tests the position, head and tail points, so these must be placed before the call.
bool FishStep::SpotFree() {
    e.m_Work = block();
    e.m_WorkRow = row;
    // Distances grow with the body: a scaled size of 30000 and width of 6000 give 16000, so nearD
    // is 7000 and farD 18000.
    const int32_t body = f.bodySizeScaled / 3 + f.bodyWidthScaled;
    nearD = body / 8 + 5000;
    farD = body / 2 + 10000;
    neighbourCount = 0;
    slotCount = 0;
    for (int i = 0; i < s.fishCount; ++i) {
        if (i == row || s.fish[i].dead) continue;
        const FishState& o = s.fish[i];
        AddNeighbour(o);
        if (o.bodySizeScaled / 2 > maxOtherRadius) maxOtherRadius = o.bodySizeScaled / 2;
    }
    PadNeighbours();
    for (const int32_t* p : {f.position, f.headPoint, f.tailPoint}) {
        // Only a negative clearance refuses the spot; just touching, at 0, is allowed.
        if (WallClearance(p).clearance < 0) return false;
        if (SphereClearance(p).clearance < 0) return false;
        if (FishClearance(p, 0, allNeighbours, neighbourCount).clearance < 0) return false;
    }
    return true;
}

// Returns the new fish's id, or 0 when it is refused. With fresh set, templ supplies only size,
// sex and fullness and the rest is drawn or worked out; otherwise templ is a saved fish to put
// back. Nothing counts as added until fishCount goes up near the end, so a refusal may leave a
// half-filled row behind, but the draws it used are spent.
int32_t CNereoEngine::AddFish(int32_t fresh, int32_t x, int32_t y, int32_t z, int32_t heading, int32_t pitch,
                              int32_t roll, int32_t speed, int32_t agePercent, const FishSnapshot* templ,
                              int32_t ignored, int32_t startClock) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    if (!templ || s.fishCount >= kMaxFish) return 0;
    if (x < s.wallMargin || x > s.box[0] - s.wallMargin) return 0;
    if (s.lastSpeciesIndex < 0 || s.lastSpeciesIndex >= s.speciesCount) return 0;
    // A saved fish whose id is already in the tank is refused, so ids stay single.
    if (!fresh && FindFish(templ->id) >= 0) return 0;
    const int32_t row = s.fishCount;
    FishState& f = s.fish[row];
    ResetNewFish(f);
    f.position[0] = x;
    f.position[1] = y;
    f.position[2] = z;
    const SpeciesRecord& sp = s.species[s.lastSpeciesIndex];
    const SpeciesBlock& b = sp.block;

    int32_t size;
    if (!fresh) {
        size = templ->size;
    } else {
        size = templ->size;
        // Size -1 asks for the species' standard size; if that is 0, the size is drawn below as
        // for size 0.
        if (size == -1) size = b[SV_STANDARD_SIZE] != 0 ? b[SV_STANDARD_SIZE] : 0;
        if (size == 0) {
            size = RandomUpperQuarter(rng, 16384);
            const int64_t L = static_cast<int64_t>(b[SV_HEAD_LENGTH]) - b[SV_TAIL_LENGTH];
            // Long bodies are scaled down: at L 90000 the size is cut to two thirds. The product
            // is taken in 32 bits, and 16384 * 130000 is 2129920000, just under the limit, so a
            // larger factor would overflow.
            if (L > 60000) size = static_cast<int32_t>(size * (L <= 200000 ? 60000 : 130000) / L);
            if (b[SV_FLAGS] & 1) size /= 2;
        }
        // Varies the size by about a thirty-second either way: 16384 becomes 15872 plus a draw
        // below 1024.
        size = size + RandomBelow(rng, size / 16) - size / 32;
    }
    s.currentFish = row;
    f.size = size;
    // The age is a percentage of the time to maturity: for 30 days, 1 percent is 432 minutes and
    // 100 percent 43200.
    f.ageMinutes = fresh ? (b[SV_MATURITY_DAYS] * 1440 / 100) * agePercent : templ->ageMinutes;
    f.speciesIndex = s.lastSpeciesIndex;
    // Needs size, age and species in place; TickLife and BreedStep call it again when they change
    // age or size.
    UpdateDisplaySize(row);

    f.frailtyYoung = b[SV_FRAILTY_YOUNG_MIN] + RandomBelow(rng, b[SV_FRAILTY_YOUNG_MAX] - b[SV_FRAILTY_YOUNG_MIN]);
    f.frailtyAdult = b[SV_FRAILTY_ADULT_MIN] + RandomBelow(rng, b[SV_FRAILTY_ADULT_MAX] - b[SV_FRAILTY_ADULT_MIN]);
    f.frailtyOld = b[SV_FRAILTY_OLD_MIN] + RandomBelow(rng, b[SV_FRAILTY_OLD_MAX] - b[SV_FRAILTY_OLD_MIN]);
    const int32_t a = b[SV_APPETITE_PERCENT];
    // An appetite of 80 gives 75 plus a draw below 10, in percent of 30000, so at least 22500.
    // DropFood uses the result as the fullness gained per feeding.
    int64_t appetite = static_cast<int64_t>(a - a / 16 + RandomBelow(rng, a / 8)) * 30000 / 100;
    if (appetite > 30000) appetite = 30000;
    if (appetite < 1) appetite = 300;
    f.value104 = static_cast<int32_t>(appetite);
    f.value108 = RandomBelow(rng, 28) + 4;
    // Must follow the frailty draws and the age, which StageFrailty reads. A frailty of 20 starts
    // the fish at 24000.
    f.health = fresh ? 30000 - StageFrailty(f, b) * 300 : templ->health;
    f.fertility = b[SV_FERTILITY_MIN] + RandomBelow(rng, b[SV_FERTILITY_MAX] - b[SV_FERTILITY_MIN]);

    // Equal past and present positions keep the fish from seeming to have moved before its first
    // step.
    for (int i = 0; i < 3; ++i) f.previousPosition[i] = f.smoothedPosition[i] = f.position[i];
    // Starting the clock now makes a new fish wait ten days before BreedStep accepts it.
    f.breedClock = s.clock;
    f.clock36 = s.clock;
    f.startClock = startClock;
    if (fresh) {
        f.level96 = 0;
        f.healthCap = 30000;
    }
    f.breedingDrive = 15000;
    f.heading = heading & 4095;
    f.pitch = ClampI(pitch, 0, 2047);
    f.roll = roll & 4095;
    f.velocityHeading = f.heading;
    f.velocityPitch = f.pitch;
    HeadingToVector(row, heading, pitch, speed, f.velocity);
    PlaceBody(f, b);
    for (int i = 0; i < 3; ++i) {
        // The predicted points lie a quarter of the velocity ahead of the body that PlaceBody has
        // just set.
        f.predictedHead[i] = f.headPoint[i] + f.velocity[i] / 4;
        f.predictedTail[i] = f.tailPoint[i] + f.velocity[i] / 4;
    }
    f.surfaceCounter = 99999;
    f.startleTimer = 99999;
    f.hideCooldown = 0;

    FishStep probe(*this, row);
    const bool free = probe.SpotFree();
    // SpotFree pointed m_WorkRow at this row; it is undone on success and failure alike, since the
    // next attempt may fill the row with another fish.
    m_WorkRow = -1;
    if (!free) return 0;

    f.kindId = sp.kindId;
    if (fresh) {
        f.sex = templ->sex;
        f.fullness = templ->fullness;
    }
    f.parentIndex = -1;
    f.parentId = 0;
    f.speed = speed;
    f.current.kind = EBehaviourKind::Rest;
    f.current.hold = 0;
    f.progress = 0;
    f.tickCounter = rng.Next();
    if (fresh) f.id = NewId(0);
    f.mood = 2;
    if (!fresh) {
        // Overwrites the leading part of the row with the saved fish, including values drawn
        // above, so the snapshot's layout must match the start of FishState. Fields beyond it keep
        // what was set here.
        std::memcpy(&f, templ, sizeof(FishSnapshot));
        f.healthCap = f.illness ? 18000 : 30000;  // a restored fish's cap follows its illness too
    }
    ++s.fishCount;
    if (!fresh) Relink();
    return f.id;
}

// Tries up to 90000 random places and returns the first id, or 0 if the tank is full or nothing
// fits. The margin is kept on both sides of each axis, so the box must be more than twice as
// large: 90000 in a width of 1000000 leaves a range of 820000.
int32_t CNereoEngine::AddRandomFish(int32_t heading, int32_t pitchBase, int32_t pitchRange, int32_t pitchScale,
                                    int32_t agePercent, int32_t size, int32_t sex, int32_t fullness, int32_t margin) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    FishSnapshot t{};
    t.size = size;
    t.sex = sex;
    t.fullness = fullness;
    for (int i = 0; i < 90000 && s.fishCount < kMaxFish; ++i) {
        const int32_t x = margin + RandomBelow(rng, s.box[0] - 2 * margin);
        const int32_t y = margin + RandomBelow(rng, s.box[1] - 2 * margin);
        const int32_t z = margin + RandomBelow(rng, s.box[2] - 2 * margin);
        // 256 steps of 16 make the full circle of 4096. The values start at 1024 and may pass
        // 4095; AddFish wraps them.
        const int32_t h = heading >= 0 ? heading : (RandomBelow(rng, 256) + 64) * 16;
        const int32_t p = (RandomBelow(rng, pitchRange) + pitchBase) * pitchScale;
        const int32_t id = AddFish(1, x, y, z, h, p, 0, 8000, agePercent, &t, 0, s.clock);
        if (id != 0) return id;
    }
    return 0;
}

// Looks for a partner for the male in this row and takes the first female that passes every test
// and the draw, so a call adds at most one young. The draw is made only for females that pass the
// tests before it.
void CNereoEngine::BreedStep(int32_t row, bool& bred) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    FishState& m = s.fish[row];
    const SpeciesBlock& mb = s.species[m.speciesIndex].block;
    bred = false;
    if (m.dead || m.sex != 1 || m.ageMinutes / 1440 < mb[SV_MATURITY_DAYS] || m.clock88 != 0) return;
    // 14400 minutes are ten days since the last breeding or since entering the tank.
    if (static_cast<int64_t>(s.clock) - m.breedClock < 14400) return;
    const int32_t count = s.fishCount;
    for (int j = 0; j < count; ++j) {
        FishState& p = s.fish[j];
        // Kinds go together in fours: 8 to 11 all give 2 and can breed with one another.
        if (j == row || p.dead || p.sex != 0 || p.kindId / 4 != m.kindId / 4) continue;
        const SpeciesBlock& pb = s.species[p.speciesIndex].block;
        if (static_cast<int64_t>(s.clock) - p.breedClock < 14400) continue;
        if (p.ageMinutes / 1440 < pb[SV_MATURITY_DAYS] || p.clock88 != 0) continue;
        // A female with a mate accepts only him; mateId 0 means she has none.
        if (!(p.mateId == 0 || p.mateId == m.id)) continue;
        double chance;
        if (p.breedingDrive < pb[SV_MIN_DRIVE_PERCENT] * 300) {
            // Below zero, since a draw of 0 would still pass a chance of 0. The draw is made all
            // the same.
            chance = -1.0;
        } else {
            const double df = p.breedingDrive / 30000.0, dm = m.breedingDrive / 30000.0;
            // The fourth power makes drive count heavily: with both fertilities at 80, drives of
            // 15000 give a chance of 5, full drives 80.
            chance = 100.0 * 0.5 *
                     (p.fertility / 100.0 * (df * df * df * df) + m.fertility / 100.0 * (dm * dm * dm * dm));
        }
        if (!(RandomBelow(rng, 100) <= chance)) continue;
        // AddRandomFish reads the species from lastSpeciesIndex, so the mother's is lent to it and
        // the old choice put back before any return.
        const int32_t keepSpecies = s.lastSpeciesIndex;
        s.lastSpeciesIndex = p.speciesIndex;
        const int32_t sex = rng.Next() & 1;
        const int32_t id = AddRandomFish(-1, 960, 128, 1, 1, 0, sex, 15000, 90000);
        s.lastSpeciesIndex = keepSpecies;
        // Without room for the young neither parent is changed, so they may try again on a later
        // day.
        if (id == 0) return;
        // AddFish appends, so the young is the last row.
        FishState& young = s.fish[s.fishCount - 1];
        FishState& mother = s.fish[j];
        FishState& father = s.fish[row];
        mother.breedClock = s.clock;
        father.breedClock = s.clock;
        mother.mateId = father.id;
        mother.mateIndex = row;
        father.mateId = mother.id;
        father.mateIndex = j;
        young.parentIndex = j;
        young.parentId = mother.id;
        young.newborn = 1;
        // The mean of the parents replaces the size drawn in AddFish, so the display size must be
        // worked out again.
        young.size = static_cast<int32_t>((static_cast<int64_t>(mother.size) + father.size) / 2);
        UpdateDisplaySize(s.fishCount - 1);
        bred = true;
        return;
    }
}

// Advances the clock in whole steps while a full one fits before target; the remainder waits for a
// later call. From 0 with step 60, a target of 150 stops at 120.
void CNereoEngine::TickLife(int32_t target) {
    CTankState& s = m_State;
    CStarlingRandom& rng = s.random;
    const int32_t step = s.lifeStepMinutes;
    if (step < 1) return;
    while (static_cast<int64_t>(target) - s.clock >= step) {
        const int64_t from = s.clock, to = from + step;
        // True when the step crosses a multiple of 1440, as from 1430 to 1450.
        const bool day = to / 1440 > from / 1440;
        s.timersRunning = 0;
        if (day) {
            if (s.waterQuality > 0 && to - s.lastWaterChange >= 1440) {
                int32_t k = 15;
                if (s.filterOn && s.filterEffect >= 3001) {
                    const int32_t fe = s.filterEffect < 30000 ? s.filterEffect : 30000;
                    k = (30000 / fe) * 150 / 30000;
                }
                // A higher crowdingRaw means a smaller loss: 15 / 0.5 takes 30 parts in 30000. At
                // 0.1 or less a fixed 10 * k avoids dividing by a value near zero.
                const int32_t loss = s.crowdingRaw > 0.1 ? static_cast<int32_t>(k / s.crowdingRaw) : 10 * k;
                s.waterQuality = static_cast<int32_t>(static_cast<int64_t>(30000 - loss) * s.waterQuality / 30000);
            }
            s.feedingsToday = 0;
            for (int i = 0; i < s.fishCount; ++i) {
                s.fish[i].ageMinutes += 1440;
                UpdateDisplaySize(i);
            }
        }
        if (s.timerCount > 0 && s.timersOn && day) {
            for (int i = 0; i < s.timerCount; ++i) {
                DeviceTimer& t = s.timer[i];
                t.minutes -= 1440;
                if (t.minutes <= 0)
                    t.minutes = 0;
                else
                    s.timersRunning = 1;
            }
        }
        // Fixed before the loop, so young born during this step are first handled in the next.
        const int32_t count = s.fishCount;
        for (int i = 0; i < count; ++i) {
            FishState& f = s.fish[i];
            if (f.dead || f.startClock > s.clock) continue;
            const SpeciesBlock& b = s.species[f.speciesIndex].block;
            const int32_t n = b[SV_FOOD_NEED_PERCENT] * 300;
            // The need is stated per 720 minutes: at 50 percent it is about 15000, so a step of 60
            // takes about 1250.
            int64_t need = static_cast<int64_t>(step) * (n + RandomBelow(rng, n / 5) - n / 10) / 720;
            if (s.timersRunning) need /= 5;
            if (f.fullness > 0) f.fullness = static_cast<int32_t>(f.fullness - need < 0 ? 0 : f.fullness - need);
            // From here on the work is done once a day, not at every step.
            if (!day) continue;
            f.nudgeCount = 0;
            s.fedToday = 0;
            // The losses add up: health and fullness both at 7000 cost 75 + 75 + 300 = 450.
            if (f.health < 15000) f.level96 -= 75;
            if (f.health < 7500) f.level96 -= 75;
            if (f.fullness < 7500) f.level96 -= 300;
            if (f.level96 < 0) f.level96 = 0;
            auto die = [&] {
                f.health = 0;
                f.dead = 1;
            };
            const int32_t days = f.ageMinutes / 1440;
            // Treatment holds off the losses from age, water and hunger for the day, and new
            // illness too.
            if (days > b[SV_OLD_AGE_DAYS] && !s.treated) {
                f.health -= 300;
                if (f.health <= 0) die();
            }
            if (!f.dead && s.waterQuality < 30000 && !s.treated) {
                // Water at 26000 costs 1000 health a day.
                f.health -= (30000 - s.waterQuality) / 4;
                if (f.health <= 0) die();
            }
            if (!f.dead) {
                if (f.fullness == 0 && !s.treated) {
                    // Ten percent is a loss of 3000, varied by about a tenth.
                    const int32_t loss = b[SV_STARVE_DAMAGE_PERCENT] * 300;
                    f.health -= loss + RandomSymmetric(rng, loss / 10);
                    if (f.health <= 0) {
                        die();
                        f.deathClock = s.clock;
                    }
                } else {
                    // Health grows up to the cap; it is not cut down to it.
                    if (f.health < f.healthCap) {
                        // Fullness 20000 restores 1000 a day.
                        f.health += f.fullness / 20;
                        if (f.health > f.healthCap) f.health = f.healthCap;
                    }
                }
            }
            if (f.dead) continue;
            if (f.illness == 0) {
                // At health 9000 and frailty 50 the chance is 6000 * 50 * 2 / 30000 = 20 in 100;
                // from 15000 up there is none.
                if (f.health < 15000 && !s.treated &&
                    RandomBelow(rng, 100) < static_cast<int64_t>(15000 - f.health) * StageFrailty(f, b) * 2 / 30000) {
                    f.illness = 1;
                    // A clock88 other than 0 makes BreedStep turn the fish down, as father or as
                    // mother.
                    f.clock84 = f.clock88 = s.clock;
                }
            } else if (s.treated) {
                if (RandomBelow(rng, 100) < 40) {
                    f.illness = 0;
                    f.clock88 = s.clock;
                }
            } else {
                ++f.illness;  // an untreated illness worsens day by day
            }
            // Illness starts at 1, so fourteen further untreated days end the fish's life. The
            // body is set at height 10000, rolled a quarter turn.
            if (f.illness >= 15) {
                f.dead = 1;
                f.position[1] = 10000;
                f.roll = 1024;
                continue;
            }
            bool bred = false;
            // Comes last, so that only fish that lived through the day can breed.
            BreedStep(i, bred);
        }
        // Cleared once all fish have had their day, so one dose covers a single day step.
        if (day) s.treated = 0;
        // Moved on last: during the step s.clock is still its start, and the times stored above
        // carry that value.
        s.clock = static_cast<int32_t>(to);
    }
}
