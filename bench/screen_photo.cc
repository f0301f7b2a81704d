// Photographs the X screen named by DISPLAY into the PNG file given (scanner.mjs uses it for the
// sales screen's category row); says why when it cannot.
#include <gdk/gdk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screen_photo <picture.png>\n");
        return 2;
    }
    const char* name = std::getenv("DISPLAY");
    std::unique_ptr<GdkDisplay, void (*)(GdkDisplay*)> display(
        name && *name ? gdk_display_open(name) : nullptr, gdk_display_close);
    if (!display) {
        std::fprintf(stderr, "no X display to photograph\n");
        return 1;
    }
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display.get()));
    std::unique_ptr<GdkPixbuf, void (*)(gpointer)> picture(
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                   gdk_window_get_height(root)),
        g_object_unref);
    if (!picture) {
        std::fprintf(stderr, "the screen could not be read\n");
        return 1;
    }
    GError* error = nullptr;
    if (!gdk_pixbuf_save(picture.get(), argv[1], "png", &error, nullptr)) {
        std::fprintf(stderr, "%s\n", error ? error->message : "the picture could not be written");
        if (error) g_error_free(error);
        return 1;
    }
    return 0;
}
