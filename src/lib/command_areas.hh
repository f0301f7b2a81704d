#pragma once
#include "dispatcher.hh"

namespace dafrel {

// One registration per area; each lives beside its commands.
void register_app_info_commands(Dispatcher& dispatcher);
void register_db_commands(Dispatcher& dispatcher);
void register_fs_commands(Dispatcher& dispatcher);
void register_lan_commands(Dispatcher& dispatcher);
void register_link_commands(Dispatcher& dispatcher);
void register_print_commands(Dispatcher& dispatcher);
void register_window_commands(Dispatcher& dispatcher);

}  // namespace dafrel
