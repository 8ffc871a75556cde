// The behaviour step, step 13: the search of nine directions for the freest way.
#include "HotCode.h"
#include "FishStep.h"

namespace sim {

namespace {

// The search grid: three heading slots by three pitch slots.
constexpr int kProbes = 9;

void ClampIntoBox(const CTankState& s, int32_t p[3]) {
    for (int a = 0; a < 3; ++a) {
        if (p[a] < 1) p[a] = 0;
        if (p[a] > s.box[a]) p[a] = s.box[a];
    }
}

// The nine probe points: the first eight lane by lane, the ninth apart.
struct ProbePoints {
    I32x8 x, y, z;
    int32_t last[3];

    void Point(int i, int32_t p[3]) const {
        p[0] = i < 8 ? x[i] : last[0];
        p[1] = i < 8 ? y[i] : last[1];
        p[2] = i < 8 ? z[i] : last[2];
    }
    // The OR of every coordinate's NearBits.
    uint32_t NearBitsOfAll() const {
        return NearBits8(x, y, z) | NearBits(last[0]) | NearBits(last[1]) | NearBits(last[2]);
    }
};

// The clearances of the search probes, with what every probe shares worked out once: the walls' reach
// of the fish, the spheres' and the neighbours' positions packed axis by axis beside their reach. Only
// the two nearest count, in any order, so short lists are measured whole, eight probes at a time.
class SearchClearances {
public:
    // Inline, so that it is built with the search for each processor.
    __attribute__((always_inline)) SearchClearances(const FishStep& step, int32_t extra)
        : m_Step(step), m_Extra(extra) {
        const FishState& f = step.f;
        const CTankState& s = step.s;
        const int32_t rw = f.bodyWidthScaled / 2;
        m_LowReach[0] = rw;
        m_LowReach[1] = f.radiusDown;
        m_LowReach[2] = rw;
        m_HighLimit[0] = s.box[0] - rw;
        m_HighLimit[1] = s.box[1] - f.radiusUp;
        m_HighLimit[2] = s.box[2] - step.Margin() - rw;
        m_FewSpheres = s.sphereCount <= kShortList;
        for (int i = 0; m_FewSpheres && i < RoundUpToEight(s.sphereCount); ++i) {
            const bool real = i < s.sphereCount;
            const ObstacleSphere& o = s.sphere[real ? i : 0];
            m_Spheres.Put(i, real ? o.x : 0, real ? o.y : 0, real ? o.z : 0, real ? o.radius + rw : 0);
        }
        m_ShortList = step.searchCount <= kShortList;
        const int32_t rf = f.bodySizeScaled / 2;
        for (int k = 0; m_ShortList && k < RoundUpToEight(step.searchCount); ++k) {
            const bool real = k < step.searchCount;
            const int32_t n = real ? step.searchList[k] : 0;
            if (real)
                m_Fish.Put(k, step.nbPos[0][n], step.nbPos[1][n], step.nbPos[2][n], rf + step.nbRadius[n] - extra);
            else
                m_Fish.Put(k, 0, 0, 0, 0);
        }
    }

    // The wall clearances of all the probes, the first eight lane by lane.
    __attribute__((always_inline)) void AllWalls(const ProbePoints& q, int32_t out[kProbes]) const {
        const int32_t o = kOpenClearance;
        I32x8 n1 = {o, o, o, o, o, o, o, o}, n2 = n1;
        for (int a = 0; a < 3; ++a) {
            const I32x8 v = a == 0 ? q.x : (a == 1 ? q.y : q.z);
            const I32x8 low = v - m_LowReach[a], high = m_HighLimit[a] - v;
            for (const I32x8& w : {low, high}) {
                const I32x8 larger = n1 > w ? n1 : w;
                n2 = n2 < larger ? n2 : larger;
                n1 = n1 < w ? n1 : w;
            }
        }
        NearestTwo8(n1, n2, kOpenClearance, out);
        out[kProbes - 1] = Walls(q.last);
    }

    int32_t Walls(const int32_t q[3]) const {
        int32_t n1 = kOpenClearance, n2 = kOpenClearance;
        for (int a = 0; a < 3; ++a) {
            KeepTwoSmallest(q[a] - m_LowReach[a], n1, n2);
            KeepTwoSmallest(m_HighLimit[a] - q[a], n1, n2);
        }
        return NearestTwo(n1, n2);
    }

