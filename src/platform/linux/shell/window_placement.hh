#pragma once
// Where the main window opens: centred on the monitor that holds the pointer, at its configured
// size or the monitor's work area when that is smaller, so no part of the page (the footer with
// the backup status) starts off-screen.
#include <algorithm>

#include "lib/app_config.hh"

typedef struct _GtkWindow GtkWindow;

namespace dafrel::shell {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

inline ScreenRect centred_in(const ScreenRect& work_area, const config::WindowGeometry& geometry) {
    const int width = std::min(geometry.width, work_area.width);
    const int height = std::min(geometry.height, work_area.height);
    return {work_area.x + std::max(0, (work_area.width - width) / 2),
            work_area.y + std::max(0, (work_area.height - height) / 2), width, height};
}

// Sizes and moves a window before it is shown; without a pointer or monitor it keeps the
// configured size and the window manager's placement.
void place_on_pointer_monitor(GtkWindow* window, const config::WindowGeometry& geometry);

}  // namespace dafrel::shell
