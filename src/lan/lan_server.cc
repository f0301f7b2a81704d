#include "lan_server.hh"

#include <system_error>
#include <thread>

#include "lan_connection.hh"

namespace dafrel::lan {
namespace {

using namespace std::chrono_literals;

// What the accept thread owns; it outlives the LanServer record when stop() gave up waiting.
struct AcceptLoop {
    std::unique_ptr<platform::Listener> listener;
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<platform::Wakeup> wakeup;
    std::shared_ptr<const LanServices> services;
    std::promise<void> closed;
};

void start_connection_thread(std::unique_ptr<platform::Connection> connection,
                             const std::shared_ptr<const LanServices>& services,
                             const std::shared_ptr<std::atomic<unsigned>>& live) {
    try {
        std::thread([connection = std::move(connection), services, live]() mutable {
            handle_lan_connection(*connection, *services);
            connection.reset();
            live->fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the slot is free again and the connection is closed unanswered.
        live->fetch_sub(1);
    }
}

void run_accept_loop(AcceptLoop loop) {
    auto live = std::make_shared<std::atomic<unsigned>>(0);
    for (;;) {
        std::unique_ptr<platform::Connection> connection;
        try {
            connection = loop.listener->accept(platform::deadline_in(1h), loop.wakeup.get());
        } catch (const platform::OsError&) {
        }
        if (loop.stop->load()) break;
        if (!connection) continue;
        if (live->fetch_add(1) >= max_connections) {
            live->fetch_sub(1);
            continue;  // closed without a byte
        }
        start_connection_thread(std::move(connection), loop.services, live);
    }
    loop.listener.reset();
    loop.closed.set_value();
}

}  // namespace

std::unique_ptr<LanServer> LanServer::start(const std::string& bind, std::uint16_t port,
                                            LanServices services) {
    auto listener = platform::listen_tcp(bind, port, listen_backlog);
    std::unique_ptr<LanServer> server(new LanServer(bind, listener->port()));
    server->m_wakeup = platform::make_wakeup();
    AcceptLoop loop{std::move(listener),
                    server->m_stop,
                    server->m_wakeup,
                    std::make_shared<const LanServices>(std::move(services)),
                    {}};
    server->m_closed = loop.closed.get_future();
    std::thread(run_accept_loop, std::move(loop)).detach();
    return server;
}

LanServer::~LanServer() { stop(); }

void LanServer::stop() {
    if (m_stop->exchange(true)) return;
    m_wakeup->wake();
    m_closed.wait_for(5s);
}

}  // namespace dafrel::lan
