// The sales screen in the real program, on a screen of its own, with keys pressed by xdotool into
// the window: scanner bursts, function keys, Ctrl shortcuts and a receipt scanned on another page.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "program_run.hh"

extern char** environ;

namespace dafrel::testing {
namespace {

using nlohmann::json;

// The full path of a program found on PATH, or empty.
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Runs xdotool on that display with the arguments; answers its exit code.
int xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> texts{"xdotool"};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_texts{"DISPLAY=" + display};
    for (char** entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).starts_with("DISPLAY=")) continue;
        env_texts.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& text : env_texts) envp.push_back(text.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A virtual screen of the test's own: keyboard focus is the display's, and other tests' windows
// must not take it while keys are typed.
struct OwnScreen {
    std::unique_ptr<RunningProgram> server;
    std::string display;
};

std::optional<OwnScreen> start_own_screen(const EnvChanges& env) {
    std::string xvfb = on_path("Xvfb");
    if (xvfb.empty()) return std::nullopt;
    OwnScreen screen;
    screen.server = std::make_unique<RunningProgram>(
        xvfb,
        std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1366x900x24", "-nolisten",
                                 "tcp"},
        env);
    for (int tries = 0; tries < 100 && screen.display.empty(); ++tries) {
        std::istringstream lines(screen.server->output());
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                screen.display = ":" + line;
            }
        }
        if (screen.display.empty()) std::this_thread::sleep_for(100ms);
    }
    if (screen.display.empty()) return std::nullopt;
    return screen;
}

// The program's visible top-level window, once it is mapped.
std::string program_window(const std::string& display, pid_t pid) {
    for (int tries = 0; tries < 100; ++tries) {
        // xdotool prints the ids; they come back through a pipe.
        int fds[2];
        if (pipe(fds) != 0) return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string display_env = "DISPLAY=" + display;
        std::vector<std::string> texts{"xdotool", "search", "--onlyvisible", "--pid",
                                       std::to_string(pid)};
        std::vector<char*> argv;
        for (auto& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        char* envp[] = {display_env.data(), nullptr};
        pid_t child = 0;
        int spawned = posix_spawnp(&child, "xdotool", &actions, nullptr, argv.data(), envp);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string ids;
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) ids.append(buffer, n);
        close(fds[0]);
        if (spawned == 0) waitpid(child, nullptr, 0);
        std::istringstream lines(ids);
        std::string last;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) last = line;
        }
        if (!last.empty()) return last;
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

TEST(SalesKeys, ScannerBurstsFunctionKeysAndShortcutsReachTheSalesScreenInTheRealWindow) {
    if (on_path("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    auto screen = start_own_screen(env);
    ASSERT_TRUE(screen.has_value()) << "no screen of its own";
    env["DISPLAY"] = screen->display;

    const std::string page_driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                                    "/tests/functional/init_scripts/page_driver.js";
    const std::string driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                               "/tests/functional/init_scripts/sales_keys.js";
    RunningProgram program(SHELL_PROBE_APP_EXE, {page_driver, driver}, env);

    json last;
    std::string window;
    for (int step = 1; step < 60; ++step) {
        auto report = program.wait_for_report("step-" + std::to_string(step), 90s);
        ASSERT_TRUE(report.has_value()) << "step " << step << "\n" << program.output();
        if (report->value("done", false)) {
            last = *report;
            break;
        }
        if (window.empty()) window = program_window(screen->display, program.pid());
        ASSERT_FALSE(window.empty()) << program.output();
        // One xdotool run a command: after windowfocus in the same chain it would send the keys
        // as synthetic events, which GTK ignores, and a key chained after "type" gets lost.
        ASSERT_EQ(xdotool(screen->display, {"windowfocus", "--sync", window}), 0);
        for (const auto& command : (*report)["commands"]) {
            ASSERT_EQ(xdotool(screen->display, command.get<std::vector<std::string>>()), 0)
                << (*report).dump();
        }
        ASSERT_EQ(xdotool(screen->display, {"key", "Pause"}), 0);
    }
    ASSERT_TRUE(last.value("done", false)) << program.output();
    EXPECT_EQ(last["error"], nullptr) << last.dump();
    const json& seen = last["seen"];

    // A scan adds the product and takes its Enter; typing by hand forms no scan and its Enter
    // goes on to the focused button.
    for (const char* step : {"scan_30ms", "typed_120ms", "arabic_digits"}) {
        EXPECT_FALSE(seen[step].contains("error")) << step << " " << seen.dump();
    }
    EXPECT_EQ(seen["scan_30ms"]["added"], 1) << seen.dump();
    EXPECT_EQ(seen["scan_30ms"]["enter_reached_button"], false) << seen.dump();
    EXPECT_EQ(seen["typed_120ms"]["added"], 0) << seen.dump();
    EXPECT_EQ(seen["typed_120ms"]["enter_reached_button"], true) << seen.dump();
    EXPECT_EQ(seen["arabic_digits"]["added"], 1) << seen.dump();
    EXPECT_EQ(seen["arabic_digits"]["enter_reached_button"], false) << seen.dump();
    EXPECT_EQ(seen["f9"]["lines"], 0) << seen.dump();
    EXPECT_EQ(seen["f6"], true) << seen.dump();
    EXPECT_EQ(seen["page_up"], true) << seen.dump();
    EXPECT_EQ(seen["page_down"], true) << seen.dump();
    EXPECT_EQ(seen["escape_closes"], true) << seen.dump();
    EXPECT_EQ(seen["f1"], "اختصارات لوحة المفاتيح") << seen.dump();
    EXPECT_EQ(seen["ctrl_f"], true) << seen.dump();
    EXPECT_EQ(seen["f10"], "اكتب اسم الزبون وهاتفه للبيع الآجل") << seen.dump();
    EXPECT_EQ(seen["f11"], "طلب زبون 1 محفوظ بالانتظار") << seen.dump();
    EXPECT_EQ(seen["f8"], "عدت إلى طلب زبون 1") << seen.dump();
    EXPECT_EQ(seen["ctrl_n"], "طلب زبون 1 محفوظ بالانتظار") << seen.dump();
    EXPECT_TRUE(seen["f7"].get<std::string>().starts_with("تم حفظ الفاتورة")) << seen.dump();
    // The print request ran; a fresh data folder has no printer chosen.
    EXPECT_EQ(seen["ctrl_p"], "لم تُحدَّد طابعة بعد. اخترها من الإعدادات ← هذا الجهاز") << seen.dump();
    // The receipt of the amended first sale opens its latest revision, with the notice.
    const std::string title = seen["receipt"]["title"].get<std::string>();
    ASSERT_TRUE(title.starts_with("تعديل INV-1001-") && title.ends_with("-2")) << seen.dump();
    EXPECT_EQ(seen["receipt"]["toast"],
              "عُدّلت هذه الفاتورة من قبل. هذه نسختها الأخيرة: " + title.substr(title.find(' ') + 1))
        << seen.dump();
}

}  // namespace
}  // namespace dafrel::testing
