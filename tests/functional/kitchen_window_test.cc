// The kitchen window on a computer with one monitor: the automatic opening creates nothing, a
// manual one opens 1100 x 720, and calls that arrive together still give one window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

// Runs xdotool on that display; answers what it printed.
std::string xdotool(const std::string& display, const std::string& args) {
    std::string command = "DISPLAY=" + display + " xdotool " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    for (int c; (c = fgetc(pipe.get())) != EOF;) out += static_cast<char>(c);
    return out;
}

int visible_windows_titled(const std::string& display, const std::string& title) {
    std::string ids = xdotool(display, "search --onlyvisible --name '" + title + "'");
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

}  // namespace
}  // namespace dafrel::testing
