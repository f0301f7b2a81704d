#include "quiet_memory_release.hh"

#include "engine_memory.hh"
#include "platform/platform.hh"

namespace dafrel::shell {

QuietMemoryRelease::QuietMemoryRelease(std::chrono::milliseconds quiet)
    : m_quiet_us(std::chrono::duration_cast<std::chrono::microseconds>(quiet).count()) {}

QuietMemoryRelease::~QuietMemoryRelease() {
    if (m_timer != 0) g_source_remove(m_timer);
}

void QuietMemoryRelease::note_call() {
    m_last_call_us = g_get_monotonic_time();
    // One timer while calls come, not one per call.
    if (m_timer == 0) m_timer = g_timeout_add(static_cast<guint>(m_quiet_us / 1000), on_tick, this);
}

gboolean QuietMemoryRelease::on_tick(gpointer self) {
    auto* release = static_cast<QuietMemoryRelease*>(self);
    if (g_get_monotonic_time() - release->m_last_call_us < release->m_quiet_us)
        return G_SOURCE_CONTINUE;
    release->m_timer = 0;
    give_back_engine_memory();
    platform::give_back_freed_memory();
    return G_SOURCE_REMOVE;
}

}  // namespace dafrel::shell
