#pragma once
#include <functional>
#include <string>
#include <vector>

#include "lib/window_host.hh"

namespace dafrel {

// What the shell's test probe changes; the program itself runs with the defaults.
struct AppOptions {
    std::string main_page = "index.html";
    std::vector<std::string> main_init_scripts;
    bool with_kitchen_window = false;
    // Run in the kitchen window, however it is opened, before the page's own scripts.
    std::vector<std::string> kitchen_init_scripts;
    bool mock_cameras = false;
    // Called on the main thread once the windows exist.
    std::function<void(WindowHost&)> on_windows_ready;
};

// The program's entry: single-instance guard, configuration check, windows, event loop.
// Returns only when the program cannot start (0 for a second copy, 101 for a broken build);
// otherwise the process ends with 0 once the main window is destroyed.
int run_app(const AppOptions& options = {});

}  // namespace dafrel
