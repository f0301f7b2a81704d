#include "dispatcher.hh"

#include "command_error.hh"

namespace dafrel {

std::string not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

namespace {

void check_window(WindowRule rule, std::string_view window) {
    if (window == "main") return;
    switch (rule) {
        case WindowRule::any: return;
        case WindowRule::main_database: throw CommandError(std::string(main_database_window_text));
        case WindowRule::main_sales: throw CommandError(std::string(main_sales_window_text));
    }
}

}  // namespace

Dispatcher::Dispatcher(HostContext& host)
    : m_host(host), m_sync_worker([this] { sync_worker_loop(); }) {}

Dispatcher::~Dispatcher() {
    drain();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work_ready.notify_all();
    m_sync_worker.join();
}

void Dispatcher::register_body(std::string_view name, CommandBody body) {
    if (!find_command(name)) throw std::logic_error("no such command: " + std::string(name));
    auto [it, inserted] = m_bodies.emplace(std::string(name), std::move(body));
    if (!inserted) throw std::logic_error("command bound twice: " + std::string(name));
}

CommandOutcome Dispatcher::execute(const CommandEntry& entry, const CommandCall& call) {
    try {
        CommandArgs args = CommandArgs::read(entry, call.args);
        check_window(entry.window, call.window);
        auto body = m_bodies.find(entry.name);
        if (body == m_bodies.end()) {
            throw CommandError("هذا الأمر غير متاح في هذه النسخة");
        }
        CommandContext context{call.window, m_host};
        return CommandOutcome::success(body->second(args, context));
    } catch (const std::exception& error) {
        return CommandOutcome::failure(error.what());
    } catch (...) {
        return CommandOutcome::failure("خطأ غير معروف في المضيف");
    }
}

CommandOutcome Dispatcher::run_now(const CommandCall& call) {
    const CommandEntry* entry = find_command(call.name);
    if (!entry) return CommandOutcome::failure(not_found_text(call.name));
    return execute(*entry, call);
}

void Dispatcher::dispatch(CommandCall call, Responder respond) {
    const CommandEntry* entry = find_command(call.name);
    if (!entry) {
        respond(CommandOutcome::failure(not_found_text(call.name)));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_in_flight;
        if (entry->mode == CommandMode::sync) {
            m_sync_queue.emplace_back(std::move(call), std::move(respond));
            m_work_ready.notify_one();
            return;
        }
    }
    std::thread([this, entry, call = std::move(call), respond = std::move(respond)] {
        respond(execute(*entry, call));
        finish_one();
    }).detach();
}

void Dispatcher::sync_worker_loop() {
    for (;;) {
        std::pair<CommandCall, Responder> job;
        {
            std::unique_lock lock(m_mutex);
            m_work_ready.wait(lock, [this] { return m_stopping || !m_sync_queue.empty(); });
            if (m_sync_queue.empty()) return;
            job = std::move(m_sync_queue.front());
            m_sync_queue.pop_front();
        }
        job.second(execute(*find_command(job.first.name), job.first));
        finish_one();
    }
}

void Dispatcher::finish_one() {
    std::lock_guard lock(m_mutex);
    if (--m_in_flight == 0) m_idle.notify_all();
}

void Dispatcher::drain() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_in_flight == 0; });
}

}  // namespace dafrel