    // The sphere and fish clearances of all the probes at once (the caller reads those tried).
    __attribute__((always_inline)) void ObstacleClearances(const ProbePoints& q, int32_t spheres[kProbes],
                                                           int32_t fish[kProbes]) const {
        const uint32_t nearBits = q.NearBitsOfAll();
        if (m_FewSpheres) {
            m_Spheres.Clearances(q, nearBits, m_Step.s.sphereCount, spheres);
        } else {
            for (int i = 0; i < kProbes; ++i) {
                int32_t p[3];
                q.Point(i, p);
                spheres[i] = m_Step.SphereClearance(p, false).clearance;
            }
        }
        if (m_ShortList) {
            m_Fish.Clearances(q, nearBits, m_Step.searchCount, fish);
        } else {
            for (int i = 0; i < kProbes; ++i) {
                int32_t p[3];
                q.Point(i, p);
                fish[i] = m_Step.FishClearance(p, m_Extra, m_Step.searchList, m_Step.searchCount, nullptr, false)
                              .clearance;
            }
        }
    }

private:
    // Up to kShortList obstacles, each counting as its estimate less its reach (padded to eight).
    struct Obstacles {
        int32_t x[kShortList], y[kShortList], z[kShortList], reach[kShortList];

        uint32_t nearBits = 0;  // the OR of the positions' NearBits

        void Put(int k, int32_t px, int32_t py, int32_t pz, int32_t r) {
            x[k] = px;
            y[k] = py;
            z[k] = pz;
            reach[k] = r;
            nearBits |= NearBits(px) | NearBits(py) | NearBits(pz);
        }
        template <bool Near>
        void Values(const int32_t q[3], int32_t count, int32_t value[kShortList]) const {
            for (int k = 0; k < count; k += 4) {
                const I32x4 px = Load4(&x[k]), py = Load4(&y[k]), pz = Load4(&z[k]);
                const Distances4 d = Near ? ApproxDistance4Near(px, py, pz, q[0], q[1], q[2])
                                          : ApproxDistance4(px, py, pz, q[0], q[1], q[2]);
                Store4(&value[k], d.estimate - Load4(&reach[k]));
            }
        }
        int32_t Clearance(const int32_t q[3], int32_t count) const {
            int32_t value[kShortList];
            if (NearBitsInRange(nearBits | NearBits(q[0]) | NearBits(q[1]) | NearBits(q[2])))
                Values<true>(q, count, value);
            else
                Values<false>(q, count, value);
            int32_t n1 = kOpenClearance, n2 = kOpenClearance;
            for (int k = 0; k < count; ++k) KeepTwoSmallest(value[k], n1, n2);
            return NearestTwo(n1, n2);
        }
        // Every probe's clearance. In near range the estimate is the same from either end, so each
        // obstacle is measured from the first eight probes at once, and the ninth probe from eight
        // obstacles at once.
        SIM_HOT void Clearances(const ProbePoints& q, uint32_t probeNearBits, int32_t count,
                                int32_t out[kProbes]) const {
            if (!NearBitsInRange(nearBits | probeNearBits)) {
                for (int i = 0; i < kProbes; ++i) {
                    int32_t p[3];
                    q.Point(i, p);
                    out[i] = Clearance(p, count);
                }
                return;
            }
            const int32_t o = kOpenClearance;
            I32x8 n1 = {o, o, o, o, o, o, o, o}, n2 = n1;
            for (int k = 0; k < count; ++k) {
                const I32x8 v = ApproxEstimate8Near(q.x, q.y, q.z, x[k], y[k], z[k]) - reach[k];
                const I32x8 high = n1 > v ? n1 : v;
                n2 = n2 < high ? n2 : high;
                n1 = n1 < v ? n1 : v;
            }
            NearestTwo8(n1, n2, kOpenClearance, out);
            int32_t last1 = kOpenClearance, last2 = kOpenClearance;
            const int32_t* p = q.last;
            for (int k = 0; k < count; k += 8) {
                int32_t v[8];
                Store8(v, ApproxEstimate8Near(Load8(&x[k]), Load8(&y[k]), Load8(&z[k]), p[0], p[1], p[2]) -
                              Load8(&reach[k]));
                for (int l = 0; l < 8 && k + l < count; ++l) KeepTwoSmallest(v[l], last1, last2);
            }
            out[kProbes - 1] = NearestTwo(last1, last2);
        }
    };

