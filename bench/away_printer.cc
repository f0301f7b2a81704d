// A network receipt printer on 127.0.0.1 that the printer bench sends away and brings back. It
// prints "port N" once, then reads commands, one a line, and answers each with "ok":
//   blackhole  connections are never answered (a full accept queue that is never accepted)
//   refuse     nothing listens: connections are refused at once
//   back       jobs are taken again; each ended job prints "job <bytes> <its first 12 in hex>"
//   quit
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Guards stdout so a job line from the taker thread and an "ok" reply from main are never
// interleaved within one line.
std::mutex output;

void say(const std::string& line) {
    std::lock_guard lock(output);
    // std::endl flushes, so a reader on a pipe sees each line as soon as it is said.
    std::cout << line << std::endl;
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds a TCP listener on loopback. On the first call port is 0 and the kernel picks one; the
// chosen number is written back through port, so later calls rebind the same port. Throws if bind
// or listen fails.
int listening(std::uint16_t& port, int backlog) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets back() and blackhole() bind the port again right after close_all() closed the previous
    // listener.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0) {
        throw std::runtime_error("cannot listen on the printer's port");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Lowercase hex of at most the first 12 bytes, two digits each; bytes 0x1B 0x40 give "1b40". A job
// with no bytes gives "-".
std::string hex_start(const std::vector<std::uint8_t>& job) {
    std::string text;
    // Two hex digits plus the terminating null that snprintf writes.
    char pair[3];
    for (std::size_t i = 0; i < job.size() && i < 12; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", job[i]);
        text += pair;
    }
    return text.empty() ? "-" : text;
}

class Printer {
  public:
    Printer() {
        m_listen = listening(m_port, 64);
        start_taking();
    }
    ~Printer() { close_all(); }
    std::uint16_t port() const { return m_port; }

    // Listens with backlog 0 and never accepts, then queues nonblocking filler connections until
    // one stays pending, which shows the queue is full.
    void blackhole() {
        close_all();
        m_listen = listening(m_port, 0);
        // Connections past the full queue get no answer to their SYN.
        for (int i = 0; i < 16; ++i) {
            int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in address = loopback(m_port);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            // Fillers stay open so their queued connections keep filling the queue; close_all()
            // closes them.
            m_fillers.push_back(filler);
            pollfd watch{filler, POLLOUT, 0};
            // A poll timeout of 200 ms with no writability means the handshake never completed, so
            // the queue is full. If all 16 fillers connect, the method throws.
            if (::poll(&watch, 1, 200) == 0) return;
        }
        throw std::runtime_error("the accept queue never filled");
    }
    void refuse() { close_all(); }
    void back() {
        close_all();
        m_listen = listening(m_port, 64);
        start_taking();
    }

  private:
    void start_taking() {
        // Captures the descriptor by value, so the thread keeps using the listener it was started
        // with even after m_listen is replaced.
        m_taker = std::thread([fd = m_listen] {
            for (;;) {
                int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                // accept4 fails once close_all() shuts the listener down, and that ends the
                // thread.
                if (connection < 0) return;
                std::vector<std::uint8_t> job;
                std::uint8_t chunk[65536];
                for (;;) {
                    ssize_t count = ::recv(connection, chunk, sizeof chunk, 0);
                    // One job is the whole stream: it ends when the sender closes (0) or on a
                    // receive error.
                    if (count <= 0) break;
                    job.insert(job.end(), chunk, chunk + count);
                }
                ::close(connection);
                if (!job.empty()) say("job " + std::to_string(job.size()) + " " + hex_start(job));
            }
        });
    }
    // Order matters: shutdown first wakes the blocked accept4 so join cannot hang, and the
    // listener is closed only after join so the thread never uses a closed descriptor.
    void close_all() {
        if (m_listen >= 0) ::shutdown(m_listen, SHUT_RDWR);
        if (m_taker.joinable()) m_taker.join();
        for (int filler : m_fillers) ::close(filler);
        m_fillers.clear();
        if (m_listen >= 0) ::close(m_listen);
        m_listen = -1;
    }

    std::uint16_t m_port = 0;
    int m_listen = -1;
    std::thread m_taker;
    std::vector<int> m_fillers;
};

}  // namespace

int main() {
    Printer printer;
    say("port " + std::to_string(printer.port()));
    // Unknown lines are skipped with no reply; only the four known commands are answered.
    for (std::string command; std::getline(std::cin, command);) {
        if (command == "blackhole")
            printer.blackhole();
        else if (command == "refuse")
            printer.refuse();
        else if (command == "back")
            printer.back();
        else if (command == "quit")
            break;
        else
            continue;
        say("ok " + command);
    }
    return 0;
}
