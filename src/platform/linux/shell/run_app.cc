#include "run_app.hh"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>

#include "close_signals.hh"
#include "glib_handles.hh"
#include "lib/asset_resolver.hh"
#include "lib/commands.hh"
#include "page_bridge.hh"
#include "platform/platform.hh"
#include "shell_commands.hh"
#include "shell_windows.hh"
#include "web_context.hh"
#include "window_options.hh"

namespace dafrel {
namespace {

// Set to any valid UTF-8 text, the empty one included, lets a second copy run.
bool multiple_copies_allowed() {
    const char* value = std::getenv("DAFREL_ALLOW_MULTI");
    return value && g_utf8_validate(value, -1, nullptr);
}

}  // namespace

int run_app(const AppOptions& options) {
    umask(077);

    // Installed before the guard is taken, so a running copy always answers these signals.
    shell::ShellWindows* windows_in_use = nullptr;
    shell::install_close_signals([&windows_in_use] {
        shell::WebWindow* main = windows_in_use ? windows_in_use->find("main") : nullptr;
        if (!main) shell::end_process(0);
        windows_in_use->request_close(*main);
    });

    std::unique_ptr<platform::SingleInstanceGuard> guard;
    if (!multiple_copies_allowed() &&
        platform::acquire_single_instance(guard) == platform::InstanceCheck::another_runs) {
        return 0;
    }

    AssetLookup lookup = lookup_in(embedded_assets());
    if (!lookup("/index.html")) {
        std::cerr << "error: the generated configuration failed during creation: "
                     "the embedded files have no index.html\n";
        return 101;
    }

    g_set_prgname("dafrel");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << "error while running Dafrel: cannot open the display\n";
        return 101;
    }

    HostContext host(platform::make_system_spooler(), platform::make_system_link_opener());
    Dispatcher dispatcher(host);
    register_all_commands(dispatcher);

    shell::GObjectPtr<WebKitWebContext> context(shell::new_app_web_context(lookup));
    shell::PageBridge* bridge = nullptr;
    shell::ShellWindows windows(
        context.get(),
        [&bridge](shell::WebWindow& caller, JSCValue* message, WebKitScriptMessageReply* reply) {
            bridge->handle(caller, message, reply);
        },
        [] { gtk_main_quit(); });
    shell::ShellCommands shell_commands(windows);
    shell::PageBridge page_bridge(dispatcher, shell_commands);
    bridge = &page_bridge;
    host.windows = &windows;
    windows_in_use = &windows;

    shell::WindowOptions main_options = shell::main_window_options();
    main_options.page = options.main_page;
    main_options.init_scripts = options.main_init_scripts;
    main_options.mock_cameras = options.mock_cameras;
    windows.create_window(main_options);
    if (options.with_kitchen_window) windows.create_window(shell::kitchen_window_options());
    if (options.on_windows_ready) options.on_windows_ready(windows);

    gtk_main();
    shell::end_process(0);
}

}  // namespace dafrel
