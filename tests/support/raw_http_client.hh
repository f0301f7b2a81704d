#pragma once
// A plain TCP client on 127.0.0.1 for server tests: sends raw bytes, reads raw bytes.
#include <poll.h>

#include <chrono>
#include <string>
#include <string_view>

#include "loopback_listener.hh"

namespace dafrel::testing {

class RawClient {
  public:
    explicit RawClient(std::uint16_t port)
        : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = loopback_address(port);
        if (::connect(m_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("connect failed");
        }
    }

    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t sent = ::send(m_socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;  // the server may close early; the answer tells
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }

    // Everything until the server closes (or a reset), giving up after `limit` of silence.
    std::string read_all(std::chrono::seconds limit = std::chrono::seconds(20)) {
        auto bytes = read_to_end(m_socket.get(), limit);
        return {bytes.begin(), bytes.end()};
    }

    // True when something (a byte or the end) arrived within `wait`.
    bool readable_within(std::chrono::milliseconds wait) {
        pollfd watch{m_socket.get(), POLLIN, 0};
        return ::poll(&watch, 1, static_cast<int>(wait.count())) > 0;
    }

    // Closes with a reset instead of an orderly end.
    void reset() {
        linger hard{1, 0};
        ::setsockopt(m_socket.get(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        m_socket.reset();
    }

    int fd() const { return m_socket.get(); }

  private:
    FileDescriptor m_socket;
};

// One request, its whole answer.
inline std::string exchange(std::uint16_t port, std::string_view request) {
    RawClient client(port);
    client.send(request);
    return client.read_all();
}

}  // namespace dafrel::testing
