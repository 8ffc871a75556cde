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

// The clearances of the search probes, with what every probe shares worked out once: the walls' reach
// of the fish, the spheres' and the neighbours' positions packed axis by axis beside their reach. Only
// the two nearest count, in any order, so short lists are measured whole, four at a time.
class SearchClearances {
public:
    // Inline, so that it is built with the search for each processor.
    __attribute__((always_inline)) SearchClearances(const FishStep& step, int32_t extra) : m_Step(step), m_Extra(extra) {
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
        for (int i = 0; m_FewSpheres && i < RoundUpToFour(s.sphereCount); ++i) {
            const bool real = i < s.sphereCount;
            const ObstacleSphere& o = s.sphere[real ? i : 0];
            m_Spheres.Put(i, real ? o.x : 0, real ? o.y : 0, real ? o.z : 0, real ? o.radius + rw : 0);
        }
        m_ShortList = step.searchCount <= kShortList;
        const int32_t rf = f.bodySizeScaled / 2;
        for (int k = 0; m_ShortList && k < RoundUpToFour(step.searchCount); ++k) {
            const bool real = k < step.searchCount;
            const int32_t n = real ? step.searchList[k] : 0;
            if (real)
                m_Fish.Put(k, step.nbPos[0][n], step.nbPos[1][n], step.nbPos[2][n], rf + step.nbRadius[n] - extra);
            else
                m_Fish.Put(k, 0, 0, 0, 0);
        }
    }

