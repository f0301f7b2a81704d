/*
 * Shows a file chooser without blocking and answers later through a Responder. show_file_dialog
 * picks the action from the kind and options, then sets filters, a default save path or a start
 * folder. It keeps a heap PendingDialog holding its own references to the dialog and the parent.
 * The dialog's response and the parent's destroy both end in finish, which disconnects the
 * handlers, destroys the dialog, drops both references and deletes the record. Only the response
 * path calls the responder, with the chosen path or paths or null.
 */
#include "file_dialogs.hh"

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "file_chooser_dialog.hh"
#include "folder_start.hh"
#include "glib_handles.hh"

namespace dafrel::shell {
namespace {

// "xlsx" → "*.[xX][lL][sS][xX]": file names on the shop's disks come in either case.
std::string any_case_pattern(const std::string& extension) {
    // Glob metacharacters are bracketed so they match literally: "x?z" gives "*.[xX][?][zZ]".
    // Other bytes are copied unchanged, and an empty extension gives "*.".
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

// Each FileFilter becomes one named GTK filter with one pattern per extension, in the given order.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& filter : filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtk_filter, any_case_pattern(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating filter
    }
}

// "/home/u/out.xlsx" opens in /home/u when that folder exists and fills in "out.xlsx". "out.xlsx"
// alone sets only the name. A path ending in "/" has no file name, so it sets only the folder.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path) {
    if (default_path.empty()) return;
    std::filesystem::path path(default_path);
    std::error_code ignored;
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), ignored)) {
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    if (path.has_filename()) {
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    }
}

// One open dialog: lives from show to the answer, or until its parent window goes.
struct PendingDialog {
    GtkWidget* dialog;
    GtkWidget* parent;
    // Kept so finish can disconnect the parent's destroy handler.
    gulong parent_gone_handler;
    // Decides whether the answer is one path or an array.
    bool multiple;
    Responder answer;
};

void finish(PendingDialog* pending) {
    // Both disconnects come first, so neither handler can run finish again on a deleted record
    // while the dialog is destroyed.
    g_signal_handler_disconnect(pending->parent, pending->parent_gone_handler);
    g_signal_handlers_disconnect_by_data(pending->dialog, pending);
    gtk_widget_destroy(pending->dialog);
    // Drops the reference taken by g_object_ref_sink in show_file_dialog; the parent's reference
    // goes next, and the record last.
    g_object_unref(pending->dialog);
    g_object_unref(pending->parent);
    delete pending;
}

// Single choice: the path, or null when GTK gives none. Multiple choice: an array, which may be
// empty.
Json chosen_paths(GtkFileChooser* chooser, bool multiple) {
    if (!multiple) {
        GCharPtr path(gtk_file_chooser_get_filename(chooser));
        return path ? Json(path.get()) : Json(nullptr);
    }
    Json paths = Json::array();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* name = names; name; name = name->next) {
        paths.push_back(static_cast<const char*>(name->data));
    }
    g_slist_free_full(names, g_free);
    return paths;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    Json answer = response == GTK_RESPONSE_ACCEPT
                      ? chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple)
                      : Json(nullptr);
    // The responder is moved out before finish deletes the record, and called after the dialog is
    // gone; any response other than accept answers null.
    Responder respond = std::move(pending->answer);
    finish(pending);
    respond(CommandOutcome::success(std::move(answer)));
}

// The parent's page is gone, so the dialog is torn down without calling the responder.
void on_parent_gone(GtkWidget*, gpointer data) { finish(static_cast<PendingDialog*>(data)); }

}  // namespace

void show_file_dialog(GtkWindow* parent, FileDialogKind kind, const DialogOptions& read,
                      Responder answer) {
    // Save wins over directory; a directory choice uses SELECT_FOLDER, and anything else opens
    // files.
    GtkFileChooserAction action = kind == FileDialogKind::save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : read.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                   : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = new_file_chooser_dialog(
        parent, action, kind == FileDialogKind::open && read.multiple, read.title.c_str());
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (kind == FileDialogKind::save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        apply_default_path(chooser, read.default_path);
    }
    // Folder choices get no filters, since filters would only hide files there.
    if (!read.directory) add_filters(chooser, read.filters);
    // A folder is chosen for the backup stick: open where sticks are, so "اختيار" works at once.
    if (read.directory) {
        const std::filesystem::path start =
            removable_media_folder("/", g_get_user_name(), g_get_home_dir());
        gtk_file_chooser_set_current_folder(chooser, start.c_str());
    }

    // The record owns references to both widgets until finish; `parent` must be non-null here. The
    // handler id is filled in after construction because the record itself is the handler's data.
    auto* pending =
        new PendingDialog{GTK_WIDGET(g_object_ref_sink(dialog)), GTK_WIDGET(g_object_ref(parent)),
                          0, kind == FileDialogKind::open && read.multiple, std::move(answer)};
    pending->parent_gone_handler =
        g_signal_connect(parent, "destroy", G_CALLBACK(on_parent_gone), pending);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_widget_show(dialog);
}

}  // namespace dafrel::shell
