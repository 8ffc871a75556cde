// The fixed simulation step: crowding, breeding drives, every fish, the tank's effects, the follow point.
#include <cmath>

#include "sim/NereoEngine.h"

using namespace sim;

namespace {

// Ids fall into groups of four by integer division, so 8 to 11 all share species key 2.
bool SameSpecies(const FishState& a, const FishState& b) { return a.kindId / 4 == b.kindId / 4; }

int32_t MaturityDays(const CTankState& s, const FishState& f) {
    return s.species[f.speciesIndex].block[SV_MATURITY_DAYS];
}

}  // namespace

// Relates the tank's volume to the summed body sizes of the living fish. A higher result means
// more room, and the capped value stops at 1.0. Tick runs this before the breeding drives, which
// read both crowding and speciesPresent.
void CNereoEngine::ComputeCrowding() {
    CTankState& s = m_State;
    int64_t sum = 0;
    int32_t living = 0;
    for (int i = 0; i < s.fishCount; ++i) {
        if (s.fish[i].dead) continue;
        sum += s.fish[i].bodySizeScaled;
        ++living;
    }
    if (living > 0 && sum != 0) {
        // The cast widens the whole product: a cube with sides of 1291 already passes 32 bits.
        const int64_t volume = static_cast<int64_t>(s.box[0]) * s.box[1] * s.box[2];
        s.crowdingRaw = static_cast<double>(volume) / static_cast<double>(sum) / 1367268716891.76;
    } else {
        // With no living body size to divide by, the raw value is 100, which the cap below turns
        // into 1.0.
        s.crowdingRaw = 136726871689176.0 / 1367268716891.76;
    }
    s.crowding = s.crowdingRaw < 1.0 ? s.crowdingRaw : 1.0;

    // Species present: distinct species among the living fish.
    int32_t present = 0;
    for (int i = 0; i < s.fishCount; ++i) {
        if (s.fish[i].dead) continue;
        bool seen = false;
        // Only an earlier living fish marks a species as seen, so a species whose first row is
        // dead is still counted, and only once.
        for (int j = 0; j < i && !seen; ++j) seen = !s.fish[j].dead && SameSpecies(s.fish[j], s.fish[i]);
        if (!seen) ++present;
    }
    s.speciesPresent = present;
}

sim::SpeciesCensus CNereoEngine::CountSpecies(int32_t row) const {
    const CTankState& s = m_State;
    const FishState& f = s.fish[row];
    sim::SpeciesCensus c{f.kindId / 4, 0, false};
    for (int i = 0; i < s.fishCount; ++i) {
        const FishState& o = s.fish[i];
        if (o.dead || !SameSpecies(o, f)) continue;
        ++c.living;
        // Age is cut to whole days: 4319 minutes is day 2, still young for a maturity of 3 days.
        // The fish in the given row counts too.
        if (o.ageMinutes / 1440 < MaturityDays(s, o)) c.youngPresent = true;
    }
    return c;
}

// Recounts the species and the living for a single row; Tick passes counts it has already made to
// the other overload.
int32_t CNereoEngine::ComputeBreedingDrive(int32_t row) const {
    const CTankState& s = m_State;
    int32_t living = 0;
    for (int i = 0; i < s.fishCount; ++i) living += s.fish[i].dead ? 0 : 1;
    return ComputeBreedingDrive(row, CountSpecies(row), living);
}

