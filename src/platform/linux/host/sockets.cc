// TCP over POSIX sockets: every socket is non-blocking and close-on-exec from its creation, waits
// are poll() up to the deadline, and sends carry MSG_NOSIGNAL.
#include "platform/sockets.hh"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "os_error.hh"

namespace dafrel::platform {
namespace {

// Owns one socket; a failed socket() or accept() (fd < 0) throws its error.
class SocketFd {
  public:
    // Throwing here lets callers wrap socket(), accept4() or eventfd() directly, as long as errno
    // still holds that call's error.
    explicit SocketFd(int fd) : m_fd(fd) {
        if (m_fd < 0) throw OsError(errno);
    }
    ~SocketFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // The moved-from object keeps -1, so only the new owner closes.
    SocketFd(SocketFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

SocketFd open_socket(int family, int type) {
    return SocketFd(::socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// Waits until the socket is ready for `events`; OsError(ETIMEDOUT) once the deadline passed.
void wait_ready(int fd, short events, Deadline deadline) {
    pollfd watch{fd, events, 0};
    for (;;) {
        // ceil rounds up, so 0.3 ms left waits 1 ms rather than counting as expired; the time left
        // is worked out again after each EINTR.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) throw OsError(ETIMEDOUT);
        int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready > 0) return;
        if (ready < 0 && errno != EINTR) throw OsError(errno);
    }
}

class EventWakeup final : public Wakeup {
  public:
    // A failed eventfd throws through SocketFd; non-blocking means wake never blocks.
    EventWakeup() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    // Nothing here reads the counter back, so once woken the eventfd stays readable and each later
    // wait on it returns woken at once.
    void wake() override {
        std::uint64_t one = 1;
        // A full counter is already woken.
        [[maybe_unused]] auto ignored = ::write(m_fd.get(), &one, sizeof one);
    }
    int fd() const { return m_fd.get(); }

  private:
    SocketFd m_fd;
};

// Like wait_ready, but false when `wakeup` was woken first.
bool wait_ready_unless_woken(int fd, short events, Deadline deadline, const Wakeup* wakeup) {
    if (!wakeup) {
        wait_ready(fd, events, deadline);
        return true;
    }
    // The static_cast requires each Wakeup passed here to be an EventWakeup, which make_wakeup
    // gives.
    pollfd watch[2] = {{fd, events, 0}, {static_cast<const EventWakeup*>(wakeup)->fd(), POLLIN, 0}};
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) throw OsError(ETIMEDOUT);
        int ready = ::poll(watch, 2, static_cast<int>(left.count()));
        // When both are ready together, the wakeup wins and the answer is false.
        if (ready > 0) return (watch[1].revents & POLLIN) == 0;
        if (ready < 0 && errno != EINTR) throw OsError(errno);
    }
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

class TcpConnection final : public Connection {
  public:
    // Answers and requests go out in more than one write; with Nagle's rule the later small write
    // waited for the peer's delayed acknowledgement (40 ms from a phone, 200 from some systems).
    TcpConnection(SocketFd fd, std::string peer) : m_fd(std::move(fd)), m_peer(std::move(peer)) {
        // If this throws, m_fd has already been built, so its destructor closes the socket.
        int on = 1;
        if (::setsockopt(m_fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
            throw OsError(errno);
        }
    }

    // Sends what the kernel takes at once, possibly fewer bytes than asked, so callers loop; it
    // waits for POLLOUT only on a full buffer and throws OsError(ETIMEDOUT) once the deadline has
    // passed.
    std::size_t send_some(std::span<const std::uint8_t> bytes, Deadline deadline) override {
        if (bytes.empty()) return 0;
        for (;;) {
            // MSG_NOSIGNAL: a peer that resets the connection must not end the process.
            ssize_t sent = ::send(m_fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent >= 0) return static_cast<std::size_t>(sent);
            if (errno == EINTR) continue;
            if (!would_block(errno)) throw OsError(errno);
            wait_ready(m_fd.get(), POLLOUT, deadline);
        }
    }

    // 0 means the peer ended its sending or the buffer was empty; otherwise the count read, which
    // may be less than the buffer holds.
    std::size_t receive_some(std::span<std::uint8_t> buffer, Deadline deadline) override {
        if (buffer.empty()) return 0;
        for (;;) {
            ssize_t got = ::recv(m_fd.get(), buffer.data(), buffer.size(), 0);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) continue;
            if (!would_block(errno)) throw OsError(errno);
            wait_ready(m_fd.get(), POLLIN, deadline);
        }
    }

    // A half-close: the peer reads end-of-stream, while this side can still receive.
    void end_sending() override {
        if (::shutdown(m_fd.get(), SHUT_WR) != 0) throw OsError(errno);
    }

    // A shutdown wakes every poll on the socket; a peer already gone leaves nothing to end.
    void cut() override { ::shutdown(m_fd.get(), SHUT_RDWR); }

    const std::string& peer_address() const override { return m_peer; }

  private:
    SocketFd m_fd;
    std::string m_peer;
};

// An IPv4 or IPv6 address text with a port.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    int family() const { return storage.ss_family; }
};

std::optional<SocketAddress> parse_address(const std::string& text, std::uint16_t port) {
    SocketAddress address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        address.length = sizeof(sockaddr_in);
        return address;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.length = sizeof(sockaddr_in6);
        return address;
    }
    return std::nullopt;
}

// Any family other than AF_INET is read as IPv6; inet_ntop refuses an unknown family, and this
// then throws.
std::string address_text(const sockaddr_storage& storage) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* bytes =
        storage.ss_family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr);
    if (!::inet_ntop(storage.ss_family, bytes, text, sizeof text)) throw OsError(errno);
    return text;
}

