// A front end without windows: one JSON request per input line, one JSON answer per output line.
// Request: {"cmd": name, "args": {...}, "window": label (default "main"), "id": any}.
// Answer: {"id": ..., "ok": true, "value": ...} or {"id": ..., "ok": false, "error": text}.
// Host events to the pages, such as "lan:request" from the shop-network server, are lines too:
// {"event": name, "target": window label, "payload": ...}.
// The web tests drive the real host commands and SQLite through it. A line nested deeper than
// max_message_depth is answered "bad request" without being parsed, and so is a line with
// anything after its message, behind a NUL byte too.
#include <iostream>
#include <mutex>
#include <string>

#include "command_error.hh"
#include "host.hh"
#include "message_json.hh"

namespace {

std::string text_of(const dafrel::Json& value) {
    return value.dump(-1, ' ', false, dafrel::Json::error_handler_t::replace);
}

// Answers and events come from several threads; each goes out as one whole line.
std::mutex output_mutex;

void write_line(const std::string& line) {
    std::lock_guard lock(output_mutex);
    std::cout << line << '\n' << std::flush;
}

// No windows here: events become output lines, and there is no kitchen window to open.
class EventLines final : public dafrel::WindowHost {
  public:
    std::string open_kitchen(bool) override { throw unavailable(); }
    void kitchen_refocus() override { throw unavailable(); }
    bool emit_to(std::string_view label, std::string_view event,
                 const dafrel::Json& payload) override {
        write_line(text_of({{"event", event}, {"target", label}, {"payload", payload}}));
        return true;
    }

  private:
    static dafrel::CommandError unavailable() {
        return dafrel::CommandError(std::string(dafrel::command_unavailable_text));
    }
};

}  // namespace

int main() {
    dafrel::platform::keep_new_files_private();
    dafrel::platform::keep_freed_memory_for_reuse();
    std::ios::sync_with_stdio(false);
    // Static: connection threads of the shop-network server may still send events at exit.
    static EventLines events;
    dafrel::Host host;
    host.context.windows = &events;
    host.context.pages = dafrel::lookup_in(dafrel::embedded_assets());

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
        write_line(answer);
    }
    return 0;
}
