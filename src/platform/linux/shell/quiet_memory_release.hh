#pragma once
#include <glib.h>

#include <chrono>
#include <functional>

namespace dafrel::shell {

// Once the pages have sent no call for `quiet`, what the host keeps free after their answers
// goes back to the system (large answers are kept for reuse while calls keep coming). Calls
// that never pause that long still give it back every `busy_every`, so a rush does not pile up.
class QuietMemoryRelease {
  public:
    using Release = std::function<void()>;

    QuietMemoryRelease(std::chrono::milliseconds quiet, std::chrono::milliseconds busy_every,
                       Release release = give_back);
    ~QuietMemoryRelease();
    QuietMemoryRelease(const QuietMemoryRelease&) = delete;
    QuietMemoryRelease& operator=(const QuietMemoryRelease&) = delete;

    // Main thread only.
    void note_call();

  private:
    static void give_back();
    static gboolean on_tick(gpointer self);

    gint64 m_quiet_us;
    gint64 m_busy_every_us;
    Release m_release;
    gint64 m_last_call_us = 0;
    gint64 m_last_release_us;
    guint m_timer = 0;
};

}  // namespace dafrel::shell
