#pragma once
#include <functional>

namespace dafrel::shell {

// SIGTERM, SIGINT and SIGHUP ask the main window to close, as its close button does. A second
// signal, or 20 s without the program ending, ends it with code 0.
void install_close_signals(std::function<void()> request_main_close);

// Ends the process now with `code`, after writing out what is buffered. Commands still in
// flight (a shop-network wait of up to 15 s) do not hold the exit; SQLite has committed
// every finished statement.
[[noreturn]] void end_process(int code);

}  // namespace dafrel::shell
