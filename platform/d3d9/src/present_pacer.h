// Paces the presents of a window to the display's refresh rate where the driver does not wait for the
// display itself (software rasterisers, virtual X servers), so that a frame loop does not spin.
#pragma once

#include <cstdint>

namespace d3d9impl {

class PresentPacer {
public:
    // Rates of 0 or less (unknown) count as 60 Hz.
    void SetRefreshRate(int hertz);
    int64_t PeriodMicroseconds() const { return m_period; }
    // The microseconds that a present made at now (any monotonic microseconds) must wait so that
    // presents stay one period apart. A present that comes more than a period late starts the rhythm
    // again instead of letting the next ones catch up.
    int64_t DelayFor(int64_t now);
    void Restart() { m_haveNext = false; }

private:
    int64_t m_period = 16667;
    int64_t m_next = 0;
    bool m_haveNext = false;
};

}  // namespace d3d9impl
