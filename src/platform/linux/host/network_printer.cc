// Raw TCP to a network receipt printer: one connection per job, nothing read back.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "lib/command_error.hh"
#include "os_error.hh"
#include "platform/platform.hh"

namespace dafrel::platform {
namespace {

// Texts shown to the user; the connect and send texts end in a separator, so failure() appends the
// OS error text straight after them.
constexpr std::string_view bad_address_text = "عنوان الطابعة غير صحيح";
constexpr std::string_view connect_failed_text = "تعذّر الاتصال بالطابعة: ";
constexpr std::string_view send_failed_text = "الطابعة لا ترد على الشبكة: ";

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// The result is the prefix followed by os_error_text, which always ends in " (os error N)".
CommandError failure(std::string_view prefix, int code) {
    return CommandError(std::string(prefix) + os_error_text(code));
}

// AI_NUMERICSERV with the decimal port string means no service-name lookup is made.
AddrInfoList resolve(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    AddrInfoList list(found);
    // EAI_SYSTEM means the cause is in errno; other codes get getaddrinfo's own text.
    if (status == EAI_SYSTEM) throw failure(std::string(bad_address_text) + ": ", errno);
    if (status != 0) {
        throw CommandError(std::string(bad_address_text) + ": " + gai_strerror(status));
    }
    // A lookup that succeeds with no address at all is still treated as a bad address.
    if (!list) throw CommandError(std::string(bad_address_text));
    return list;
}

// Non-blocking connect bounded by poll, then back to blocking writes.
void connect_within(const Socket& socket, const addrinfo& address,
                    std::chrono::milliseconds limit) {
    // The socket is non-blocking, so a connect not done at once fails with EINPROGRESS and is
    // finished by waiting for POLLOUT.
    if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) throw failure(connect_failed_text, errno);
        auto deadline = std::chrono::steady_clock::now() + limit;
        pollfd watch{socket.fd(), POLLOUT, 0};
        for (;;) {
            // ceil rounds up, so 0.4 ms left waits 1 ms instead of counting as expired; the time
            // left is worked out again after each EINTR.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) throw failure(connect_failed_text, ETIMEDOUT);
            int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) throw failure(connect_failed_text, errno);
        }
        int error = 0;
        socklen_t length = sizeof error;
        // A writable socket only means the attempt ended; SO_ERROR tells how, for example
        // ECONNREFUSED.
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) throw failure(connect_failed_text, error);
    }
    // Back to blocking mode, so SO_SNDTIMEO bounds each send.
    int flags = ::fcntl(socket.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw failure(connect_failed_text, errno);
    }
}

void set_send_timeout(const Socket& socket, std::chrono::milliseconds limit) {
    timeval value{};
    // 2500 ms becomes 2 s and 500000 µs.
    value.tv_sec = static_cast<time_t>(limit.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    if (::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) != 0) {
        throw CommandError(os_error_text(errno));
    }
}

// send may take fewer bytes than asked, so it is repeated from the first unsent byte until all are
// sent.
void write_all(const Socket& socket, std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a printer that resets the connection must not end the process.
        ssize_t count = ::send(socket.fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count >= 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (errno == EINTR) continue;
        // The send time-out reports itself as EAGAIN; say what happened instead.
        int error = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
        throw failure(send_failed_text, error);
    }
}

}  // namespace

// Only the first resolved address is tried. Once all bytes are sent, Socket's destructor closes
// the connection; nothing is read back, so success means the system took every byte, not that
// anything printed.
void send_to_network_printer(const std::string& host, std::uint16_t port,
                             std::span<const std::uint8_t> bytes,
                             const NetworkPrinterTimeouts& timeouts) {
    AddrInfoList addresses = resolve(host, port);
    const addrinfo& first = *addresses;
    // Created non-blocking so connect_within can bound the connect; it is switched back to
    // blocking afterwards.
    Socket socket(::socket(first.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0) throw failure(connect_failed_text, errno);
    connect_within(socket, first, timeouts.connect);
    set_send_timeout(socket, timeouts.send);
    write_all(socket, bytes);
}

}  // namespace dafrel::platform
