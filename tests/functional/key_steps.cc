/*
 * Drives the X keyboard for functional tests by running xdotool as a child process on a chosen
 * display. xdotool() spawns it with the test's DISPLAY and returns its captured stdout.
 * visible_window() polls an xdotool search until some window matches. play_key_steps() waits for
 * the page's numbered step reports and replays each step's commands into the window it is given.
 * play_page_script() starts a private Xvfb screen, temporary folders and the program with its init
 * scripts, then hands all of them to play_key_steps().
 */
#include "key_steps.hh"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string_view>
#include <thread>

#include "screen_shot.hh"

// The parent's environment is read here so the child can inherit it, with only DISPLAY replaced.
extern char** environ;

namespace dafrel::testing {
namespace {

// What a pipe carries until its writer closes it; closes the reading end.
std::string read_to_end(int fd) {
    // Reads 256-byte chunks until read returns 0 at end of file or -1 on error; either one ends
    // the loop, so an error yields whatever was read before it.
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fd);
    return text;
}

}  // namespace

std::optional<std::string> xdotool(const std::string& display,
                                   const std::vector<std::string>& args) {
    std::vector<std::string> texts{"xdotool"};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // The test's display goes first and any inherited DISPLAY entry is dropped, so the child sees
    // exactly one.
    std::vector<std::string> env_texts{"DISPLAY=" + display};
    for (char** entry = environ; *entry; ++entry) {
        if (!std::string_view(*entry).starts_with("DISPLAY=")) env_texts.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& text : env_texts) envp.push_back(text.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The child closes its copy of the read end, so it holds no reader of its own output pipe.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end before reading; otherwise the pipe keeps a writer and
    // read_to_end never reaches end of file.
    close(fds[1]);
    std::string out = read_to_end(fds[0]);
    // On spawn failure the pipe has already been drained and closed, so no descriptor is left
    // open, and there is no child to wait for.
    if (spawned != 0) return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    // A nonzero exit or death by signal counts as failure, which visible_window treats as no match
    // yet.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::string visible_window(const std::string& display, const std::vector<std::string>& criteria) {
    std::vector<std::string> args{"search", "--onlyvisible"};
    args.insert(args.end(), criteria.begin(), criteria.end());
    // Up to 100 tries, 100 ms apart, so roughly ten seconds pass before it gives up and returns an
    // empty string.
    for (int tries = 0; tries < 100; ++tries) {
        // search fails while nothing matches.
        std::istringstream ids(xdotool(display, args).value_or(""));
        std::string last;
        // When several windows match, the id on the last non-empty line is the one kept.
        for (std::string line; std::getline(ids, line);) {
            if (!line.empty()) last = line;
        }
        if (!last.empty()) return last;
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

std::optional<nlohmann::json> play_key_steps(RunningProgram& program, const std::string& display,
                                             const std::string& prefix, const std::string& done,
                                             const std::function<std::string()>& window,
                                             std::string& failure) {
    // Steps are numbered from 1 with no upper bound; the loop ends only on the done report or on a
    // failure.
    for (int step = 1;; ++step) {
        const std::string name = prefix + std::to_string(step);
        std::optional<nlohmann::json> report;
        // A step waits on the page's own waits (30 s each) and a loaded machine.
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (!report && std::chrono::steady_clock::now() < deadline) {
            // The done report is checked first in each round, so a finished page ends the run even
            // while a later step is still awaited.
            if (auto finished = program.wait_for_report(done, 50ms)) return finished;
            report = program.wait_for_report(name, 50ms);
        }
        if (!report) {
            failure = "neither " + name + " nor " + done + " came";
            return std::nullopt;
        }
        const std::string target = window();
        if (target.empty()) {
            failure = "no window for " + name;
            return std::nullopt;
        }
        // One xdotool run a command: after windowfocus in the same chain it would send the keys
        // as synthetic events, which GTK ignores, and a key chained after "type" gets lost.
        std::vector<std::vector<std::string>> runs{{"windowfocus", "--sync", target}};
        for (const auto& command : (*report)["commands"]) {
            runs.push_back(command.get<std::vector<std::string>>());
        }
        runs.push_back({"key", "Pause"});
        for (const auto& run : runs) {
            if (!xdotool(display, run)) {
                failure = name + ": xdotool " + nlohmann::json(run).dump() + " failed";
                return std::nullopt;
            }
        }
    }
}

PageScriptRun play_page_script(const std::string& script, const std::string& prefix,
                               const std::string& done, const std::vector<std::string>& before) {
    PageScriptRun run;
    // A screen of the test's own: keyboard focus is the display's, and other tests' windows
    // must not take it while keys are typed.
    PrivateDisplay screen(1366, 900);
    if (screen.name().empty()) {
        run.failure = "Xvfb did not start";
        return run;
    }
    // A failing version run marks xdotool as absent rather than as a failure, so the caller can
    // tell the two cases apart.
    if (!xdotool(screen.name(), {"version"})) {
        run.no_xdotool = true;
        return run;
    }
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    env["DISPLAY"] = screen.name();

    const std::string scripts = std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
    std::vector<std::string> args;
    // The caller's scripts load before page_driver.js and the test's own script.
    for (const auto& path : before) args.push_back("--init-script=" + path);
    args.push_back("--init-script=" + scripts + "page_driver.js");
    args.push_back("--init-script=" + scripts + script);
    RunningProgram program(SHELL_PROBE_APP_EXE, args, env);
    std::string window;
    run.last = play_key_steps(
        program, screen.name(), prefix, done,
        [&] {
            // The window is looked up by the program's pid only until one is found, then reused;
            // an empty result is looked up again at the next step.
            if (window.empty())
                window = visible_window(screen.name(), {"--pid", std::to_string(program.pid())});
            return window;
        },
        run.failure);
    // The output is collected after the key steps end, whether they succeeded or failed.
    run.output = program.output();
    return run;
}

}  // namespace dafrel::testing
