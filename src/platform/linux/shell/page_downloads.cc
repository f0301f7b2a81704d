/*
 * Watches the web context's download-started signal. A download is kept only when it fetches a
 * blob the application's own page made. Its destination then comes from DAFREL_SAVE_DIR or from a
 * save dialog over the page's top-level window. The failure handler passed in is boxed on the heap
 * and shared by every kept download's failed signal.
 */
#include "page_downloads.hh"

#include <filesystem>
#include <iostream>
#include <optional>

#include "app_scheme.hh"
#include "file_dialogs.hh"

namespace dafrel::shell {
namespace {

using FailureHandler = std::function<void(const std::string& text)>;

// The folder files go to without asking; tests and unattended runs set it.
std::optional<std::filesystem::path> fixed_save_folder() {
    const char* folder = g_getenv("DAFREL_SAVE_DIR");
    // An unset or empty variable means the user is asked. A relative value is resolved against the
    // current working directory.
    if (!folder || !*folder) return std::nullopt;
    std::error_code ignored;
    return std::filesystem::absolute(folder, ignored);
}

// Only the last part of the suggested name counts: the page must not pick the folder.
std::string plain_name(const char* suggested) {
    std::string name = std::filesystem::path(suggested ? suggested : "").filename().string();
    // For example, "../../x.csv" keeps only "x.csv". A name ending in a separator, or one that is
    // "." or "..", falls back to dafrel-file.
    return name.empty() || name == "." || name == ".." ? "dafrel-file" : name;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
    // A cancelled download, such as a refused one or one whose dialog was dismissed, is not
    // reported to the page.
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        return;
    }
    std::cerr << "[dafrel] download failed: " << error->message << '\n';
    (*static_cast<FailureHandler*>(data))(std::string("تعذّر حفظ الملف: ") + error->message);
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
    std::string name = plain_name(suggested);
    if (auto folder = fixed_save_folder()) {
        // Overwriting without asking lets repeated unattended exports under one name succeed.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, (*folder / name).c_str());
        return TRUE;
    }
    WebKitWebView* view = webkit_download_get_web_view(download);
    GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    // With no window to put the dialog over, the download is cancelled rather than saved somewhere
    // unasked.
    if (!top || !GTK_IS_WINDOW(top)) {
        webkit_download_cancel(download);
        return TRUE;
    }
    DialogOptions options;
    options.default_path = name;
    // Keeps the download alive while the dialog is open; the callback drops this reference on both
    // of its paths.
    g_object_ref(download);
    // The dialog already asked before replacing a file.
    show_file_dialog(
        GTK_WINDOW(top), FileDialogKind::save, options, [download](CommandOutcome outcome) {
            if (outcome.ok && outcome.value.is_string()) {
                webkit_download_set_allow_overwrite(download, TRUE);
                webkit_download_set_destination(download, outcome.value.get<std::string>().c_str());
            } else {
                webkit_download_cancel(download);
            }
            g_object_unref(download);
        });
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    // Only the page's own blob URLs pass; an ordinary web link, for example, is logged and
    // cancelled.
    if (!is_app_blob_uri(uri)) {
        std::cerr << "[dafrel] download refused: " << (uri ? uri : "") << '\n';
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), data);
}

}  // namespace

bool is_app_blob_uri(const char* uri) {
    constexpr std::string_view blob = "blob:";
    if (!uri || std::string_view(uri).substr(0, blob.size()) != blob) return false;
    return is_app_uri(uri + blob.size());
}

void accept_page_downloads(WebKitWebContext* context, FailureHandler on_failed) {
    // Lives as long as the context, which lives until the process ends.
    auto* handler = new FailureHandler(std::move(on_failed));
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), handler);
}

}  // namespace dafrel::shell
