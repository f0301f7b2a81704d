// A front end without windows: one JSON request per input line, one JSON answer per output line.
// Request: {"cmd": name, "args": {...}, "window": label (default "main"), "id": any}.
// Answer: {"id": ..., "ok": true, "value": ...} or {"id": ..., "ok": false, "error": text}.
// The web tests drive the real host commands and SQLite through it.
#include <sys/stat.h>

#include <iostream>
#include <string>

#include "commands.hh"
#include "dispatcher.hh"

int main() {
    umask(077);
    std::ios::sync_with_stdio(false);
    dafrel::HostContext host(dafrel::platform::make_system_spooler(),
                             dafrel::platform::make_system_link_opener());
    dafrel::Dispatcher dispatcher(host);
    dafrel::register_all_commands(dispatcher);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        dafrel::Json answer;
        try {
            auto request = dafrel::Json::parse(line);
            dafrel::CommandCall call{request.at("cmd").get<std::string>(),
                                     request.value("args", dafrel::Json::object()),
                                     request.value("window", std::string("main"))};
            auto outcome = dispatcher.run_now(call);
            answer = {{"id", request.value("id", dafrel::Json())}, {"ok", outcome.ok}};
            if (outcome.ok) {
                answer["value"] = std::move(outcome.value);
            } else {
                answer["error"] = outcome.error;
            }
        } catch (const std::exception& error) {
            answer = {{"id", nullptr}, {"ok", false}, {"error", std::string("bad request: ") + error.what()}};
        }
        std::cout << answer.dump(-1, ' ', false, dafrel::Json::error_handler_t::replace) << '\n'
                  << std::flush;
    }
    return 0;
}
