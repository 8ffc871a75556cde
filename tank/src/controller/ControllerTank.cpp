// CTankController: the tank's environment and condition, the life step and food drops.
#include <algorithm>

#include "tank/TankController.h"

void CTankController::ApplyTankEnvironment(const TankEnvironment* environment) {
    if (!environment || !m_pEngine || !m_pRenderer) return;
    const TankEnvironment& e = *environment;
    CTankRenderer& r = *m_pRenderer;
    r.m_fEnvValues[0] = e.envValue0;
    r.m_fEnvValues[1] = e.envValue1;
    r.m_fEnvValues[2] = e.envValue2;
    r.m_fEnvValues[3] = e.envValue3;
    r.m_bLightOn = e.lightOn;
    r.m_nLightColour = e.lightColor;
    sim::CTankState& s = m_pEngine->State();
    s.lifeStepMinutes = e.lifeStepMinutes;
    // A stored percentage above 100 (the field holds 8 bits) is a full tank, not more.
    s.waterQuality = tankunits::PercentToLevel(std::clamp(e.waterQualityPercent, 0, 100));
    s.clock = e.clock;
    s.treated = e.treated;
    s.filterOn = e.filterOn;
    s.timersOn = e.timersOn;
    s.bubblesOn = e.bubblesOn;
    s.filterEffect = 0;
}

TankConditionBlock* CTankController::GetTankCondition() {
    if (!m_pEngine || !m_pRenderer) return nullptr;
    const sim::CTankState& s = m_pEngine->State();
    m_Condition.waterQuality = tankunits::LevelToPercent(s.waterQuality) + (s.treated ? 0x100 : 0);
    m_Condition.clock = s.clock;
    m_Condition.lightOn = m_pRenderer->m_bLightOn;
    m_Condition.lightColor = m_pRenderer->m_nLightColour;
    m_Condition.filterOn = static_cast<uint8_t>(s.filterOn);
    m_Condition.timersOn = static_cast<uint8_t>(s.timersOn);
    m_Condition.bubblesOn = static_cast<uint8_t>(s.bubblesOn);
    return &m_Condition;
}

void CTankController::StepLife(int32_t days, int32_t hours, int32_t minutes) {
    if (m_pEngine) m_pEngine->TickLife(0);
    if (m_pRenderer) m_pRenderer->UpdateFog(hours, minutes, 1.0f);
}

bool CTankController::DropFoodAt(const float point[3]) {
    if (!m_pEngine || !point) return false;
    if (!m_pEngine->DropFood(tankunits::ToEngine(point[0]), tankunits::ToEngine(point[1]),
                             tankunits::ToEngine(point[2]), 50, 20, 0)) {
        m_nLastError = TCE_LIMIT_REACHED;
        return false;
    }
    return true;
}
