#include "command_areas.hh"

namespace dafrel {

void register_db_commands(Dispatcher&) {}

}  // namespace dafrel
