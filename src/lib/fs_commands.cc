#include "command_areas.hh"

namespace dafrel {

void register_fs_commands(Dispatcher&) {}

}  // namespace dafrel
