#include "host_context.hh"

#include "db_state.hh"
#include "lan/lan_state.hh"

namespace dafrel {

HostContext::HostContext(std::unique_ptr<platform::Spooler> spooler_,
                         std::unique_ptr<platform::LinkOpener> links_)
    : db(std::make_unique<DbState>()),
      lan(std::make_unique<LanState>()),
      spooler(std::move(spooler_)),
      links(std::move(links_)) {}

HostContext::~HostContext() = default;

}  // namespace dafrel
