#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "lib/dispatcher.hh"

namespace dafrel::shell {

enum class FileDialogKind { open, save };

using DialogAnswer = std::function<void(CommandOutcome)>;

// Shows a system file dialog over `parent` and answers later, on the main thread: the chosen
// path (a list of paths for a multiple choice), or null when cancelled. If the parent window
// closes first, nothing is answered: its page is gone.
// Options (all optional): title, directory, multiple (open only), defaultPath (save only),
// filters [{name, extensions}]; malformed options throw CommandError before `answer` is taken.
void show_file_dialog(GtkWindow* parent, FileDialogKind kind, const nlohmann::json& options,
                      DialogAnswer&& answer);

}  // namespace dafrel::shell
