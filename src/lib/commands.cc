/*
 * Binds every command body to the dispatcher, area by area, and finally the phone-only commands,
 * which this program answers without acting.
 */
#include "commands.hh"

#include "command_areas.hh"
#include "command_error.hh"

namespace dafrel {
namespace {

// Commands of the phone build only; this program answers them without acting.
void register_android_only_commands(Dispatcher& dispatcher) {
    // Answers null without doing anything.
    dispatcher.register_body("android_to_background",
                             [](const CommandArgs&, CommandContext&) { return Json(nullptr); });
    // Shared by both URI commands: it always fails with one fixed CommandError text, so the call
    // fails with that text.
    auto android_only = [](const CommandArgs&, CommandContext&) -> Json {
        throw CommandError("أندرويد فقط");
    };
    dispatcher.register_body("uri_copy_in", android_only);
    dispatcher.register_body("uri_copy_out", android_only);
}

}  // namespace

void register_all_commands(Dispatcher& dispatcher) {
    register_app_info_commands(dispatcher);
    register_db_commands(dispatcher);
    register_fs_commands(dispatcher);
    register_lan_commands(dispatcher);
    register_link_commands(dispatcher);
    register_print_commands(dispatcher);
    register_window_commands(dispatcher);
    register_android_only_commands(dispatcher);
}

}  // namespace dafrel
