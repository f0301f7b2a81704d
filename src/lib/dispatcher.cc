/*
 * Routes each page call to its body. select finds the table entry and checks a shell command's
 * grant. execute reads the arguments, applies the window rule, runs the bound body and turns any
 * exception into a single answer. dispatch picks a thread from the entry's mode: main_thread
 * entries run at once on the caller, sync entries queue for the one worker thread, and the rest go
 * to the task starter. m_in_flight counts the queued and started calls under m_mutex. finish_one
 * lowers the count, and drain waits for it to reach zero; the destructor drains before stopping
 * and joining the worker.
 */
#include "dispatcher.hh"

#include <memory>
#include <optional>

#include "command_error.hh"

namespace dafrel {

std::string not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

// Own commands always get the not-found text. A shell command gets a text naming both the command
// and the calling window.
std::string unreachable_text(const CommandCall& call) {
    if (call.family == CommandFamily::own) return not_found_text(call.name);
    return "الأمر " + call.name + " غير مسموح للنافذة " + call.window;
}

namespace {

// The grant of a shell command is part of its selection; the main-window rules of the own
// commands come after the arguments, so a malformed call reports its arguments first.
const CommandEntry* select(const CommandCall& call) {
    // A missing entry and an ungranted shell command both give nullptr, so both are answered with
    // unreachable_text.
    const CommandEntry* entry = find_command(call.name, call.family);
    if (!entry || !is_granted(*entry, call.window)) return nullptr;
    return entry;
}

// The main window passes every rule. Other windows are refused only by the two main-window rules.
void check_window(WindowRule rule, std::string_view window) {
    if (window == "main") return;
    switch (rule) {
        case WindowRule::main_database:
            throw CommandError(std::string(main_database_window_text));
        case WindowRule::main_sales:
            throw CommandError(std::string(main_sales_window_text));
        default:
            return;
    }
}

}  // namespace

void Dispatcher::start_detached_thread(std::function<void()> task) {
    std::thread(std::move(task)).detach();
}

// Members start in declaration order, and m_sync_worker is declared last, so the worker thread
// starts only once the mutex, queue and flags exist.
Dispatcher::Dispatcher(HostContext& host, TaskStarter start_task)
    : m_host(host),
      m_start_task(std::move(start_task)),
      m_sync_worker([this] { sync_worker_loop(); }) {
    command_entries();
    find_command("");  // builds the index now, so a name listed twice stops the start
}

Dispatcher::~Dispatcher() {
    // Draining first lets every queued sync job run before the worker is told to stop.
    drain();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work_ready.notify_all();
    m_sync_worker.join();
}

// The name must appear in the table under either family. A second emplace of the same name leaves
// inserted false and throws.
void Dispatcher::bind(std::string_view name, Body body) {
    if (!find_command(name, CommandFamily::own) && !find_command(name, CommandFamily::shell)) {
        throw std::logic_error("no such command: " + std::string(name));
    }
    auto [it, inserted] = m_bodies.emplace(std::string(name), std::move(body));
    if (!inserted) throw std::logic_error("command bound twice: " + std::string(name));
}

void Dispatcher::register_body(std::string_view name, CommandBody body) {
    bind(name, {std::move(body), nullptr});
}

void Dispatcher::register_later_body(std::string_view name, LaterBody body) {
    bind(name, {nullptr, std::move(body)});
}

void Dispatcher::execute(const CommandEntry& entry, const CommandCall& call, Responder& respond) {
    std::optional<CommandOutcome> outcome;
    try {
        // Arguments are read before the window rule is applied, so a malformed call reports its
        // arguments first.
        CommandArgs args = CommandArgs::read(entry, call.args);
        check_window(entry.window, call.window);
        auto body = m_bodies.find(entry.name);
        if (body == m_bodies.end()) throw CommandError(std::string(command_unavailable_text));
        CommandContext context{call.window, m_host};
        // A set now member means an immediate answer. Otherwise the later body gets the responder
        // and may move it out.
        if (body->second.now) {
            outcome = CommandOutcome::success(body->second.now(args, context));
        } else {
            body->second.later(args, context, respond);
        }
    } catch (const std::exception& error) {
        // CommandError and every other std::exception both give their what() text as the failure.
        outcome = CommandOutcome::failure(error.what());
    } catch (...) {
        outcome = CommandOutcome::failure("خطأ غير معروف في المضيف");
    }
    // Outside the catch, so an answer is never given twice; empty when a later body took it.
    if (outcome && respond) respond(std::move(*outcome));
}

CommandOutcome Dispatcher::run_now(const CommandCall& call) {
    const CommandEntry* entry = select(call);
    if (!entry) return CommandOutcome::failure(unreachable_text(call));
    // The storage is shared, so a later body that keeps the responder can still write into it
    // after run_now has returned.
    auto answer = std::make_shared<std::optional<CommandOutcome>>();
    Responder respond = [answer](CommandOutcome outcome) { *answer = std::move(outcome); };
    execute(*entry, call, respond);
    // The answer is empty when a later body took the responder without answering yet.
    if (!*answer) return CommandOutcome::failure(std::string(unanswered_text));
    return std::move(**answer);
}

void Dispatcher::dispatch(CommandCall call, Responder respond) {
    const CommandEntry* entry = select(call);
    if (!entry) {
        respond(CommandOutcome::failure(unreachable_text(call)));
        return;
    }
    // Main-thread calls are not counted in m_in_flight, so drain never waits for them.
    if (entry->mode == CommandMode::main_thread) {
        execute(*entry, call, respond);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // The call is counted under the lock before it is queued or started, so drain cannot see
        // zero while a call is pending.
        ++m_in_flight;
        if (entry->mode == CommandMode::sync) {
            m_sync_queue.emplace_back(std::move(call), std::move(respond));
            m_work_ready.notify_one();
            return;
        }
    }
    // Shared, so the call can still be answered when its task cannot be started.
    auto job =
        std::make_shared<std::pair<CommandCall, Responder>>(std::move(call), std::move(respond));
    try {
        // The task holds the table entry by pointer and the call and responder through the shared
        // job.
        m_start_task([this, entry, job] {
            execute(*entry, job->first, job->second);
            finish_one();
        });
    } catch (const std::exception& error) {
        // Counted down, or a drain would wait for ever for a task that never ran.
        finish_one();
        if (job->second) {
            job->second(CommandOutcome::failure(std::string(task_not_started_text) + error.what()));
        }
    }
}

void Dispatcher::sync_worker_loop() {
    for (;;) {
        std::pair<CommandCall, Responder> job;
        {
            std::unique_lock lock(m_mutex);
            // The worker wakes for new work or for the stop flag.
            m_work_ready.wait(lock, [this] { return m_stopping || !m_sync_queue.empty(); });
            // The loop ends only once the queue is empty, so jobs queued before the stop still
            // run.
            if (m_sync_queue.empty()) return;
            job = std::move(m_sync_queue.front());
            m_sync_queue.pop_front();
        }
        // The entry is looked up again from the call itself, because the queue stores only the
        // call and its responder.
        execute(*select(job.first), job.first, job.second);
        finish_one();
    }
}

void Dispatcher::finish_one() {
    std::lock_guard lock(m_mutex);
    // Waiters in drain are woken only when the last counted call finishes.
    if (--m_in_flight == 0) m_idle.notify_all();
}

void Dispatcher::drain() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_in_flight == 0; });
}

}  // namespace dafrel