    // The wall clearances of all the probes, the first eight lane by lane.
    __attribute__((always_inline)) void AllWalls(const int32_t q[kProbes][3], int32_t out[kProbes]) const {
        const int32_t o = kOpenClearance;
        I32x8 n1 = {o, o, o, o, o, o, o, o}, n2 = n1;
        for (int a = 0; a < 3; ++a) {
            I32x8 v;
            for (int i = 0; i < 8; ++i) v[i] = q[i][a];
            const I32x8 low = v - m_LowReach[a], high = m_HighLimit[a] - v;
            for (const I32x8& w : {low, high}) {
                const I32x8 larger = n1 > w ? n1 : w;
                n2 = n2 < larger ? n2 : larger;
                n1 = n1 < w ? n1 : w;
            }
        }
        NearestTwo8(n1, n2, kOpenClearance, out);
        out[kProbes - 1] = Walls(q[kProbes - 1]);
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
    void ObstacleClearances(const int32_t q[kProbes][3], int32_t spheres[kProbes], int32_t fish[kProbes]) const {
        const ProbeLanes lanes(q);
        if (m_FewSpheres) {
            m_Spheres.Clearances(q, lanes, m_Step.s.sphereCount, spheres);
        } else {
            for (int i = 0; i < kProbes; ++i) spheres[i] = m_Step.SphereClearance(q[i], false).clearance;
        }
        if (m_ShortList) {
            m_Fish.Clearances(q, lanes, m_Step.searchCount, fish);
        } else {
            for (int i = 0; i < kProbes; ++i)
                fish[i] = m_Step.FishClearance(q[i], m_Extra, m_Step.searchList, m_Step.searchCount, nullptr, false).clearance;
        }
    }

private:
    // The first eight probes lane by lane; the ninth is measured on its own.
    struct ProbeLanes {
        I32x8 x, y, z;
        uint32_t nearBits = 0;  // the OR of every probe's NearBits

        explicit ProbeLanes(const int32_t q[kProbes][3]) {
            for (int i = 0; i < 8; ++i) {
                x[i] = q[i][0];
                y[i] = q[i][1];
                z[i] = q[i][2];
            }
            for (int i = 0; i < kProbes; ++i) nearBits |= NearBits(q[i][0]) | NearBits(q[i][1]) | NearBits(q[i][2]);
        }
    };

    // Up to kShortList obstacles, each counting as its estimate less its reach.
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
                const Distances4 d = Near ? ApproxDistance4Near(px, py, pz, q[0], q[1], q[2]) : ApproxDistance4(px, py, pz, q[0], q[1], q[2]);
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
        // obstacle is measured from the first eight probes at once and from the ninth on its own.
        SIM_HOT void Clearances(const int32_t q[kProbes][3], const ProbeLanes& lanes, int32_t count, int32_t out[kProbes]) const {
            if (!NearBitsInRange(nearBits | lanes.nearBits)) {
                for (int i = 0; i < kProbes; ++i) out[i] = Clearance(q[i], count);
                return;
            }
            const int32_t o = kOpenClearance;
            I32x8 n1 = {o, o, o, o, o, o, o, o}, n2 = n1;
            int32_t last1 = kOpenClearance, last2 = kOpenClearance;
            const int32_t* p = q[kProbes - 1];
            for (int k = 0; k < count; ++k) {
                const I32x8 v = ApproxEstimate8Near(lanes.x, lanes.y, lanes.z, x[k], y[k], z[k]) - reach[k];
                const I32x8 high = n1 > v ? n1 : v;
                n2 = n2 < high ? n2 : high;
                n1 = n1 < v ? n1 : v;
                KeepTwoSmallest(ApproxDistance(x[k] - p[0], y[k] - p[1], z[k] - p[2], INT32_MAX) - reach[k], last1, last2);
            }
            NearestTwo8(n1, n2, kOpenClearance, out);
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
    const int32_t H0 = RandomUpperQuarter(rng, static_cast<int32_t>(static_cast<int64_t>(w[SV_TURN_THRESHOLD]) * 3 / 2));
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
    if (f.pitch > (HasGoal() ? 1792 : 1536)) pitchTried[2] = false;
    else if (f.pitch < (HasGoal() ? 256 : 512)) pitchTried[0] = false;

    const bool goalProbe = HasGoal() && f.goalMode != 8;
    const int32_t goalLimit = s.box[0] + s.box[1] + s.box[2];
    const int32_t extra = FishExtra();
    const SearchClearances clear(*this, extra);
    int32_t bestScore = INT32_MIN, bestGoalD = INT32_MAX;
    maxC = INT32_MIN;
    maxWall = INT32_MIN;
    maxFishSphere = INT32_MIN;
    best = 4;
    bestGoal = -1;
    // Every probe's point (and goal distance) first, then the clearances of all of them at once.
    int32_t q[kProbes][3];
    HeadingTerms headings[3];
    PitchTerms pitches[3];
    for (int k = 0; k < 3; ++k) {
        headings[k] = HeadingTermsOf(f.heading + 4 * hOff[k]);
        pitches[k] = PitchTermsOf(f.pitch + 4 * pOff[k]);
    }
    for (int idx = 0; idx < kProbes; ++idx) {
        tried[idx] = pitchTried[idx % 3];
        mark[idx] = 4;
        score[idx] = INT32_MIN;
        cval[idx] = INT32_MIN;
        goalDist[idx] = -1;
        // The direction is kept in registers: storing it and reading it back at once would stall.
        Direction v{0, 0, 0};
        if (tried[idx]) v = DirectionOf(headings[idx / 3], pitches[idx % 3]);
        q[idx][0] = f.headPoint[0] + v.x;
        q[idx][1] = f.headPoint[1] + v.y;
        q[idx][2] = f.headPoint[2] + v.z;
        if (tried[idx]) {
            if (goalProbe) {
                int32_t g[3] = {ahead[0] + v.x, ahead[1] + v.y, ahead[2] + v.z};
                ClampIntoBox(s, g);
                const int32_t d = Distance(g, f.goalPoint, goalLimit);
                goalDist[idx] = d;
                if (d > 0 && d < bestGoalD) {
                    bestGoalD = d;
                    bestGoal = idx;
                }
            }
        }
        ClampIntoBox(s, q[idx]);
    }
    int32_t wallC[kProbes], sphereC[kProbes], fishC[kProbes];
    clear.AllWalls(q, wallC);
    clear.ObstacleClearances(q, sphereC, fishC);
    int32_t straightScore = 0;
    for (int hi = 0; hi < 3; ++hi) {
        for (int pi = 0; pi < 3; ++pi) {
            const int idx = 3 * hi + pi;
            if (!tried[idx]) continue;
            const int32_t h = hOff[hi], p = pOff[pi];
            const int32_t wc = wallC[idx];
            const int32_t sc = sphereC[idx];
            const int32_t fc = fishC[idx];
            int32_t c = Min3(wc, sc, fc);
            int32_t n = c;
            if (f.goalMode == 4) n = fc < 0 ? 2 * fc : (wc < sc ? wc : sc);
            if ((h == 0) != (p == 0)) c += 10;
            const int32_t sco = DirectionScore(n, c, T, f.speed);
            score[idx] = sco;
            cval[idx] = c;
            if (wc > maxWall) maxWall = wc;
            const int32_t fs = fc < sc ? fc : sc;
            if (fs > maxFishSphere) maxFishSphere = fs;
            const bool higherC = c >= maxC;
            if (c > maxC) maxC = c;
            if (h == 0 && p == 0) {
                straightScore = sco;
                opening = c > f.clearance && sco > 5;
            }
            if (sco > bestScore || (sco == bestScore && higherC)) {
                bestScore = sco;
                best = idx;
            }
            if (sco > 15) mark[idx] = 0;
            else if (sco >= 6) mark[idx] = 2;
        }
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
    if (straightCmp < 10 && maxWall < 3 * farD / 2 && !opening && f.current.kind <= 5 && f.current.priority < 3 &&
        f.awake && !f.rolled && (!Staying() || maxFishSphere < farD)) {
        ++f.avoidanceCount;
        f.speed -= f.speed / 32;
        f.current.speedTarget -= f.current.speedTarget / 32;
    }
}

}  // namespace sim