class TcpListener final : public Listener {
  public:
    TcpListener(SocketFd fd, std::uint16_t port) : m_fd(std::move(fd)), m_port(port) {}

    std::uint16_t port() const override { return m_port; }

    // nullptr means no connection, because the deadline passed or the wakeup was woken; other
    // failures throw. Accepted sockets are non-blocking and close-on-exec like the others.
    std::unique_ptr<Connection> accept(Deadline deadline, const Wakeup* wakeup) override {
        for (;;) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            int fd = ::accept4(m_fd.get(), reinterpret_cast<sockaddr*>(&peer), &length,
                               SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                SocketFd owned(fd);
                return std::make_unique<TcpConnection>(std::move(owned), address_text(peer));
            }
            if (errno == EINTR) continue;
            if (!would_block(errno)) throw OsError(errno);
            try {
                if (!wait_ready_unless_woken(m_fd.get(), POLLIN, deadline, wakeup)) return nullptr;
            } catch (const OsError& error) {
                if (error.code() == ETIMEDOUT) return nullptr;
                throw;
            }
        }
    }

  private:
    SocketFd m_fd;
    std::uint16_t m_port;
};

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// The same lookup as for network printers, but failures become AddressError; an empty list gives
// an AddressError with empty text.
AddrInfoList resolve(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    AddrInfoList list(found);
    if (status == EAI_SYSTEM) throw AddressError(os_error_text(errno));
    if (status != 0) throw AddressError(::gai_strerror(status));
    if (!list) throw AddressError("");
    return list;
}

// Any family other than AF_INET is read as IPv6.
std::uint16_t port_of(const sockaddr_storage& storage) {
    return storage.ss_family == AF_INET
               ? ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port)
               : ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
}

sockaddr_storage local_address_of(const SocketFd& fd) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        throw OsError(errno);
    }
    return local;
}

// A non-blocking connect finishes when the socket turns writable; its result is SO_ERROR.
void connect_by(const SocketFd& fd, const sockaddr* address, socklen_t length, Deadline deadline) {
    if (::connect(fd.get(), address, length) == 0) return;
    if (errno != EINPROGRESS) throw OsError(errno);
    wait_ready(fd.get(), POLLOUT, deadline);
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) throw OsError(error);
}

}  // namespace

std::shared_ptr<Wakeup> make_wakeup() { return std::make_shared<EventWakeup>(); }

// Port 0 lets the system choose; the real port is read back with getsockname, so port() answers
// it. SO_REUSEADDR allows binding again while old connections on the port linger.
std::unique_ptr<Listener> listen_tcp(const std::string& address, std::uint16_t port, int backlog) {
    std::optional<SocketAddress> bind_to = parse_address(address, port);
    // Only a literal address can be bound; any other text is EINVAL.
    if (!bind_to) throw OsError(EINVAL);
    SocketFd fd = open_socket(bind_to->family(), SOCK_STREAM);
    int on = 1;
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd.get(), bind_to->get(), bind_to->length) != 0 ||
        ::listen(fd.get(), backlog) != 0) {
        throw OsError(errno);
    }
    std::uint16_t bound_port = port_of(local_address_of(fd));
    return std::make_unique<TcpListener>(std::move(fd), bound_port);
}

std::unique_ptr<Connection> connect_tcp(const std::string& host, std::uint16_t port,
                                        Deadline deadline) {
    // Only the first resolved address is tried.
    AddrInfoList addresses = resolve(host, port);
    const addrinfo& first = *addresses;
    SocketFd fd = open_socket(first.ai_family, SOCK_STREAM);
    connect_by(fd, first.ai_addr, first.ai_addrlen, deadline);
    sockaddr_storage peer{};
    // The copy is bounded by the storage size.
    std::memcpy(&peer, first.ai_addr, std::min<std::size_t>(first.ai_addrlen, sizeof peer));
    return std::make_unique<TcpConnection>(std::move(fd), address_text(peer));
}

// Gives the usual form of a literal address, for example "0:0:0:0:0:0:0:1" becomes "::1"; the NUL
// check keeps c_str() from cutting the text short.
std::optional<std::string> standard_address_text(const std::string& text) {
    if (text.find('\0') != std::string::npos) return std::nullopt;
    std::optional<SocketAddress> address = parse_address(text, 0);
    if (!address) return std::nullopt;
    return address_text(address->storage);
}

// Answers the local address of the interface the system would route through, or nullopt when the
// text is not a literal address, no route exists or any call fails.
std::optional<std::string> local_address_towards(const std::string& address, std::uint16_t port) {
    std::optional<SocketAddress> target = parse_address(address, port);
    if (!target) return std::nullopt;
    try {
        // A datagram socket's connect only picks the route; nothing goes out.
        SocketFd fd = open_socket(target->family(), SOCK_DGRAM);
        if (::connect(fd.get(), target->get(), target->length) != 0) return std::nullopt;
        return address_text(local_address_of(fd));
    } catch (const OsError&) {
        return std::nullopt;
    }
}

// IPv4 only, from interfaces that are up and not loopback; entries without an address are skipped,
// and freeifaddrs runs through owned even when address_text throws.
std::vector<std::string> interface_ipv4_addresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) throw OsError(errno);
    std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owned(list, &::freeifaddrs);
    std::vector<std::string> addresses;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        sockaddr_storage storage{};
        std::memcpy(&storage, entry->ifa_addr, sizeof(sockaddr_in));
        addresses.push_back(address_text(storage));
    }
    return addresses;
}

}  // namespace dafrel::platform
