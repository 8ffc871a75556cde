// The framework's scripted moves: a table of 43 move types on the tank.
#include "sim/EngineRandom.h"
#include "sim/NereoEngine.h"

using namespace sim;

int32_t CNereoEngine::ApplyMove(int32_t mode, CGameSpecificMove* move, int32_t v) {
    CTankState& s = m_State;
    m_State.header.changed = 1;
    ++s.moveCounter[1];
    if (!move) return 0;
    const int32_t type = move->type;
    const int32_t* p = move->p;
    if (type > 42 || type < 0) return type;
    const int32_t X = s.box[0], Y = s.box[1], Z = s.box[2];
    FishSnapshot t{};
    t.fullness = 30000;
    switch (type) {
        case 0:
            SetTankBox(1000000, 500000, 500000);
            AddObstacleSphere(1000000, -200000, 500000, 400000);
            AddObstacleSphere(800000, -400000, 500000, 500000);
            AddObstacleSphere(900000, 162500, 450000, 50000);
            s.random.Seed(6);
            return 1;
        case 1:
        case 3: {
            const int32_t n = s.fishCount;
            t.size = 0;
            t.sex = type == 1 ? p[5] : 1;
            for (int i = 0; i < 9000; ++i) {
                int32_t id;
                if (type == 1)
                    id = AddFish(1, X / 2 + 50000 * n, Y / 6, Z / 2 + 50000 * n, n > 0 ? 2048 : 1024, 1024, 0, 8000,
                                 100, &t, 0, s.clock);
                else
                    id = AddFish(1, 70000, 70000, 70000, 3072, 1024, 0, 14000, 1, &t, 0, s.clock);
                if (id != 0) return id;
            }
            return 0;
        }
        case 2: return AddRandomFish(-1, 960, 128, 1, p[7], -1, p[5], 30000, 90000);
        case 4: return AddRandomFish(-1, 39, 50, 16, 100, 0, 1, 15000, 90000);
        case 5: return AddPlant(X / 2, -5000, Z / 4, 16384, 2, 0, 5, 4, 0, p[1], 0);
        case 6: {
            static const int32_t preset[4][3] = {{14, 10, 5}, {8, 5, 5}, {23, 3, 5}, {16, 19, 2}};
            if (p[1] < 0 || p[1] > 3) return 0;
            const int32_t* q = preset[p[1]];
            return AddPlant(X * q[0] / 32, -5000, Z * q[1] / 32, 16384, 2, 0, static_cast<int16_t>(q[2]), 4, 0, p[1],
                            0);
        }
        case 7: {
            const int32_t row = RegisterSpecies(nullptr, p[0]);
            if (row < 0) return 0;
            s.lastSpeciesIndex = row;
            return 1;
        }
        case 8: return DropFood(s.moveParam[2], Y, s.moveParam[3], s.moveParam[4], s.moveParam[5], 0);
        case 9: {
            const int32_t id = AddTimer(144000);
            s.timersOn = 1;
            return id;
        }
        case 10:
            if (s.bubbleSourceCount == 0) return 0;
            return AddBubbleSource(0, 0, 0, 3 * 16384, 10, 1, s.bubbleSource[0].id);
        case 11: {
            const int32_t sz = 16384;
            AddBubbleSource(3 * X / 8, 0, 3 * Z / 4, 2 * sz, 10, 0, 0);
            AddBubbleSource(X / 2, 0, Z / 2, sz, 6, 0, 0);
            AddBubbleSource(6000, 0, Z / 4, 4 * sz, 5, 0, 0);
            AddBubbleSource(5 * X / 8, 0, Z / 4, 2 * sz / 3, 30, 0, 0);
            AddBubbleSource(7 * X / 8, 0, 3 * Z / 4, 3 * sz, 8, 0, 0);
            s.bubblesOn = 1;
            return 1;
        }
        case 14:
            if (p[5] != 1) return p[5] - 1;
            if (p[7] < 0 || p[7] >= s.plantCount) return 0;
            s.plant[p[7]].position[0] = p[2];
            s.plant[p[7]].position[1] = p[3];
            s.plant[p[7]].position[2] = p[4];
            s.plant[p[7]].size = p[6];
            return 1;
        case 15:
        case 16:
            if (type == 16 && s.fishCount == 0) return 0;
            return TapGlass(type == 15 ? -1 : s.fish[0].id, X / 2, 7 * Y / 8, 0, 800);
        case 17:
        case 18:
            if (s.fishCount == 0) return 0;
            return type == 17 ? NudgeFishByMood(s.fish[0].id) : NudgeFish(s.fish[0].id);
        case 19:
            s.random.Seed(p[7]);
            m_Backup.random.Seed(p[7]);
            return 1;
        case 21:
            if (s.fishCount == 0) return 0;
            s.fish[0].position[0] = p[2];
            s.fish[0].position[1] = p[3];
            s.fish[0].position[2] = p[4];
            s.fish[0].heading = p[5] & 4095;
            s.fish[0].pitch = ClampI(p[6], 0, 2047);
            return 1;
        case 27: s.lifeStepMinutes = p[7]; return 1;
        case 30: s.filterEffect = p[7] * 300; return 1;
        case 31: s.scalar31 = p[7]; return 1;
        case 32: s.moveParam[5] = p[7]; return 1;
        case 33: return AddMedicine(p[7]);
        case 35: return ChangeWater();
        case 36: m_Values[0] = p[7]; return 1;
        case 39:
        case 40:
        case 41:
        case 42: {
            const int32_t ticks = type == 39 ? 1 : (type == 40 ? 4 : (type == 41 ? 20 : 40));
            for (int i = 0; i < ticks; ++i) Tick();
            return ticks;
        }
        default: return 1;
    }
}
