#pragma once
#include <glib.h>

#include <chrono>

namespace dafrel::shell {

// Once the pages have sent no call for `quiet`, what the host keeps free after their answers
// goes back to the system (large answers are kept for reuse while calls keep coming).
class QuietMemoryRelease {
  public:
    explicit QuietMemoryRelease(std::chrono::milliseconds quiet);
    ~QuietMemoryRelease();
    QuietMemoryRelease(const QuietMemoryRelease&) = delete;
    QuietMemoryRelease& operator=(const QuietMemoryRelease&) = delete;

    // Main thread only.
    void note_call();

  private:
    static gboolean on_tick(gpointer self);

    gint64 m_quiet_us;
    gint64 m_last_call_us = 0;
    guint m_timer = 0;
};

}  // namespace dafrel::shell
