#pragma once
#include <string>
#include <vector>

#include "lib/app_config.hh"

namespace dafrel::shell {

// How one window of the program is built.
struct WindowOptions {
    std::string label;
    std::string title;
    config::WindowGeometry geometry;
    std::string page;                         // path of the page inside the application origin
    std::vector<std::string> init_scripts;    // run before the page's own scripts
    bool mock_cameras = false;                // the test probe's stand-in cameras
    bool centred_on_pointer_monitor = false;  // else where the window manager puts it
    // A window placed by its opener is built hidden and shown once it stands where it belongs.
    bool shown_when_built = true;
    bool takes_focus_on_map = true;
    // An unattended window that must sound without anyone touching it first.
    bool autoplay = false;
};

WindowOptions main_window_options();

// The kitchen display: the same page with the kitchen screen chosen before it starts.
WindowOptions kitchen_window_options();

}  // namespace dafrel::shell
