#pragma once
#include <string>
#include <vector>

#include "command_outcome.hh"

namespace dafrel {

enum class FileDialogKind { open, save };

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct DialogOptions {
    std::string title;
    bool directory = false;    // open only
    bool multiple = false;     // open only
    std::string default_path;  // save only
    std::vector<FileFilter> filters;
};

// Reads the page's options of a file dialog (null for none); malformed ones throw CommandError
// naming the command, before anything is shown.
DialogOptions read_dialog_options(const Json& options, FileDialogKind kind);

}  // namespace dafrel
