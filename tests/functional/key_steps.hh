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

}  // namespace dafrel::testing