    const FishStep& m_Step;
    const int32_t m_Extra;
    int32_t m_LowReach[3], m_HighLimit[3];
    bool m_FewSpheres, m_ShortList;
    Obstacles m_Spheres, m_Fish;
};

}  // namespace

SIM_HOT void FishStep::Search() {
    const int32_t H0 = RandomUpperQuarter(rng,
                                          static_cast<int32_t>(static_cast<int64_t>(w[SV_TURN_THRESHOLD]) * 3 / 2));
    const int32_t H = H0 < 16 ? 16 : H0;
    f.searchWidth = H;
    int32_t P = RandomUpperQuarter(rng, w[SV_PITCH_AMOUNT]);
    if (P < 16) P = 16;
    if (HasGoal() && T > nearD) P += P / 2;
    hOff[0] = -H;
    hOff[1] = 0;
    hOff[2] = H;
    pOff[0] = -P;
    pOff[1] = 0;
    pOff[2] = P;
    bool pitchTried[3] = {true, true, true};
    if (f.pitch > (HasGoal() ? 1792 : 1536))
        pitchTried[2] = false;
    else if (f.pitch < (HasGoal() ? 256 : 512))
        pitchTried[0] = false;

    const bool goalProbe = HasGoal() && f.goalMode != EGoalMode::Surface;
    const int32_t goalLimit = s.box[0] + s.box[1] + s.box[2];
    const int32_t extra = FishExtra();
    const SearchClearances clear(*this, extra);
    int32_t bestGoalD = INT32_MAX;
    best = 4;
    bestGoal = -1;
    // Every probe's point (and goal distance) first, then the clearances of all of them at once.
    HeadingTerms headings[3];
    PitchTerms pitches[3];
    for (int k = 0; k < 3; ++k) {
        headings[k] = HeadingTermsOf(f.heading + 4 * hOff[k]);
        pitches[k] = PitchTermsOf(f.pitch + 4 * pOff[k]);
    }
    for (int idx = 0; idx < kProbes; ++idx) tried[idx] = pitchTried[idx % 3];
    const I32x8 isTried = {-pitchTried[0], -pitchTried[1], -pitchTried[2], -pitchTried[0],
                           -pitchTried[1], -pitchTried[2], -pitchTried[0], -pitchTried[1]};
    // The first eight directions lane by lane (heading slot idx / 3, pitch slot idx % 3).
    I32x8 vx, vy, vz;
    {
        const HeadingTerms* h = headings;
        const PitchTerms* p = pitches;
        const I32x8 hs = {h[0].sine16, h[0].sine16, h[0].sine16, h[1].sine16,
                          h[1].sine16, h[1].sine16, h[2].sine16, h[2].sine16};
        const I32x8 hc = {h[0].cosine16, h[0].cosine16, h[0].cosine16, h[1].cosine16,
                          h[1].cosine16, h[1].cosine16, h[2].cosine16, h[2].cosine16};
        const I32x8 ps = {p[0].sine, p[1].sine, p[2].sine, p[0].sine, p[1].sine, p[2].sine, p[0].sine, p[1].sine};
        const I32x8 py = {p[0].y, p[1].y, p[2].y, p[0].y, p[1].y, p[2].y, p[0].y, p[1].y};
        DirectionOf8(hs, hc, ps, py, vx, vy, vz);
        vx &= isTried;
        vy &= isTried;
        vz &= isTried;
    }
    constexpr int kLast = kProbes - 1;
    Direction vLast{0, 0, 0};
    if (tried[kLast]) vLast = DirectionOf(headings[2], pitches[2]);
    ProbePoints q;
    q.x = ClampIntoRange8(f.headPoint[0] + vx, s.box[0]);
    q.y = ClampIntoRange8(f.headPoint[1] + vy, s.box[1]);
    q.z = ClampIntoRange8(f.headPoint[2] + vz, s.box[2]);
    q.last[0] = f.headPoint[0] + vLast.x;
    q.last[1] = f.headPoint[1] + vLast.y;
    q.last[2] = f.headPoint[2] + vLast.z;
    ClampIntoBox(s, q.last);
    if (goalProbe) {
        const I32x8 gx = ClampIntoRange8(ahead[0] + vx, s.box[0]);
        const I32x8 gy = ClampIntoRange8(ahead[1] + vy, s.box[1]);
        const I32x8 gz = ClampIntoRange8(ahead[2] + vz, s.box[2]);
        const int32_t* goal = f.goalPoint;
        if (NearBitsInRange(NearBits8(gx, gy, gz) | NearBits(goal[0]) | NearBits(goal[1]) | NearBits(goal[2]))) {
            I32x8 estimate, axis;
            NearDistances<I32x8, U32x8>(gx, gy, gz, goal[0], goal[1], goal[2], estimate, axis);
            Store8(goalDist, isTried ? (axis > goalLimit ? I32x8{} - 1 : estimate) : I32x8{} - 1);
        } else {
            for (int idx = 0; idx < 8; ++idx) {
                const int32_t g[3] = {gx[idx], gy[idx], gz[idx]};
                goalDist[idx] = tried[idx] ? Distance(g, goal, goalLimit) : -1;
            }
        }
        goalDist[kLast] = -1;
        if (tried[kLast]) {
            int32_t g[3] = {ahead[0] + vLast.x, ahead[1] + vLast.y, ahead[2] + vLast.z};
            ClampIntoBox(s, g);
            goalDist[kLast] = Distance(g, goal, goalLimit);
        }
        // The first nearest positive distance (not tried: -1).
        for (int idx = 0; idx < kProbes; ++idx) {
            const int32_t d = goalDist[idx];
            const bool nearer = (d > 0) & (d < bestGoalD);
            bestGoalD = nearer ? d : bestGoalD;
            bestGoal = nearer ? idx : bestGoal;
        }
    } else {
        for (int idx = 0; idx < kProbes; ++idx) goalDist[idx] = -1;
    }
    int32_t wallC[kProbes], sphereC[kProbes], fishC[kProbes];
    clear.AllWalls(q, wallC);
    clear.ObstacleClearances(q, sphereC, fishC);
    // The clearance c, the score and the mark of every probe (the first eight lane by lane), then the
    // best in probe order. Probes not tried keep score and c INT32_MIN and mark 4.
    {
        const I32x8 none = I32x8{} + INT32_MIN;
        const I32x8 wc = Load8(wallC), sc = Load8(sphereC), fc = Load8(fishC);
        const I32x8 ws = wc < sc ? wc : sc, fs = fc < sc ? fc : sc;
        I32x8 c = ws < fc ? ws : fc;
        // 2 fc in unsigned lanes: it may not fit where it is not taken.
        const I32x8 n = f.goalMode == EGoalMode::School ? (fc < 0 ? (I32x8)((U32x8)fc * 2) : ws) : c;
        // One offset of the two is zero: probes 1, 3, 5 and 7.
        c += I32x8{0, 10, 0, 10, 0, 10, 0, 10};
        const I32x8 sco = isTried ? DirectionScore8(n, c, T, f.speed) : none;
        Store8(score, sco);
        Store8(cval, isTried ? c : none);
        Store8(mark, sco > 15 ? I32x8{} : (sco >= 6 ? I32x8{} + 2 : I32x8{} + 4));
        maxWall = LargestLane8(isTried ? wc : none);
        maxFishSphere = LargestLane8(isTried ? fs : none);
        maxC = LargestLane8(isTried ? c : none);
    }
    if (tried[kLast]) {
        const int32_t wc = wallC[kLast], sc = sphereC[kLast], fc = fishC[kLast];
        const int32_t c = Min3(wc, sc, fc);
        const int32_t n = f.goalMode == EGoalMode::School ? (fc < 0 ? 2 * fc : (wc < sc ? wc : sc)) : c;
        const int32_t sco = DirectionScore(n, c, T, f.speed);
        score[kLast] = sco;
        cval[kLast] = c;
        mark[kLast] = sco > 15 ? 0 : (sco >= 6 ? 2 : 4);
        maxWall = std::max(maxWall, wc);
        maxFishSphere = std::max(maxFishSphere, fc < sc ? fc : sc);
        maxC = std::max(maxC, c);
    } else {
        score[kLast] = INT32_MIN;
        cval[kLast] = INT32_MIN;
        mark[kLast] = 4;
    }
    // The best score; of equal ones the later where its c is at least every c before it.
    int32_t bestScore = INT32_MIN, cBefore = INT32_MIN;
    for (int idx = 0; idx < kProbes; ++idx) {
        if (!tried[idx]) continue;
        const int32_t sco = score[idx], c = cval[idx];
        const bool better = (sco > bestScore) | ((sco == bestScore) & (c >= cBefore));
        cBefore = c > cBefore ? c : cBefore;
        bestScore = better ? sco : bestScore;
        best = better ? idx : best;
    }
    constexpr int kStraight = 4;
    int32_t straightScore = 0;
    if (tried[kStraight]) {
        straightScore = score[kStraight];
        opening = cval[kStraight] > f.clearance && straightScore > 5;
    }
    f.straightScore = straightScore;
    straightCmp = straightScore == -4500 ? -4600 : straightScore;

    // (a) brake when the way straight ahead is poor.
    if (straightCmp < 5 && !Staying() && !braked) Brake();
    // (b) the fish's own turn rates lean toward the best direction.
    const int32_t bh = hOff[best / 3], bp = pOff[best % 3];
    if (score[best] > straightCmp && score[best] < 1000) {
        const int32_t nh = f.headingRate + Sign(bh), np = f.pitchRate + Sign(bp);
        if (nh >= -10 && nh <= 10) f.headingRate = nh;
        if (np >= -5 && np <= 5) f.pitchRate = np;
    }
    // (c) slow down in a tight spot.
    if (straightCmp < 10 && maxWall < 3 * farD / 2 && !opening && f.current.kind <= EBehaviourKind::Rest &&
        f.current.priority < 3 && f.awake && !f.rolled && (!Staying() || maxFishSphere < farD)) {
        ++f.avoidanceCount;
        f.speed -= f.speed / 32;
        f.current.speedTarget -= f.current.speedTarget / 32;
    }
}

}  // namespace sim
