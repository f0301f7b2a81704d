#pragma once
// TCP listeners on 127.0.0.1 for tests: the system picks the port, the serving body runs on its
// own thread, and the listener's end wakes and joins it whatever the test did.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace dafrel::testing {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd;
};

inline sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket bound to a free loopback port; listening only when asked.
inline FileDescriptor bind_loopback(std::uint16_t& port, int receive_buffer = 0) {
    FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) throw std::runtime_error("socket failed");
    if (receive_buffer > 0) {
        ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in address = loopback_address(0);
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return socket;
}

class LoopbackListener {
  public:
    struct Options {
        int backlog = 8;
        int receive_buffer = 0;  // bytes; 0 keeps the system's size
    };
    using Body = std::function<void(std::stop_token, int listen_fd)>;

    explicit LoopbackListener(Options options)
        : m_socket(bind_loopback(m_port, options.receive_buffer)) {
        if (::listen(m_socket.get(), options.backlog) != 0)
            throw std::runtime_error("listen failed");
    }
    LoopbackListener() : LoopbackListener(Options{}) {}
    ~LoopbackListener() {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            ::shutdown(m_socket.get(), SHUT_RDWR);  // wakes a body still waiting in accept
            m_thread.join();
        }
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t port() const { return m_port; }

    void serve(Body body) {
        m_thread = std::jthread(
            [this, body = std::move(body)](std::stop_token stop) { body(stop, m_socket.get()); });
    }

  private:
    std::uint16_t m_port = 0;
    FileDescriptor m_socket;
    std::jthread m_thread;
};

inline FileDescriptor accept_one(int listen_fd) {
    return FileDescriptor(::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC));
}

// Reads until the peer closes; gives up after `limit` without data so a test cannot hang here.
inline std::vector<std::uint8_t> read_to_end(
    int fd, std::chrono::seconds limit = std::chrono::seconds(60)) {
    timeval timeout{static_cast<time_t>(limit.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::vector<std::uint8_t> received;
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
        if (count <= 0) break;
        received.insert(received.end(), chunk, chunk + count);
    }
    return received;
}

inline void wait_for_stop(const std::stop_token& stop) {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Connections past a full accept queue (backlog 0) get no answer to their SYN, like a printer that
// is switched off. Keep the returned sockets open while the queue must stay full.
inline std::vector<FileDescriptor> fill_accept_queue(std::uint16_t port) {
    std::vector<FileDescriptor> fillers;
    for (int i = 0; i < 16; ++i) {
        FileDescriptor filler(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        sockaddr_in address = loopback_address(port);
        ::connect(filler.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd watch{filler.get(), POLLOUT, 0};
        bool answered = ::poll(&watch, 1, 200) > 0;
        fillers.push_back(std::move(filler));
        if (!answered) return fillers;
    }
    throw std::runtime_error("the accept queue never filled");
}

}  // namespace dafrel::testing