// Starts from a full drive of 1.0 and multiplies in one factor for each nonzero weight, then
// adjusts for value108 and age and scales to 0..30000. Immature fish return 0 at once.
int32_t CNereoEngine::ComputeBreedingDrive(int32_t row, const sim::SpeciesCensus& census, int32_t living) const {
    const CTankState& s = m_State;
    const FishState& f = s.fish[row];
    const SpeciesBlock& b = s.species[f.speciesIndex].block;
    const int32_t days = f.ageMinutes / 1440;
    if (days < b[SV_MATURITY_DAYS]) return 0;
    const int32_t sameKind = census.living;
    const bool youngPresent = census.youngPresent;

    double a = 1.0;
    double w = b[SV_DRIVE_HUNGER];
    // With a weight of 1, a fullness of 15000 gives (1 + 2) / 5 = 0.6. From 27000 upward the
    // factor is skipped.
    if (w != 0 && f.fullness < 27000) {
        const double x = f.fullness / 30000.0;
        a = (1.0 + 4.0 * w * x) / (4.0 * w + 1.0);
    }
    w = b[SV_DRIVE_FEW];
    if (w != 0 && (sameKind < 5 || s.fishCount == 0)) a = a * (1.0 + 2.5 * w) / (1.0 + 5.0 * w);
    w = b[SV_DRIVE_VARIETY];
    if (w != 0 && s.speciesPresent > 1) {
        const double c = s.speciesPresent;
        a = a * (1.0 + 4.0 * w / c) / (4.0 * w + 1.0);
    }
    w = b[SV_DRIVE_BUBBLES];
    if (w != 0 && s.bubblesOn && s.bubbleSourceCount > 0) {
        double x = 1.0 - s.bubbleSourceCount / 5.0;
        // Without this floor the square below would rise again past five sources: seven would
        // count like three.
        if (x < 0.0) x = 0.0;
        a = a * (5.0 + w * x * x) / (5.0 + w);
    }
    w = b[SV_DRIVE_ROOM];
    if (w != 0 && living > 0) a = a * (4.0 + w * s.crowding) / (4.0 + w);
    w = b[SV_DRIVE_PLANTS];
    if (w != 0) {
        double p = s.plantCount / 5.0;
        if (p > 1.0) p = 1.0;
        a = a * (1.0 + 10.0 * w * p) / (1.0 + 10.0 * w);
    }
    w = b[SV_DRIVE_YOUNG];
    if (w != 0 && youngPresent) a = a * (5.0 + 0.6 * w) / (5.0 + 2.0 * w);
    w = b[SV_DRIVE_NO_YOUNG];
    if (w != 0 && (!youngPresent || s.fishCount == 0)) a = a * (5.0 + 1.2 * w) / (5.0 + 2.0 * w);
    w = b[SV_DRIVE_HEALTH];
    if (w != 0) {
        const double h = f.health / 30000.0;
        a = a * (1.0 + 2.0 * w * h * h) / (1.0 + 2.0 * w);
    }
    w = b[SV_DRIVE_WATER];
    if (w != 0) {
        const double q = s.waterQuality / 30000.0;
        a = a * (1.0 + 4.0 * w * q * q) / (1.0 + 4.0 * w);
    }
    // Closes one part in value108 of the gap to 1.0: 0.4 with a value of 3 becomes 0.6. It comes
    // before the age rule, so it cannot lift a drive that age has cut.
    if (f.value108 != 0) a = a + (1.0 - a) / f.value108;
    const int32_t old = b[SV_OLD_AGE_DAYS];
    // The drive fades linearly to zero at twice the limit: with a limit of 100 days, day 150 keeps
    // half. A limit of 0 takes the zero branch, so the division is not reached.
    if (days > old) {
        if (days > 2 * static_cast<int64_t>(old))
            a = 0.0;
        else
            a = a * static_cast<double>(2 * static_cast<int64_t>(old) - days) / old;
    }
    // Weights that divide by zero leave no number: no drive. The result stays within its level range.
    const double drive = a * 30000.0;
    if (std::isnan(drive) || drive <= 0.0) return 0;
    if (drive >= 30000.0) return 30000;
    return static_cast<int32_t>(drive);
}

// Also stores the unscaled vector in the fish's direction. The mask wraps negative headings, and
// the shifts leave table indexes of 0..255 for heading and 0..127 for pitch.
int32_t* CNereoEngine::HeadingToVector(int32_t row, int32_t heading, int32_t pitch, int32_t speed, int32_t out[3]) {
    FishState& f = m_State.fish[row];
    pitch = ClampI(pitch, 0, 2047);
    const int32_t h = (heading & 4095) >> 4;
    const int32_t p = pitch >> 4;
    f.direction[0] = Div14(static_cast<int64_t>(SineTable[h]) * SineTable[p]);
    f.direction[1] = -CosineTable[p];
    f.direction[2] = Div14(static_cast<int64_t>(CosineTable[h]) * SineTable[p]);
    // A component of 16384 gives back the speed: 16384 * (3200 / 32) / 512 = 3200. Speeds below 32
    // give no movement.
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<int32_t>(static_cast<int64_t>(f.direction[i]) * (speed / 32) / 512);
    return out;
}

void CNereoEngine::ApplyTurn(int32_t row, int32_t dh, int32_t dp) {
    FishState& f = m_State.fish[row];
    const int32_t maxPitch = Work(row)[SV_MAX_PITCH];
    f.heading = (f.heading + dh) & 4095;
    // Unlike the heading, this sum is not wrapped at 4096.
    f.turnAccumulator += dh;
    if (dp > 0) {
        // Only turns away from the level pitch of 1024 are damped. With a maximum of 400, a change
        // of 40 becomes 20 above 1224 and 10 above 1424.
        if (f.pitch > 1024 + maxPitch / 2) dp /= 2;
        if (f.pitch > 1024 + maxPitch) dp /= 2;
    } else if (dp < 0) {
        if (f.pitch < 1024 - maxPitch / 2) dp /= 2;
        if (f.pitch < 1024 - maxPitch) dp /= 2;
    }
    f.pitch = ClampI(f.pitch + dp, 0, 2047);
}

