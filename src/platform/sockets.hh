#pragma once
// TCP connections and the local addresses, for the network printer, the shop-network server and
// the host's request client. Every socket is close-on-exec (a browser started by the link opener
// inherits none), and a peer that goes away never raises SIGPIPE: it is an error like any other.
// Waits end at a deadline. Failures throw OsError (system_error.hh) with the system's code, or
// AddressError for a host that does not resolve.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "system_error.hh"

namespace dafrel::platform {

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline deadline_in(std::chrono::milliseconds limit) {
    return std::chrono::steady_clock::now() + limit;
}

// A host name or address that does not resolve; what() is the resolver's own description, empty
// when it answered no address at all.
class AddressError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One connected TCP stream; closed when destroyed.
class Connection {
  public:
    virtual ~Connection() = default;
    // Sends what the peer takes now, at least one byte (none for empty `bytes`); OsError with
    // ETIMEDOUT when it took nothing by the deadline.
    virtual std::size_t send_some(std::span<const std::uint8_t> bytes, Deadline deadline) = 0;
    // Receives up to buffer.size() bytes; 0 once the peer has ended its side; OsError with
    // ETIMEDOUT when nothing came by the deadline.
    virtual std::size_t receive_some(std::span<std::uint8_t> buffer, Deadline deadline) = 0;
    // Ends this side: the peer reads the end after all that was sent; receiving goes on.
    virtual void end_sending() = 0;
    // Ends both sides at once, from any thread: a wait in receive_some or send_some on this
    // connection ends, and later ones fail. The socket stays open until the connection goes.
    virtual void cut() = 0;
    // The peer's address in its standard text form, without the port.
    virtual const std::string& peer_address() const = 0;
};

// Sends every byte; each part must go out within `stall_limit` of the one before, so a slow but
// moving peer is never cut off.
inline void send_all(Connection& connection, std::span<const std::uint8_t> bytes,
                     std::chrono::milliseconds stall_limit) {
    while (!bytes.empty()) {
        bytes = bytes.subspan(connection.send_some(bytes, deadline_in(stall_limit)));
    }
}

// Ends a wait in Listener::accept from another thread; once woken it stays woken.
class Wakeup {
  public:
    virtual ~Wakeup() = default;
    virtual void wake() = 0;
};

std::shared_ptr<Wakeup> make_wakeup();

class Listener {
  public:
    virtual ~Listener() = default;
    // The bound port: the system's choice when 0 was asked for.
    virtual std::uint16_t port() const = 0;
    // The next connection, or nullptr when none came by the deadline or `wakeup` was woken.
    virtual std::unique_ptr<Connection> accept(Deadline deadline,
                                               const Wakeup* wakeup = nullptr) = 0;
};

// A TCP listener on an IPv4 or IPv6 address text ("0.0.0.0", "127.0.0.1", "::") and port. The
// port can be bound again at once after this listener closes.
std::unique_ptr<Listener> listen_tcp(const std::string& address, std::uint16_t port, int backlog);

// Connects to the first address `host` (a name or an address text) resolves to, giving up at the
// deadline.
std::unique_ptr<Connection> connect_tcp(const std::string& host, std::uint16_t port,
                                        Deadline deadline);

// The standard text form of an IPv4 or IPv6 address text ("0:0::1" gives "::1"); nullopt for any
// other text, a name or a zone included.
std::optional<std::string> standard_address_text(const std::string& text);

// The local address this computer would send from to reach `address` (an IP address text) and
// port, in its standard text form; nothing is sent. nullopt when there is no such route.
std::optional<std::string> local_address_towards(const std::string& address, std::uint16_t port);

// The IPv4 addresses of the network interfaces that are up, loopback excepted, in the system's
// order.
std::vector<std::string> interface_ipv4_addresses();

}  // namespace dafrel::platform
