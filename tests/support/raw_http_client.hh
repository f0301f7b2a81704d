#pragma once
// A plain TCP client for server tests: sends raw bytes, reads raw bytes. It connects to
// 127.0.0.1 from a loopback address of its choice, as each phone on the shop network has an
// address of its own.
#include <poll.h>

#include <chrono>
#include <string>
#include <string_view>

#include "loopback_listener.hh"

namespace dafrel::testing {

// 127.0.0.n, for n from 1 to 254.
inline std::string loopback_peer(unsigned n) { return "127.0.0." + std::to_string(n); }

class RawClient {
  public:
    explicit RawClient(std::uint16_t port, const std::string& from = loopback_peer(1))
        : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
            ::bind(m_socket.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            throw std::runtime_error("bind to " + from + " failed");
        }
        sockaddr_in address = loopback_address(port);
        if (::connect(m_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("connect failed");
        }
    }

    // False when the server stopped the sending (a reset): a client that stops there, as most
    // do, never reads the answer.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t sent = ::send(m_socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;  // the server may close early; the answer tells
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Everything until the server closes (or a reset), giving up after `limit` of silence.
    std::string read_all(std::chrono::seconds limit = std::chrono::seconds(20)) {
        auto bytes = read_to_end(m_socket.get(), limit);
        return {bytes.begin(), bytes.end()};
    }

    // The answer as a browser reads it: the head, then as many bytes as its Content-Length
    // says, without waiting for the end. Shorter when the server closes first.
    std::string read_answer(std::chrono::seconds limit = std::chrono::seconds(20)) {
        timeval timeout{static_cast<time_t>(limit.count()), 0};
        ::setsockopt(m_socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string answer;
        char chunk[65536];
        for (;;) {
            auto head_end = answer.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                auto length_at = answer.find("Content-Length: ");
                if (length_at == std::string::npos || length_at > head_end) return answer;
                std::size_t length = std::stoul(answer.substr(length_at + 16));
                if (answer.size() >= head_end + 4 + length) return answer;
            }
            ssize_t count = ::recv(m_socket.get(), chunk, sizeof chunk, 0);
            if (count <= 0) return answer;
            answer.append(chunk, static_cast<std::size_t>(count));
        }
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
inline std::string exchange(std::uint16_t port, std::string_view request,
                            const std::string& from = loopback_peer(1)) {
    RawClient client(port, from);
    client.send(request);
    return client.read_all();
}

}  // namespace dafrel::testing
