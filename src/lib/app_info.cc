#include "command_areas.hh"

namespace dafrel {

void register_app_info_commands(Dispatcher&) {}

}  // namespace dafrel
