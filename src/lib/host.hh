#pragma once
#include <optional>

#include "asset_resolver.hh"
#include "dispatcher.hh"
#include "host_context.hh"
#include "platform/platform.hh"

namespace dafrel {

// The host's side of the program for any front end (the windows, the stdio driver, tests): the
// shared state, the dispatcher and every command body.
class Host {
  public:
    Host();
    Host(std::unique_ptr<platform::Spooler> spooler, std::unique_ptr<platform::LinkOpener> links);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The web-view shell hands its windows over before it creates the first one.
    void attach_windows(WindowHost& windows, WindowActions& actions);

    HostContext context;
    Dispatcher dispatcher{context};
};

// The exit code when this copy must not run, nullopt when it may: 0 when another copy of the
// user runs, unless DAFREL_ALLOW_MULTI is set to valid UTF-8 (the empty text included). `guard`
// then holds the per-user guard for the life of the process.
std::optional<int> second_copy_exit(std::unique_ptr<platform::SingleInstanceGuard>& guard);

// 101, with its line on the error output, when the embedded pages have no index.html.
std::optional<int> broken_pages_exit(const AssetLookup& pages);

}  // namespace dafrel
