#pragma once
#include "dispatcher.hh"

namespace dafrel {

// Binds every command body of every area to the dispatcher.
void register_all_commands(Dispatcher& dispatcher);

}  // namespace dafrel
