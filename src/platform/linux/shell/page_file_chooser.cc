/*
 * Answers a page's run-file-chooser signal with a GTK open dialog that does not block. The request
 * is referenced for as long as the response handler stays connected. on_response either hands the
 * chosen file names to WebKit or cancels the request, and then destroys the dialog.
 */
#include "page_file_chooser.hh"

#include <vector>

#include "file_chooser_dialog.hh"

namespace dafrel::shell {
namespace {

void release_request(gpointer request, GClosure*) { g_object_unref(request); }

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* request = WEBKIT_FILE_CHOOSER_REQUEST(data);
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        std::vector<const char*> files;
        for (GSList* name = names; name; name = name->next)
            files.push_back(static_cast<const char*>(name->data));
        // WebKit takes a null-terminated array, so the list ends with nullptr. The strings stay
        // owned by names until they are freed after the call.
        files.push_back(nullptr);
        webkit_file_chooser_request_select_files(request, files.data());
        g_slist_free_full(names, g_free);
    } else {
        webkit_file_chooser_request_cancel(request);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // A view that is not yet in a window gets a dialog with no parent.
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    GtkWidget* dialog =
        new_file_chooser_dialog(parent, GTK_FILE_CHOOSER_ACTION_OPEN,
                                webkit_file_chooser_request_get_select_multiple(request), nullptr);
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
        // The filter belongs to the request; the chooser takes its own reference.
        gtk_file_filter_set_name(filter, "الملفات المقبولة");
        gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), filter);
    }
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    // A dialog closed with its window, unanswered, lets the request go: the engine cancels it.
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), g_object_ref(request),
                          release_request, GConnectFlags(0));
    gtk_widget_show(dialog);
    // TRUE keeps WebKit from opening its own chooser.
    return TRUE;
}

}  // namespace

void use_own_file_chooser(WebKitWebView* view) {
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(run_file_chooser), nullptr);
}

}  // namespace dafrel::shell
