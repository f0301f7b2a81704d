#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "command_args.hh"
#include "command_table.hh"
#include "host_context.hh"

namespace dafrel {

struct CommandCall {
    std::string name;
    Json args;
    std::string window;  // label of the calling window
};

struct CommandOutcome {
    bool ok = false;
    Json value;         // when ok
    std::string error;  // when not ok

    static CommandOutcome success(Json v) { return {true, std::move(v), {}}; }
    static CommandOutcome failure(std::string text) { return {false, nullptr, std::move(text)}; }
};

// Settles the page's promise once; may be called on any thread.
using Responder = std::function<void(CommandOutcome)>;

struct CommandContext {
    std::string_view window;
    HostContext& host;
};

// A command's body: answers a value or throws (CommandError or anything else) for its error text.
using CommandBody = std::function<Json(const CommandArgs&, CommandContext&)>;

// Selects the command, reads its arguments, applies its window rule and runs its body:
// synchronous commands one after another in arrival order on one worker thread (so a slow
// statement never freezes the windows), asynchronous ones each on its own task.
class Dispatcher {
public:
    explicit Dispatcher(HostContext& host);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Refuses a body for a name outside the command table, or a name bound twice.
    void register_body(std::string_view name, CommandBody body);

    void dispatch(CommandCall call, Responder respond);

    // Runs one call to its end on the calling thread (stdio driver, tests).
    CommandOutcome run_now(const CommandCall& call);

    // Waits until every accepted call has been answered.
    void drain();

private:
    CommandOutcome execute(const CommandEntry& entry, const CommandCall& call);
    void sync_worker_loop();
    void finish_one();

    HostContext& m_host;
    std::map<std::string, CommandBody, std::less<>> m_bodies;

    std::mutex m_mutex;
    std::condition_variable m_work_ready;
    std::condition_variable m_idle;
    std::deque<std::pair<CommandCall, Responder>> m_sync_queue;
    std::size_t m_in_flight = 0;
    bool m_stopping = false;
    std::thread m_sync_worker;
};

std::string not_found_text(std::string_view name);

}  // namespace dafrel
