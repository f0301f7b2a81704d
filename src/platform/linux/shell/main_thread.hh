#pragma once
#include <functional>

namespace dafrel::shell {

// GTK and WebKit are used from the main thread only; other threads hand their work over here.
// Runs `work` at once when called on the main loop's thread, else as soon as the loop is free.
void on_main_thread(std::function<void()> work);

// Queues `work` for a later turn of the main loop, even when called on that thread: for steps
// that must not run inside the signal handler that asked for them (destroying a window).
void after_this_turn(std::function<void()> work);

}  // namespace dafrel::shell
