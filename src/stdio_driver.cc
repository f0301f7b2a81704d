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
#include "command_table.hh"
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

std::string answer_line(const dafrel::Json& id, const dafrel::CommandOutcome& outcome) {
    // The value may be text already written as JSON; it goes out without a second pass.
    if (outcome.ok) {
        return R"({"id":)" + text_of(id) + R"(,"ok":true,"value":)" + outcome.value_json() + "}";
    }
    return text_of({{"id", id}, {"ok", false}, {"error", outcome.error}});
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
    // Reading a line would flush the output from the reading thread, outside the lock that other
    // threads write answers under; every line is flushed as it is written instead.
    std::cin.tie(nullptr);
    // Static: connection threads of the shop-network server may still send events at exit.
    static EventLines events;
    dafrel::Host host;
    host.context.windows = &events;
    host.context.pages = dafrel::lookup_in(dafrel::embedded_assets());

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        try {
            auto request = dafrel::parse_message(line);
            dafrel::CommandCall call{request.at("cmd").get<std::string>(),
                                     request.value("args", dafrel::Json::object()),
                                     request.value("window", std::string("main"))};
            dafrel::Json id = request.value("id", dafrel::Json());
            const dafrel::CommandEntry* entry = dafrel::find_command(call.name);
            // As in the program, an asynchronous command answers from a task of its own, so a
            // long one (a snapshot's check) holds none of the calls read after it.
            if (entry && entry->mode == dafrel::CommandMode::async) {
                host.dispatcher.dispatch(std::move(call), [id](dafrel::CommandOutcome outcome) {
                    write_line(answer_line(id, outcome));
                });
            } else {
                write_line(answer_line(id, host.dispatcher.run_now(call)));
            }
        } catch (const std::exception& error) {
            write_line(text_of({{"id", nullptr},
                                {"ok", false},
                                {"error", std::string("bad request: ") + error.what()}}));
        }
    }
    host.dispatcher.drain();
    return 0;
}
