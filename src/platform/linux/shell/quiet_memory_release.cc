/*
 * note_call stamps each page call and starts one GLib timeout that ticks every quiet period.
 * on_tick releases memory in two cases. After a pause of that length it releases and ends the
 * timer. While calls continue, it releases once busy_every has passed since the last release, and
 * keeps the timer running.
 */
#include "quiet_memory_release.hh"

#include "engine_memory.hh"
#include "platform/platform.hh"

namespace dafrel::shell {
namespace {

gint64 microseconds(std::chrono::milliseconds span) {
    return std::chrono::duration_cast<std::chrono::microseconds>(span).count();
}

}  // namespace

QuietMemoryRelease::QuietMemoryRelease(std::chrono::milliseconds quiet,
                                       std::chrono::milliseconds busy_every, Release release)
    : m_quiet_us(microseconds(quiet)),
      m_busy_every_us(microseconds(busy_every)),
      m_release(std::move(release)),
      m_last_release_us(g_get_monotonic_time()) {}

QuietMemoryRelease::~QuietMemoryRelease() {
    if (m_timer != 0) g_source_remove(m_timer);
}

void QuietMemoryRelease::give_back() {
    give_back_engine_memory();
    platform::give_back_freed_memory();
}

void QuietMemoryRelease::note_call() {
    m_last_call_us = g_get_monotonic_time();
    // One timer while calls come, not one per call.
    if (m_timer == 0) m_timer = g_timeout_add(static_cast<guint>(m_quiet_us / 1000), on_tick, this);
}

gboolean QuietMemoryRelease::on_tick(gpointer self) {
    auto* release = static_cast<QuietMemoryRelease*>(self);
    const gint64 now = g_get_monotonic_time();
    const bool quiet = now - release->m_last_call_us >= release->m_quiet_us;
    // With quiet 2000 ms and busy_every 60000 ms, a tick 1500 ms after a call and 30 s after the
    // last release waits. At 61 s it releases and keeps ticking.
    if (!quiet && now - release->m_last_release_us < release->m_busy_every_us)
        return G_SOURCE_CONTINUE;
    release->m_last_release_us = now;
    release->m_release();
    if (!quiet) return G_SOURCE_CONTINUE;
    release->m_timer = 0;
    return G_SOURCE_REMOVE;
}

}  // namespace dafrel::shell
