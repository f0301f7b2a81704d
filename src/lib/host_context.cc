/*
 * Creates the commands' shared states and takes ownership of the platform spooler and link opener.
 */
#include "host_context.hh"

#include "db_state.hh"
#include "lan/lan_state.hh"
#include "network_printer_reach.hh"

namespace dafrel {

HostContext::HostContext(std::unique_ptr<platform::Spooler> spooler_,
                         std::unique_ptr<platform::LinkOpener> links_)
    : db(std::make_unique<DbState>()),
      lan(std::make_unique<LanState>()),
      network_printers(std::make_unique<NetworkPrinterReach>()),
      spooler(std::move(spooler_)),
      links(std::move(links_)) {}

// Defaulted here, where LanState and NetworkPrinterReach are complete types, so that their
// unique_ptr deleters compile.
HostContext::~HostContext() = default;

}  // namespace dafrel
