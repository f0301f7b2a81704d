#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "command_args.hh"
#include "command_outcome.hh"
#include "command_table.hh"
#include "host_context.hh"

namespace dafrel {

struct CommandCall {
    std::string name;
    Json args;
    std::string window;  // label of the calling window
    CommandFamily family = CommandFamily::own;
};

struct CommandContext {
    std::string_view window;
    HostContext& host;
};

// A command's body: answers a value or throws (CommandError or anything else) for its error text.
using CommandBody = std::function<CommandValue(const CommandArgs&, CommandContext&)>;

// A body that answers later (a file dialog): it takes the responder over by moving it out once
// nothing can fail any more; a throw before that is answered as the error text.
using LaterBody = std::function<void(const CommandArgs&, CommandContext&, Responder&)>;

// The one way in for every page call: selects the command, reads its arguments, applies its
// window rule and runs its body; every failure is turned into the call's error text here.
// Synchronous commands run one after another in arrival order on one worker thread (so a slow
// statement never freezes the windows), asynchronous ones each on a task of its own, the shell's
// at once on the calling (windows') thread.
class Dispatcher {
  public:
    // Runs an asynchronous command's task; throws when it cannot (no thread could be created).
    using TaskStarter = std::function<void(std::function<void()>)>;

    explicit Dispatcher(HostContext& host, TaskStarter start_task = start_detached_thread);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Refuse a body for a name outside the command table, or a name bound twice.
    void register_body(std::string_view name, CommandBody body);
    void register_later_body(std::string_view name, LaterBody body);

    void dispatch(CommandCall call, Responder respond);

    // Runs one call to its end on the calling thread (stdio driver, tests); an answer that would
    // come later is not waited for.
    CommandOutcome run_now(const CommandCall& call);

    // Waits until every accepted synchronous and asynchronous call has been answered.
    void drain();

    // The default task starter: a detached thread of its own.
    static void start_detached_thread(std::function<void()> task);

  private:
    // Exactly one of the two is set.
    struct Body {
        CommandBody now;
        LaterBody later;
    };

    void bind(std::string_view name, Body body);
    void execute(const CommandEntry& entry, const CommandCall& call, Responder& respond);
    void sync_worker_loop();
    void finish_one();

    HostContext& m_host;
    TaskStarter m_start_task;
    std::map<std::string, Body, std::less<>> m_bodies;

    std::mutex m_mutex;
    std::condition_variable m_work_ready;
    std::condition_variable m_idle;
    std::deque<std::pair<CommandCall, Responder>> m_sync_queue;
    std::size_t m_in_flight = 0;
    bool m_stopping = false;
    std::thread m_sync_worker;
};

std::string not_found_text(std::string_view name);

// The answer to a call the calling window cannot reach: no such command, or a shell command
// outside the window's grant.
std::string unreachable_text(const CommandCall& call);

// The start of the answer to an asynchronous call whose task could not be started.
inline constexpr std::string_view task_not_started_text = "تعذّر تشغيل الأمر: ";

// A command of the table whose body this build does not have.
inline constexpr std::string_view command_unavailable_text = "هذا الأمر غير متاح في هذه النسخة";

}  // namespace dafrel
