#include "present_pacer.h"

namespace d3d9impl {

void PresentPacer::SetRefreshRate(int hertz) {
    if (hertz <= 0) hertz = 60;
    m_period = (1000000 + hertz / 2) / hertz;
    m_haveNext = false;
}

int64_t PresentPacer::DelayFor(int64_t now) {
    if (!m_haveNext || now - m_next > m_period) {
        m_next = now + m_period;
        m_haveNext = true;
        return 0;
    }
    if (now >= m_next) {
        m_next += m_period;
        return 0;
    }
    const int64_t delay = m_next - now;
    m_next += m_period;
    return delay;
}

}  // namespace d3d9impl