// Places the target directly, without smoothing, and changes nothing for a row out of range.
int32_t CNereoEngine::FollowFish(int32_t row) {
    CTankState& s = m_State;
    if (row < 0 || row >= s.fishCount) return 0;
    s.followFish = row;
    const FishState& f = s.fish[row];
    int32_t d[3];
    AnglesToVector(f.heading, f.pitch, d);
    for (int i = 0; i < 3; ++i) s.followTarget[i] = f.position[i] + d[i];
    return 1;
}

void CNereoEngine::UpdateFollowPoint() {
    CTankState& s = m_State;
    // In an empty tank (or with a stale row) the point follows a fish at rest at the origin.
    FishState still{};
    const bool valid = s.followFish >= 0 && s.followFish < s.fishCount;
    const FishState& f = valid ? s.fish[s.followFish] : still;
    int32_t d[3];
    AnglesToVector(f.heading, f.pitch, d);
    // An all-zero target counts as not yet set. Starting at the fish's own goal leaves the blend
    // below nothing to change.
    if (s.followTarget[0] == 0 && s.followTarget[1] == 0 && s.followTarget[2] == 0) {
        if (s.fishCount == 0) {
            s.followTarget[0] = 10;
            s.followTarget[1] = 5;
            s.followTarget[2] = 0;
        } else {
            for (int i = 0; i < 3; ++i) s.followTarget[i] = f.position[i] + 8 * d[i];
        }
    }
    // A faster fish lowers the weight of the old target: smoothing 0 and speed 50000 give 32,
    // closing 1/33 of the gap per tick. The floor of 10 limits that to 1/11 and keeps the divisor
    // positive.
    int32_t k = s.followSmoothing - f.speed / 2500 + 52;
    if (k < 10) k = 10;
    for (int i = 0; i < 3; ++i)
        s.followTarget[i] = static_cast<int32_t>(
            (static_cast<int64_t>(s.followTarget[i]) * k + f.position[i] + 8 * d[i]) / (k + 1));
    s.followSpeed = f.smoothedSpeed * 3;
}

int32_t CNereoEngine::Tick() {
    CTankState& s = m_State;
    m_bTicked = 1;
    // The water factor squares this value, so it is brought into range before any drive is
    // computed.
    s.waterQuality = ClampI(s.waterQuality, 0, 30000);
    ComputeCrowding();
    // The counts the drives need change with no fish's drive: one count per species and tick.
    {
        sim::SpeciesCensus census[kMaxFish];
        int32_t species = 0, living = 0;
        for (int i = 0; i < s.fishCount; ++i) living += s.fish[i].dead ? 0 : 1;
        for (int i = 0; i < s.fishCount; ++i) {
            const int32_t key = s.fish[i].kindId / 4;
            int k = 0;
            while (k < species && census[k].key != key) ++k;
            // A dead fish can open an entry too, since the census depends on the species and not
            // on the row that asked.
            if (k == species) census[species++] = CountSpecies(i);
            s.fish[i].breedingDrive = ComputeBreedingDrive(i, census[k], living);
        }
    }
    m_Bodies.Build(s);
    m_BodiesLive = true;
    for (int i = 0; i < s.fishCount; ++i) {
        if (s.fish[i].dead) continue;
        s.currentFish = i;
        UpdateFishBehaviour(i);
        MoveFish(i);
        UpdateFishState(i);
        // Stored after the move, so while a fish is handled, living fish in lower rows have
        // already been updated this tick.
        m_Bodies.Put(i, s.fish[i]);
        m_WorkRow = -1;
    }
    m_BodiesLive = false;
    for (int i = 0; i < s.fishCount; ++i) {
        FishState& f = s.fish[i];
        // The points predicted for the next tick start from the points the fish now has.
        for (int a = 0; a < 3; ++a) {
            f.predictedHead[a] = f.headPoint[a] + f.velocity[a] / 4;
            f.predictedTail[a] = f.tailPoint[a] + f.velocity[a] / 4;
        }
    }
    for (int i = 0; i < s.bubbleSourceCount; ++i) TickBubbleSource(i);
    for (int i = 0; i < s.foodCount; ++i) TickFoodDrop(i);
    for (int i = 0; i < s.plantCount; ++i) TickPlant(i);
    if (s.tapStrength > 0) s.tapStrength -= 6;
    // Comes after all movement, so the point blends toward this tick's position.
    UpdateFollowPoint();
    return 1;
}
