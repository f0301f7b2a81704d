// The kitchen window on a computer with one monitor: the automatic opening creates nothing, a
// manual one opens 1100 x 720, and calls that arrive together still give one window. A scanner's
// burst typed into it marks nothing, while a hand press does.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "key_steps.hh"
#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

int visible_windows_titled(const std::string& display, const std::string& title) {
    std::string ids = xdotool(display, {"search", "--onlyvisible", "--name", title}).value_or("");
    return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
}

TEST(KitchenWindow, OneMonitorOpensOnlyOnRequestAndNeverTwice) {
    PrivateDisplay display(1366, 900);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DISPLAY"] = display.name();
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=open-kitchen"}, env);

    auto opened = probe.wait_for_report("open-kitchen", 60s);
    ASSERT_TRUE(opened.has_value()) << probe.output();
    EXPECT_EQ((*opened)["automatic"], (json{{"ok", true}, {"value", "no_second_screen"}}));
    // Two opens sent together reach the GTK thread in either order: one makes, the other focuses.
    std::vector<json> together = (*opened)["together"].get<std::vector<json>>();
    std::sort(together.begin(), together.end(),
              [](const json& a, const json& b) { return a.dump() < b.dump(); });
    EXPECT_EQ(together, (std::vector<json>{json{{"ok", true}, {"value", "focused"}},
                                           json{{"ok", true}, {"value", "opened"}}}));
    EXPECT_EQ((*opened)["again"], (json{{"ok", true}, {"value", "open"}}));

    auto page = probe.wait_for_report("kitchen-page", 60s);
    ASSERT_TRUE(page.has_value()) << probe.output();
    EXPECT_EQ((*page)["inner_size"], json::array({1100, 720}));
    EXPECT_EQ(visible_windows_titled(display.name(), "شاشة المطبخ"), 1);
}

TEST(KitchenWindow, AScannerBurstMarksNothingAndAHandPressMarksItsTicket) {
    PrivateDisplay display(1366, 900);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    if (!xdotool(display.name(), {"version"})) GTEST_SKIP() << "xdotool is not installed";
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DISPLAY"] = display.name();
    const std::string scripts = std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
    RunningProgram program(SHELL_PROBE_APP_EXE,
                           {"--init-script=" + scripts + "page_driver.js",
                            "--init-script=" + scripts + "kitchen_keys_main.js",
                            "--kitchen-init-script=" + scripts + "page_driver.js",
                            "--kitchen-init-script=" + scripts + "kitchen_keys.js"},
                           env);
    auto opened = program.wait_for_report("kitchen-opened", 90s);
    ASSERT_TRUE(opened.has_value()) << program.output();
    ASSERT_EQ(*opened, "opened") << program.output();

    // Every step: a mark hands the focus back to the main window.
    std::string failure;
    auto done = play_key_steps(
        program, display.name(), "kitchen-step-", "kitchen-done",
        [&] {
            return visible_window(display.name(), {"--name", "شاشة المطبخ"});
        },
        failure);
    ASSERT_TRUE(done.has_value()) << failure << "\n" << program.output();
    ASSERT_FALSE(done->contains("error")) << done->dump();
    const json& burst = (*done)["burst"];
    ASSERT_FALSE(burst.contains("error")) << done->dump();
    EXPECT_EQ((*done)["before"], json::array({"طاولة 1", "طاولة 2"})) << done->dump();
    // Ten digits and Enter arrived at most 80 ms apart: nothing marked, not even by the first "1".
    EXPECT_EQ(burst["keys"], 11) << done->dump();
    EXPECT_EQ(burst["waiting"], json::array({"طاولة 1", "طاولة 2"})) << done->dump();
    // A single "2" by hand marks the second waiting ticket.
    EXPECT_EQ((*done)["hand"]["waiting"], json::array({"طاولة 1"})) << done->dump();
    EXPECT_EQ((*done)["hand"]["ready"], 1) << done->dump();
}

}  // namespace
}  // namespace dafrel::testing
