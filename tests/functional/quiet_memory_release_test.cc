// Freed memory goes back once the calls pause, and also during a rush that never pauses.
#include "platform/linux/shell/quiet_memory_release.hh"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace dafrel::shell {
namespace {

using std::chrono::milliseconds;

struct Case {
    const char* name;
    int calls;  // sent 10 ms apart; a rush goes on until the release comes
    bool released_during_calls;
};

struct Calls {
    QuietMemoryRelease* release = nullptr;
    GMainLoop* loop = nullptr;
    int calls_left = 0;
    bool calling = true;
    bool released = false;
    bool released_during_calls = false;
};

gboolean send_call(gpointer data) {
    auto* run = static_cast<Calls*>(data);
    if (run->released || run->calls_left == 0) {
        run->calling = false;
        return G_SOURCE_REMOVE;
    }
    --run->calls_left;
    run->release->note_call();
    return G_SOURCE_CONTINUE;
}

class QuietRelease : public ::testing::TestWithParam<Case> {};

TEST_P(QuietRelease, GivesBackAtTheRightMoment) {
    const Case& c = GetParam();
    Calls run;
    run.loop = g_main_loop_new(nullptr, FALSE);
    run.calls_left = c.calls;
    QuietMemoryRelease release(milliseconds(100), milliseconds(300), [&run] {
        if (run.released) return;
        run.released = true;
        run.released_during_calls = run.calling;
        g_main_loop_quit(run.loop);
    });
    run.release = &release;
    g_timeout_add(10, send_call, &run);
    g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);

    EXPECT_TRUE(run.released);
    EXPECT_EQ(run.released_during_calls, c.released_during_calls);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, QuietRelease,
    ::testing::Values(Case{"a_few_calls_then_quiet", 5, false},
                      // Thirty seconds of calls with no pause: released long before their end.
                      Case{"a_rush_without_pause", 3000, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dafrel::shell
