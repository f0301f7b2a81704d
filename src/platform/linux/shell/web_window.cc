/*
 * Builds and runs one program window: a GTK top-level holding a web view whose content manager
 * carries the init scripts and the page bridge. Page messages, close requests and destruction go
 * to the Owner, which decides what happens next. The set of listened events belongs to the current
 * document and is emptied on each commit or when the web process stops. The destructor disconnects
 * its handlers before destroying the widget, so teardown never calls back into the owner.
 */
#include "web_window.hh"

#include <iostream>

#include "app_scheme.hh"
#include "glib_handles.hh"
#include "web_view_policies.hh"
#include "window_placement.hh"

namespace dafrel::shell {
namespace {

// Pages post to this name. The detail of the message signal connected in the constructor must name
// it too.
constexpr const char* bridge_name = "dafrelHost";

void add_init_script(WebKitUserContentManager* content, const std::string& source) {
    // The script is injected in the top frame only, at document start, so it runs before any of
    // the page's own scripts. This function's reference is dropped once the script is added.
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void report_script_result(GObject* view, GAsyncResult* result, gpointer) {
    GError* raw_error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw_error);
    // The GError is owned and freed here; a returned value is not used and is only released.
    GErrorPtr error(raw_error);
    if (value) g_object_unref(value);
    if (error) std::cerr << "[dafrel] host event not delivered: " << error->message << '\n';
}

}  // namespace

WebWindow::WebWindow(Owner& owner, WebKitWebContext* context, const WindowOptions& options)
    : m_owner(owner), m_label(options.label) {
    m_content = webkit_user_content_manager_new();
    for (const auto& source : options.init_scripts) add_init_script(m_content, source);
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, bridge_name,
                                                                           nullptr);
    g_signal_connect(m_content, "script-message-with-reply-received::dafrelHost",
                     G_CALLBACK(on_page_message), this);

    GObjectPtr<WebKitSettings> settings(new_page_settings(options.mock_cameras));
    // Other windows keep WebKit's own autoplay rule.
    GObjectPtr<WebKitWebsitePolicies> policies(
        options.autoplay
            ? webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr)
            : webkit_website_policies_new());
    // With autoplay, the gesture rule in the settings is lifted too, so sound can play before
    // anyone touches the window.
    if (options.autoplay)
        webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
    // The view's floating reference is sunk, so this object holds the view past its removal from
    // the container; it is released in the destructor.
    m_view = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", m_content, "settings",
        settings.get(), "website-policies", policies.get(), nullptr)));
    apply_page_policies(m_view);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    // The extra reference keeps the widget object valid after GTK destroys the window, until the
    // destructor releases it.
    m_window = GTK_WIDGET(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    gtk_window_set_title(GTK_WINDOW(m_window), options.title.c_str());
    if (options.centred_on_pointer_monitor) {
        place_on_pointer_monitor(GTK_WINDOW(m_window), options.geometry);
    } else {
        gtk_window_set_default_size(GTK_WINDOW(m_window), options.geometry.width,
                                    options.geometry.height);
    }
    // The minimum applies to the page area, not to the frame around it.
    gtk_widget_set_size_request(GTK_WIDGET(m_view), options.geometry.min_width,
                                options.geometry.min_height);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);

    gtk_window_set_focus_on_map(GTK_WINDOW(m_window), options.takes_focus_on_map);
    // Shown before the page loads: the web process takes a moment to start.
    if (options.shown_when_built) {
        gtk_widget_show_all(m_window);
    } else {
        // Only the view is shown here, so a later show() on the window, which does not show
        // children, makes everything visible at once.
        gtk_widget_show(GTK_WIDGET(m_view));
    }
    // The page is loaded last, once every handler is connected, so the first load-changed reaches
    // on_load_changed.
    webkit_web_view_load_uri(m_view, app_page_uri(options.page).c_str());
}

WebWindow::~WebWindow() {
    // Handlers are disconnected first: destroying the widget below would otherwise fire on_destroy
    // and call window_destroyed on a window that is being deleted.
    g_signal_handlers_disconnect_by_data(m_content, this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    if (!m_destroyed) gtk_widget_destroy(m_window);
    g_object_unref(m_window);
    g_object_unref(m_view);
    g_object_unref(m_content);
}

bool WebWindow::is_fullscreen() const {
    GdkWindow* surface = gtk_widget_get_window(m_window);
    return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

void WebWindow::set_fullscreen(bool fullscreen) {
    if (fullscreen) {
        gtk_window_fullscreen(GTK_WINDOW(m_window));
    } else {
        gtk_window_unfullscreen(GTK_WINDOW(m_window));
    }
}

void WebWindow::set_title(const std::string& title) {
    gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
}

void WebWindow::show() { gtk_widget_show(m_window); }

void WebWindow::present() {
    // The order is deiconify, then show, then present, so a minimised or hidden window comes back
    // before it is raised and focused.
    gtk_window_deiconify(GTK_WINDOW(m_window));
    gtk_widget_show(m_window);
    gtk_window_present(GTK_WINDOW(m_window));
}

void WebWindow::move_to(int x, int y) { gtk_window_move(GTK_WINDOW(m_window), x, y); }

std::optional<ScreenRect> WebWindow::monitor() const {
    GdkWindow* surface = gtk_widget_get_window(m_window);
    if (!surface) return std::nullopt;
    GdkMonitor* found = gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface);
    if (!found) return std::nullopt;
    GdkRectangle area{};
    gdk_monitor_get_geometry(found, &area);
    return ScreenRect{area.x, area.y, area.width, area.height};
}

void WebWindow::run_script(const std::string& script) {
    // The call is asynchronous. report_script_result gets the outcome later with no user data, so
    // it never touches this window.
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, report_script_result, nullptr);
}

void WebWindow::destroy() {
    // Once GTK has destroyed the widget, the call does nothing. Otherwise on_destroy runs, and the
    // owner may delete this window during it.
    if (!m_destroyed) gtk_widget_destroy(m_window);
}

gboolean WebWindow::on_page_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    window->m_owner.page_message(*window, message, reply);
    // TRUE tells WebKit the message was taken, leaving the reply to the owner.
    return TRUE;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    window->m_owner.close_requested(*window);
    return TRUE;  // the owner destroys the window itself when the page does not intercept
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // The flag is set before the owner call, which may delete the window, so the destructor then
    // skips gtk_widget_destroy.
    window->m_destroyed = true;
    window->m_owner.window_destroyed(*window);  // may delete the window: nothing after this
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // A new document starts with no listeners of its own.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebWindow*>(self)->m_listened.clear();
}

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    std::cerr << "[dafrel] the page of window " << window->m_label << " stopped (reason "
              << static_cast<int>(reason) << ")\n";
    // The stopped page's listeners are gone with it; a reloaded page must register them again.
    window->m_listened.clear();
}

}  // namespace dafrel::shell
