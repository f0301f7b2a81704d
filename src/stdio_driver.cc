// A front end without windows: one JSON request per input line, one JSON answer per output line.
// Request: {"cmd": name, "args": {...}, "window": label (default "main"), "id": any}.
// Answer: {"id": ..., "ok": true, "value": ...} or {"id": ..., "ok": false, "error": text}.
// The web tests drive the real host commands and SQLite through it. A line nested deeper than
// max_message_depth is answered "bad request" without being parsed.
#include <iostream>
#include <string>

#include "host.hh"
#include "message_json.hh"

int main() {
    dafrel::platform::keep_new_files_private();
    std::ios::sync_with_stdio(false);
    dafrel::Host host;

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        dafrel::Json answer;
        try {
            auto request = dafrel::parse_message(line);
            dafrel::CommandCall call{request.at("cmd").get<std::string>(),
                                     request.value("args", dafrel::Json::object()),
                                     request.value("window", std::string("main"))};
            auto outcome = host.dispatcher.run_now(call);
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
