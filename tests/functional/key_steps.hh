#pragma once
// Real key presses into a program's window with xdotool, step by step as the page names them.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "program_run.hh"

namespace dafrel::testing {

// Runs xdotool with the arguments on that display, without a shell; answers what it printed, or
// nullopt when it could not run or failed.
std::optional<std::string> xdotool(const std::string& display,
                                   const std::vector<std::string>& args);

// The last visible window `xdotool search --onlyvisible <criteria>` finds, once there is one
// (up to 10 s); empty when none came.
std::string visible_window(const std::string& display, const std::vector<std::string>& criteria);

// The page names each step's xdotool commands ("[probe] <prefix><n> {commands}"); each runs
// into the focused window `window` names, followed by Pause, until the page says `done`.
// Answers that report, or nullopt with `failure` saying what did not come or did not run.
std::optional<nlohmann::json> play_key_steps(RunningProgram& program, const std::string& display,
                                             const std::string& prefix, const std::string& done,
                                             const std::function<std::string()>& window,
                                             std::string& failure);

// What a page script driven by key steps came to.
struct PageScriptRun {
    // The `done` report; nullopt when it did not come (`failure` says why).
    std::optional<nlohmann::json> last;
    std::string failure;
    // The program's output, for a failure's message.
    std::string output;
    // xdotool is not installed: the test cannot press keys.
    bool no_xdotool = false;
};

// The real program (the probe with the real pages) on an X screen of its own, with page_driver.js
// and `script` (a file in init_scripts) run in its main window, its key steps played until `done`.
// `before` names scripts (paths) that run ahead of those two, such as a checking library.
PageScriptRun play_page_script(const std::string& script, const std::string& prefix,
                               const std::string& done,
                               const std::vector<std::string>& before = {});

}  // namespace dafrel::testing
