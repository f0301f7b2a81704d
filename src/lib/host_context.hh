#pragma once
#include <memory>

#include "asset_resolver.hh"
#include "platform/platform.hh"
#include "window_actions.hh"
#include "window_host.hh"

namespace dafrel {

class DbState;
class LanState;
class NetworkPrinterReach;

// Everything the commands share: the managed states and the platform facilities.
struct HostContext {
    HostContext(std::unique_ptr<platform::Spooler> spooler,
                std::unique_ptr<platform::LinkOpener> links);
    ~HostContext();
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;

    // Shared with the shop-network server's threads, which read the paired devices from it.
    std::shared_ptr<DbState> db;
    std::unique_ptr<LanState> lan;
    // Network printers that timed out a moment ago.
    std::unique_ptr<NetworkPrinterReach> network_printers;
    std::unique_ptr<platform::Spooler> spooler;
    std::unique_ptr<platform::LinkOpener> links;
    // Set by the web-view shell before its first window; null in headless front ends.
    WindowHost* windows = nullptr;
    WindowActions* window_actions = nullptr;
    // The embedded pages, served to tablets by the shop-network server; set by the front end.
    AssetLookup pages;
};

}  // namespace dafrel
