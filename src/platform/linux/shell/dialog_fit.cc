/*
 * Fits a GTK dialog to the work area of the monitor under its parent. parent_work_area picks the
 * monitor in this order: the parent's window, then the primary, then the first.
 * fit_dialog_to_work_area then sets the fitted default size and a max-size hint from the whole
 * work area. A realize handler puts the fitted size back when GTK's chooser sets its own.
 */
#include "dialog_fit.hh"

#include <gtk/gtk.h>

#include <optional>

namespace dafrel::shell {
namespace {

std::optional<ScreenRect> parent_work_area(GtkWindow* parent) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    // A parent not yet realized has no GdkWindow, so the primary monitor is used.
    GdkWindow* shown = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
    GdkMonitor* monitor = shown ? gdk_display_get_monitor_at_window(display, shown) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    return ScreenRect{area.x, area.y, area.width, area.height};
}

// One per dialog, freed by the closure's destroy callback when the handler goes away.
struct Limit {
    DialogSize fitted;
};

// GTK's file chooser sets its remembered or computed size again when it is realized.
void keep_within(GtkWidget* dialog, gpointer data) {
    const DialogSize fitted = static_cast<Limit*>(data)->fitted;
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(GTK_WINDOW(dialog), &width, &height);
    // A default of -1 (unset) or anything over the fitted size is replaced; a smaller size the
    // chooser picked is kept.
    if (width > fitted.width || height > fitted.height || width <= 0 || height <= 0)
        gtk_window_set_default_size(GTK_WINDOW(dialog), fitted.width, fitted.height);
}

}  // namespace

void fit_dialog_to_work_area(GtkWindow* dialog, GtkWindow* parent, DialogSize wanted) {
    const auto area = parent_work_area(parent);
    // With no display or monitor the dialog keeps GTK's own sizing.
    if (!area) return;
    const DialogSize fitted = fitted_dialog_size(*area, wanted);
    // For a 1366×768 work area and 900×600 wanted: fitted 900×600, largest 1318×720; for 1024×600,
    // fitted becomes 900×552.
    const DialogSize largest = fitted_dialog_size(*area, {area->width, area->height});
    gtk_window_set_default_size(dialog, fitted.width, fitted.height);
    // Every later resize (the chooser's own included) is held to the work area.
    GdkGeometry limits{};
    limits.max_width = largest.width;
    limits.max_height = largest.height;
    gtk_window_set_geometry_hints(dialog, nullptr, &limits, GDK_HINT_MAX_SIZE);
    g_signal_connect_data(
        dialog, "realize", G_CALLBACK(keep_within), new Limit{fitted},
        [](gpointer data, GClosure*) { delete static_cast<Limit*>(data); }, G_CONNECT_AFTER);
    gtk_window_set_position(dialog, GTK_WIN_POS_CENTER_ON_PARENT);
}

}  // namespace dafrel::shell
