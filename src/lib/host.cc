/*
 * Builds the host's shared state and command table, and decides the early exits a front end checks
 * before it runs. The default constructor takes the system spooler and link opener, and the other
 * lets a caller pass its own. Windows are attached later, by pointer, after construction.
 */
#include "host.hh"

#include <cstdlib>
#include <iostream>

#include "app_config.hh"
#include "commands.hh"
#include "utf8_text.hh"

namespace dafrel {

Host::Host() : Host(platform::make_system_spooler(), platform::make_system_link_opener()) {}

Host::Host(std::unique_ptr<platform::Spooler> spooler, std::unique_ptr<platform::LinkOpener> links)
    : context(std::move(spooler), std::move(links)) {
    // The body runs after both members exist, because `dispatcher` is declared after `context` and
    // is built from it.
    register_all_commands(dispatcher);
}

void Host::attach_windows(WindowHost& windows, WindowActions& actions) {
    context.windows = &windows;
    context.window_actions = &actions;
}

std::optional<int> second_copy_exit(std::unique_ptr<platform::SingleInstanceGuard>& guard) {
    const char* allow = std::getenv("DAFREL_ALLOW_MULTI");
    // Any valid UTF-8 value, the empty one included, skips the check, while a value that is not
    // valid UTF-8 counts as unset.
    if (allow && is_valid_utf8(allow)) return std::nullopt;
    if (platform::acquire_single_instance(std::string(config::app_id), guard) ==
        platform::InstanceCheck::another_runs) {
        return 0;
    }
    return std::nullopt;
}

std::optional<int> broken_pages_exit(const AssetLookup& pages) {
    if (pages("/index.html")) return std::nullopt;
    std::cerr << "error: the generated configuration failed during creation: "
                 "the embedded files have no index.html\n";
    return 101;
}

}  // namespace dafrel
