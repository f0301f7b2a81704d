#pragma once
// Which monitor the kitchen window goes to, and when a mark in it gives the keyboard back to the
// main window. Monitors are compared by their position, as GDK reports them.
#include <optional>
#include <vector>

#include "window_placement.hh"

namespace dafrel::shell {

// The first monitor whose position differs from the main window's; with the main window's
// monitor unknown, the first monitor there is.
inline std::optional<ScreenRect> pick_second_monitor(const std::optional<ScreenRect>& main_monitor,
                                                     const std::vector<ScreenRect>& monitors) {
    for (const ScreenRect& monitor : monitors) {
        if (!main_monitor) return monitor;
        if (monitor.x != main_monitor->x || monitor.y != main_monitor->y) return monitor;
    }
    return std::nullopt;
}

// The main window takes the focus back when the two windows stand on different monitors, or
// when only one of their monitors is known; two unknowns or one shared monitor leave it alone.
inline bool should_refocus_main(const std::optional<ScreenRect>& main_monitor,
                                const std::optional<ScreenRect>& kitchen_monitor) {
    if (main_monitor && kitchen_monitor) {
        return main_monitor->x != kitchen_monitor->x || main_monitor->y != kitchen_monitor->y;
    }
    return main_monitor.has_value() != kitchen_monitor.has_value();
}

}  // namespace dafrel::shell
