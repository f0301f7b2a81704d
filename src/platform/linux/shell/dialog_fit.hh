#pragma once
// Every dialog the program opens fits the work area of the monitor under its parent: GTK's file
// chooser picks its own size (1096×822 on a 768-pixel screen) and would put its buttons below the
// edge.
#include <algorithm>

#include "window_placement.hh"

typedef struct _GtkWindow GtkWindow;

namespace dafrel::shell {

struct DialogSize {
    int width = 0;
    int height = 0;
    bool operator==(const DialogSize&) const = default;
};

// The wanted size, shrunk to the work area less a margin so the window manager's frame fits too.
inline DialogSize fitted_dialog_size(const ScreenRect& work_area, DialogSize wanted) {
    constexpr int frame_margin = 48;
    const int width = std::max(1, work_area.width - frame_margin);
    const int height = std::max(1, work_area.height - frame_margin);
    return {std::min(wanted.width, width), std::min(wanted.height, height)};
}

// Sets the dialog's default and largest size from the work area of the parent's monitor (the
// primary one when the parent is not on screen yet), before it is shown.
void fit_dialog_to_work_area(GtkWindow* dialog, GtkWindow* parent, DialogSize wanted);

}  // namespace dafrel::shell
