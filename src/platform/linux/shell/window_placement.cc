/*
 * Sizes and places a window on the monitor under the pointer, using centred_in on that monitor's
 * work area.
 */
#include "window_placement.hh"

#include <gtk/gtk.h>

namespace dafrel::shell {

void place_on_pointer_monitor(GtkWindow* window, const config::WindowGeometry& geometry) {
    // The size is set first, so each early return below still leaves the configured size.
    gtk_window_set_default_size(window, geometry.width, geometry.height);
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    if (!monitor) return;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    // Example: a work area of 1366 by 768 at 0,0 and a geometry of 1280 by 800 give 1280 by 768 at
    // x 43, y 0.
    const ScreenRect placed = centred_in({area.x, area.y, area.width, area.height}, geometry);
    gtk_window_set_default_size(window, placed.width, placed.height);
    gtk_window_move(window, placed.x, placed.y);
}

}  // namespace dafrel::shell
