/*
 * Prepares the process and runs the GTK main loop. It sets the platform settings and signal
 * handlers, then takes the single-instance guard and checks the pages. Next come the locale and
 * GTK itself, then the objects that carry page messages to the host's dispatcher. The host, the
 * bridge and the windows live on this stack for the whole loop, and the lambdas handed out capture
 * them by reference.
 */
#include "run_app.hh"

#include <gtk/gtk.h>

#include <iostream>

#include "close_signals.hh"
#include "glib_handles.hh"
#include "interface_language.hh"
#include "lib/host.hh"
#include "page_bridge.hh"
#include "page_downloads.hh"
#include "program_icon.hh"
#include "shell_commands.hh"
#include "shell_windows.hh"
#include "web_context.hh"
#include "window_options.hh"

namespace dafrel {

int run_app(const AppOptions& options) {
    platform::keep_new_files_private();
    platform::keep_freed_memory_for_reuse();

    // Installed before the guard is taken, so a running copy always answers these signals.
    shell::ShellWindows* windows_in_use = nullptr;
    shell::install_close_signals([&windows_in_use] {
        shell::WebWindow* main = windows_in_use ? windows_in_use->find("main") : nullptr;
        if (!main) shell::end_process(0);
        windows_in_use->request_close(*main);
    });

    std::unique_ptr<platform::SingleInstanceGuard> guard;
    if (auto code = second_copy_exit(guard)) return *code;
    AssetLookup lookup = lookup_in(embedded_assets());
    if (auto code = broken_pages_exit(lookup)) return *code;

    g_set_prgname("dafrel");
    // This must run before gtk_init_check, which reads the locale from the environment.
    shell::use_arabic_interface();
    // Under Wayland a program can neither place its windows nor give the focus back: the kitchen
    // window needs both, so GTK talks X11 (XWayland) wherever it can.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::cerr << "error while running Dafrel: cannot open the display\n";
        return 101;
    }
    shell::use_right_to_left_widgets();
    if (!shell::use_program_icon()) std::cerr << "[dafrel] the program's icon could not be read\n";

    Host host;
    host.context.pages = lookup;
    shell::GObjectPtr<WebKitWebContext> context(shell::new_app_web_context(lookup));
    shell::PageBridge bridge(host.dispatcher);
    shell::ShellWindows windows(
        context.get(),
        [&bridge](shell::WebWindow& caller, JSCValue* message, WebKitScriptMessageReply* reply) {
            bridge.handle(caller, message, reply);
        },
        [] { gtk_main_quit(); });
    shell::accept_page_downloads(context.get(), [&windows](const std::string& text) {
        windows.broadcast(std::string(shell::download_failed_event), text, "host");
    });
    shell::ShellCommands shell_commands(windows);
    host.attach_windows(windows, shell_commands);
    // Set only once windows and commands are wired, so a close signal never meets a half-built
    // set.
    windows_in_use = &windows;

    shell::WindowOptions main_options = shell::main_window_options();
    main_options.page = options.main_page;
    main_options.init_scripts = options.main_init_scripts;
    main_options.mock_cameras = options.mock_cameras;
    windows.set_kitchen_init_scripts(options.kitchen_init_scripts);
    windows.create_window(main_options);
    if (options.with_kitchen_window) windows.open_kitchen_here(false);
    if (options.on_windows_ready) options.on_windows_ready(windows);

    gtk_main();
    // Reached after gtk_main_quit, which the main window's destruction triggers; the process ends
    // here instead of returning.
    shell::end_process(0);
}

}  // namespace dafrel
