#include "lan_server.hh"

#include <iostream>
#include <system_error>
#include <thread>

#include "connection_slots.hh"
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

void start_connection_thread(std::unique_ptr<platform::Connection> accepted,
                             const std::shared_ptr<const LanServices>& services,
                             const std::shared_ptr<ConnectionSlots>& slots) {
    std::shared_ptr<platform::Connection> connection(std::move(accepted));
    auto lease = slots->take(connection->peer_address(), [weak = std::weak_ptr(connection)] {
        if (auto held = weak.lock()) held->cut();
    });
    if (!lease) return;  // closed without a byte
    try {
        std::thread([connection = std::move(connection), services,
                     lease = std::move(lease)]() mutable {
            // The peer may connect again the moment it has the whole answer or the end: its slot
            // is free before either can reach it.
            try {
                handle_lan_connection(*connection, *services, *lease);
            } catch (const std::exception& error) {
                // Nothing of one connection may end the program.
                std::cerr << "[dafrel] a shop-network connection failed: " << error.what() << '\n';
            }
            lease->give_back();
            connection.reset();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the lease went with it, so the slot is free again and the connection is
        // closed unanswered.
    }
}

void run_accept_loop(AcceptLoop loop) {
    auto slots = std::make_shared<ConnectionSlots>(max_connections, max_connections_per_peer);
    for (;;) {
        std::unique_ptr<platform::Connection> connection;
        try {
            connection = loop.listener->accept(platform::deadline_in(1h), loop.wakeup.get());
        } catch (const platform::OsError&) {
        }
        if (loop.stop->load()) break;
        if (!connection) continue;
        start_connection_thread(std::move(connection), loop.services, slots);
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
