// A front end without windows: one JSON request per input line, one JSON answer per output line.
// Request: {"cmd": name, "args": {...}, "window": label (default "main"), "id": any}.
// Answer: {"id": ..., "ok": true, "value": ...} or {"id": ..., "ok": false, "error": text}.
// The web tests drive the real host commands and SQLite through it. A line nested deeper than
// max_message_depth is answered "bad request" without being parsed.
#include <iostream>
#include <string>

#include "host.hh"
#include "message_json.hh"

namespace {

std::string text_of(const dafrel::Json& value) {
    return value.dump(-1, ' ', false, dafrel::Json::error_handler_t::replace);
}

}  // namespace

int main() {
    dafrel::platform::keep_new_files_private();
    std::ios::sync_with_stdio(false);
    dafrel::Host host;

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        std::string answer;
        try {
            auto request = dafrel::parse_message(line);
            dafrel::CommandCall call{request.at("cmd").get<std::string>(),
                                     request.value("args", dafrel::Json::object()),
                                     request.value("window", std::string("main"))};
            auto outcome = host.dispatcher.run_now(call);
            std::string id = text_of(request.value("id", dafrel::Json()));
            // The value may be text already written as JSON; it goes out without a second pass.
            answer = outcome.ok
                         ? R"({"id":)" + id + R"(,"ok":true,"value":)" + outcome.value_json() + "}"
                         : text_of({{"id", request.value("id", dafrel::Json())},
                                    {"ok", false},
                                    {"error", outcome.error}});
        } catch (const std::exception& error) {
            answer = text_of({{"id", nullptr},
                              {"ok", false},
                              {"error", std::string("bad request: ") + error.what()}});
        }
        std::cout << answer << '\n' << std::flush;
    }
    return 0;
}
