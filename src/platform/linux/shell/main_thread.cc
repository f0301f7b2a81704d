/*
 * Both entry points box the callable on the heap and give GLib run_work to call it once and
 * free_work to delete it when the source goes away. A std::exception thrown by the work is logged
 * here instead of escaping into the main loop.
 */
#include "main_thread.hh"

#include <glib.h>

#include <exception>
#include <iostream>

namespace dafrel::shell {
namespace {

using Work = std::function<void()>;

gboolean run_work(gpointer data) {
    try {
        (*static_cast<Work*>(data))();
    } catch (const std::exception& error) {
        std::cerr << "[dafrel] main-thread task failed: " << error.what() << '\n';
    }
    return G_SOURCE_REMOVE;
}

void free_work(gpointer data) { delete static_cast<Work*>(data); }

}  // namespace

void on_main_thread(Work work) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_work, new Work(std::move(work)),
                               free_work);
}

void after_this_turn(Work work) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_work, new Work(std::move(work)), free_work);
}

}  // namespace dafrel::shell
