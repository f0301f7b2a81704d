/*
 * Turns the page's JSON options for an open or save dialog into DialogOptions, checking each
 * field's type. A missing or null field keeps its default. Any wrong type throws through
 * bad_option, naming the command, before a dialog is built.
 */
#include "dialog_options.hh"

#include "command_error.hh"

namespace dafrel {
namespace {

// For example: "invalid args `options` for command `dialog.save`: filters must be a sequence".
[[noreturn]] void bad_option(std::string_view command, std::string_view why) {
    throw CommandError("invalid args `options` for command `" + std::string(command) +
                       "`: " + std::string(why));
}

// A missing key and a null value both give the empty string.
std::string optional_text(const Json& options, const char* key, std::string_view command) {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return {};
    if (!it->is_string()) bad_option(command, std::string(key) + " must be a string");
    return it->get<std::string>();
}

// A missing key and a null value both give false.
bool optional_flag(const Json& options, const char* key, std::string_view command) {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return false;
    if (!it->is_boolean()) bad_option(command, std::string(key) + " must be a boolean");
    return it->get<bool>();
}

}  // namespace

DialogOptions read_dialog_options(const Json& options, FileDialogKind kind) {
    std::string_view command = kind == FileDialogKind::open ? "dialog.open" : "dialog.save";
    DialogOptions read;
    // Null options mean no options at all, and every default holds.
    if (options.is_null()) return read;
    if (!options.is_object()) bad_option(command, "expected a map");
    read.title = optional_text(options, "title", command);
    // Keys that belong to the other kind are never read, so defaultPath on an open dialog is
    // ignored without error.
    if (kind == FileDialogKind::open) {
        read.directory = optional_flag(options, "directory", command);
        read.multiple = optional_flag(options, "multiple", command);
    } else {
        read.default_path = optional_text(options, "defaultPath", command);
    }
    auto filters = options.find("filters");
    if (filters == options.end() || filters->is_null()) return read;
    if (!filters->is_array()) bad_option(command, "filters must be a sequence");
    for (const auto& filter : *filters) {
        if (!filter.is_object()) bad_option(command, "each filter must be a map");
        // The name may be absent and then stays empty. The extensions array is required but may be
        // empty.
        FileFilter entry{optional_text(filter, "name", command), {}};
        auto extensions = filter.find("extensions");
        // Unlike every other field, a null or missing extensions value is an error.
        if (extensions == filter.end() || !extensions->is_array()) {
            bad_option(command, "each filter needs a sequence of extensions");
        }
        for (const auto& extension : *extensions) {
            if (!extension.is_string()) bad_option(command, "extensions must be strings");
            entry.extensions.push_back(extension.get<std::string>());
        }
        read.filters.push_back(std::move(entry));
    }
    return read;
}

}  // namespace dafrel
