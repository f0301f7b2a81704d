/*
 * Builds the program's modal GTK file chooser, limited to local files. The title and accept button
 * depend on the action. The English "Type" column title is replaced by walking every widget inside
 * the dialog. The dialog is fitted to the parent's work area at a wanted 900×600, and the caller
 * receives it unshown.
 */
#include "file_chooser_dialog.hh"

#include <cstring>

#include "dialog_fit.hh"

namespace dafrel::shell {
namespace {

// Save and the two folder actions have titles of their own; every other action gets an open title,
// plural when several files may be chosen.
const char* own_title(GtkFileChooserAction action, bool multiple) {
    switch (action) {
        case GTK_FILE_CHOOSER_ACTION_SAVE:
            return "حفظ باسم";
        case GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER:
        case GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER:
            return "اختر مجلدًا";
        default:
            return multiple ? "اختر ملفات" : "اختر ملفًا";
    }
}

const char* accept_label(GtkFileChooserAction action) {
    switch (action) {
        case GTK_FILE_CHOOSER_ACTION_SAVE:
            return "حفظ";
        case GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER:
        case GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER:
            return "اختيار";
        default:
            return "فتح";
    }
}

// GTK's texts in the chooser that its Arabic catalogue leaves in English, with our own words.
struct OwnWord {
    const char* english;
    const char* arabic;
};
// Matched against the column's whole title exactly; add a pair here to rename another column.
constexpr OwnWord column_words[] = {{"Type", "النوع"}};

void name_columns(GtkTreeView* list) {
    GList* columns = gtk_tree_view_get_columns(list);
    for (GList* item = columns; item; item = item->next) {
        auto* column = GTK_TREE_VIEW_COLUMN(item->data);
        const char* title = gtk_tree_view_column_get_title(column);
        if (!title) continue;
        for (const OwnWord& word : column_words) {
            if (std::strcmp(title, word.english) == 0)
                gtk_tree_view_column_set_title(column, word.arabic);
        }
    }
    // Frees only the list; the columns belong to the tree view.
    g_list_free(columns);
}

void name_columns_within(GtkWidget* widget, gpointer) {
    if (GTK_IS_TREE_VIEW(widget)) name_columns(GTK_TREE_VIEW(widget));
    // forall, unlike foreach, also visits internal children, which is where the chooser keeps its
    // file list.
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), name_columns_within, nullptr);
}

}  // namespace

GtkWidget* new_file_chooser_dialog(GtkWindow* parent, GtkFileChooserAction action, bool multiple,
                                   const char* title) {
    // A null or empty title falls back to the action's own.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        title && *title ? title : own_title(action, multiple), parent, action, "إلغاء",
        GTK_RESPONSE_CANCEL, accept_label(action), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    // A save dialog never allows several files, whatever the caller asked.
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog),
                                         multiple && action != GTK_FILE_CHOOSER_ACTION_SAVE);
    // Only columns that exist at creation are renamed.
    name_columns_within(dialog, nullptr);
    fit_dialog_to_work_area(GTK_WINDOW(dialog), parent, {900, 600});
    return dialog;
}

}  // namespace dafrel::shell
