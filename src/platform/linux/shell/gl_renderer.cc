/*
 * Reads the GL_RENDERER string. It realizes a hidden popup window, creates a GDK GL context on it,
 * and makes the context current only for the query. Any failure leaves the string empty. The
 * context is released before the window is destroyed.
 */
#include "gl_renderer.hh"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include "glib_handles.hh"

namespace dafrel::shell {

std::string gl_renderer_text() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_realize(window);
    std::string renderer;
    GError* raw_error = nullptr;
    GObjectPtr<GdkGLContext> context(
        gdk_window_create_gl_context(gtk_widget_get_window(window), &raw_error));
    if (context && gdk_gl_context_realize(context.get(), &raw_error)) {
        gdk_gl_context_make_current(context.get());
        if (auto text = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer = text;
        gdk_gl_context_clear_current();
    }
    // Set when creating or realizing the context fails; taken here only so it is freed.
    GErrorPtr error(raw_error);
    context.reset();
    gtk_widget_destroy(window);
    return renderer;
}

}  // namespace dafrel::shell
