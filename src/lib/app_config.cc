/*
 * Says which events only the host may emit: here just "lan:request".
 */
#include "app_config.hh"

namespace dafrel::config {

bool is_host_only_event(std::string_view event) { return event == "lan:request"; }

}  // namespace dafrel::config
