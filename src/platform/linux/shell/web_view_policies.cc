/*
 * Gives each web view the settings and signal handlers that keep it on the application's own
 * pages. new_page_settings builds the settings passed in when a view is created, and
 * apply_page_policies connects the navigation, context-menu and permission handlers once the view
 * exists. The handlers keep no state of their own, and the acceleration choice is worked out once
 * per process.
 */
#include "web_view_policies.hh"

#include <iostream>

#include "acceleration_choice.hh"
#include "app_scheme.hh"
#include "gl_renderer.hh"
#include "page_downloads.hh"
#include "page_file_chooser.hh"

namespace dafrel::shell {
namespace {

// A TRUE return tells WebKit this handler has decided. FALSE, for other kinds such as responses,
// leaves the decision to WebKit's default.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // The page's own blob links are its downloads, taken by the context's handler.
            if (is_app_uri(uri) || is_app_blob_uri(uri)) {
                webkit_policy_decision_use(decision);
            } else {
                // uri can be null; it is then logged as an empty text.
                std::cerr << "[dafrel] navigation refused: " << (uri ? uri : "") << '\n';
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            std::cerr << "[dafrel] new window refused\n";
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean trim_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                           gpointer) {
    // Removing items changes the menu's own list, so the loop walks a copy of it.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* item = items; item; item = item->next) {
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        if (webkit_context_menu_item_get_stock_action(entry) == WEBKIT_CONTEXT_MENU_ACTION_RELOAD) {
            webkit_context_menu_remove(menu, entry);
        }
    }
    g_list_free(items);
    // FALSE lets WebKit go on and show the trimmed menu.
    return FALSE;
}

gboolean decide_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    // Screen capture requests are display devices and are denied, as is every other permission
    // kind.
    bool camera_or_microphone = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) &&
                                !webkit_user_media_permission_is_for_display_device(
                                    WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
    if (camera_or_microphone && is_app_uri(webkit_web_view_get_uri(view))) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

// Asked once: every window of the process runs on the same display.
Acceleration machine_acceleration() {
    // A function-local static is built once, on the first call, even when threads reach it
    // together.
    static const Acceleration choice = acceleration_for_renderer(gl_renderer_text());
    return choice;
}

}  // namespace

WebKitSettings* new_page_settings(bool mock_cameras) {
    WebKitSettings* settings = webkit_settings_new();
    // Only the never choice changes the policy; any other choice keeps WebKit's default. The
    // caller owns the returned settings.
    if (machine_acceleration() == Acceleration::never)
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_mock_capture_devices(settings, mock_cameras);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    return settings;
}

void apply_page_policies(WebKitWebView* view) {
    // The handlers keep no state, so none of them takes user data.
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(trim_context_menu), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(decide_permission), nullptr);
    use_own_file_chooser(view);
}

}  // namespace dafrel::shell
