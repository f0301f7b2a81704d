/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the GLib main loop of one stored close callback.
 * The first signal calls it and arms a 20-second timer that ends the process. A later signal, or
 * that timer, ends the process through end_process.
 */
#include "close_signals.hh"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace dafrel::shell {
namespace {

constexpr guint close_grace_seconds = 20;

std::function<void()>& close_request() {
    static std::function<void()> request;
    return request;
}

bool g_signalled = false;

gboolean on_close_signal(gpointer) {
    // A repeat signal exits at once instead of asking the window again.
    if (g_signalled) end_process(0);
    g_signalled = true;
    g_timeout_add_seconds(
        close_grace_seconds, [](gpointer) -> gboolean { end_process(0); }, nullptr);
    close_request()();
    return G_SOURCE_CONTINUE;
}

}  // namespace

void install_close_signals(std::function<void()> request_main_close) {
    close_request() = std::move(request_main_close);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal_number, on_close_signal, nullptr);
    }
}

void end_process(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace dafrel::shell
