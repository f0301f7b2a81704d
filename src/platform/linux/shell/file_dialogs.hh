#pragma once
#include <gtk/gtk.h>

#include "lib/command_outcome.hh"
#include "lib/dialog_options.hh"

namespace dafrel::shell {

// Shows a system file dialog over `parent` and answers later, on the main thread: the chosen
// path (a list of paths for a multiple choice), or null when cancelled. If the parent window
// closes first, nothing is answered: its page is gone.
void show_file_dialog(GtkWindow* parent, FileDialogKind kind, const DialogOptions& options,
                      Responder answer);

}  // namespace dafrel::shell
