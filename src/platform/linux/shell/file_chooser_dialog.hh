#pragma once
// GTK's file chooser with the program's own Arabic title and buttons: the engine's chooser is
// titled "Select File" and GTK's Arabic catalogue has no word for its "Type" column.
#include <gtk/gtk.h>

namespace dafrel::shell {

// A modal chooser over `parent`, fitted to the parent's monitor; `title` may be null for the
// action's own Arabic title. Answers GTK_RESPONSE_ACCEPT or GTK_RESPONSE_CANCEL.
GtkWidget* new_file_chooser_dialog(GtkWindow* parent, GtkFileChooserAction action, bool multiple,
                                   const char* title);

}  // namespace dafrel::shell
