#include "vcl/Timer.h"

#include <glib.h>

#include "guarded.h"

namespace vcl {

TTimer::~TTimer() {
    if (m_source) g_source_remove(m_source);
}

void TTimer::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Restart();
}

void TTimer::SetInterval(unsigned milliseconds) {
    m_interval = milliseconds;
    Restart();
}

void TTimer::Restart() {
    if (m_source) g_source_remove(m_source);
    m_source = 0;
    if (m_enabled && m_interval > 0)
        m_source = g_timeout_add(m_interval, reinterpret_cast<GSourceFunc>(&TTimer::Tick), this);
}

int TTimer::Tick(void* self) {
    auto* timer = static_cast<TTimer*>(self);
    const unsigned source = timer->m_source;
    RunGuarded([timer] {
        if (timer->OnTimer) timer->OnTimer(timer);
    });
    // The handler may have stopped or restarted the timer; then this source is already removed.
    return timer->m_source == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace vcl
