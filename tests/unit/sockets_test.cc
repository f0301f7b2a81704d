// The socket seam on loopback: streams both ways, every wait ending at its deadline, the errors
// of a refused or lost peer, and sockets no child process inherits.
#include "platform/sockets.hh"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <set>

#include "../support/loopback_listener.hh"

namespace dafrel::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Copies the text's bytes, not its characters, so a UTF-8 string yields one element per byte.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Reads until exactly `size` bytes have arrived or the peer ends the stream. If the peer ends
// early, it returns the shorter text so the comparison fails instead of hanging.
std::string receive_text(Connection& connection, std::size_t size) {
    std::string text;
    std::vector<std::uint8_t> buffer(size);
    while (text.size() < size) {
        // Asking only for the remainder keeps the read from taking bytes that belong to a later
        // exchange. Each round gets a fresh five-second deadline.
        std::size_t got =
            connection.receive_some(std::span(buffer).first(size - text.size()), deadline_in(5s));
        if (got == 0) break;
        text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return text;
}

// The error code a call ends with, or a test failure when it ends well.
template <typename Call>
int os_error_of(Call call) {
    try {
        call();
    } catch (const OsError& error) {
        return error.code();
    }
    // The returned 0 is never a real errno, so a following EXPECT_EQ against an error code fails
    // as well.
    ADD_FAILURE() << "no OsError";
    return 0;
}

TEST(Sockets, AConnectionCarriesBytesBothWaysAndSeesThePeersEnd) {
    auto listener = listen_tcp("127.0.0.1", 0, 8);
    // Port 0 lets the system pick a free port, so the listener must report the one it was actually
    // given.
    ASSERT_NE(listener->port(), 0);
    auto client = connect_tcp("127.0.0.1", listener->port(), deadline_in(5s));
    auto served = listener->accept(deadline_in(5s));
    ASSERT_TRUE(served);

    auto request = bytes_of("POST /lan/api/ping\r\n");
    send_all(*client, request, 1s);
    EXPECT_EQ(receive_text(*served, request.size()), "POST /lan/api/ping\r\n");
    send_all(*served, bytes_of("طلب مقبول"), 1s);
    // The expected size is the UTF-8 byte count of the Arabic text, which is larger than its
    // letter count.
    EXPECT_EQ(receive_text(*client, std::string("طلب مقبول").size()), "طلب مقبول");

    // Closing the served end is an orderly shutdown, which the client sees as a zero-byte read
    // rather than an error.
    served.reset();
    std::uint8_t byte = 0;
    EXPECT_EQ(client->receive_some({&byte, 1}, deadline_in(5s)), 0u);
}

TEST(Sockets, AnIpv6ListenerTakesConnectionsOnItsAddress) {
    std::unique_ptr<Listener> listener;
    try {
        listener = listen_tcp("::1", 0, 8);
    } catch (const OsError& error) {
        // GTEST_SKIP returns from the test body, so the null listener is never used.
        GTEST_SKIP() << "no IPv6 loopback here: " << error.what();
    }
    auto client = connect_tcp("::1", listener->port(), deadline_in(5s));
    EXPECT_TRUE(listener->accept(deadline_in(5s)));
}

// The TCP sockets of this process whose own or peer's port is `port`, by descriptor.
std::vector<int> sockets_on_port(std::uint16_t port) {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // Each entry under /proc/self/fd is named by its descriptor number.
        int fd = std::stoi(entry.path().filename().string());
        sockaddr_storage mine{}, theirs{};
        socklen_t mine_length = sizeof mine, theirs_length = sizeof theirs;
        // A listening socket has no peer, so getpeername fails and it is skipped. Non-socket
        // descriptors fail getsockname and are skipped too. Only IPv4 passes, because the port is
        // then read through sockaddr_in.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &mine_length) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &theirs_length) != 0 ||
            mine.ss_family != AF_INET) {
            continue;
        }
        auto port_of = [](const sockaddr_storage& address) {
            return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
        };
        if (port_of(mine) == port || port_of(theirs) == port) found.push_back(fd);
    }
    return found;
}

// A small write after another must not wait for the peer's acknowledgement, on either end.
TEST(Sockets, BothEndsOfAConnectionSendSmallWritesAtOnce) {
    auto listener = listen_tcp("127.0.0.1", 0, 8);
    auto client = connect_tcp("127.0.0.1", listener->port(), deadline_in(5s));
    auto served = listener->accept(deadline_in(5s));
    ASSERT_TRUE(served);
    auto ends = sockets_on_port(listener->port());
    // The two ends are the client, whose peer port is the listener's, and the served socket, whose
    // own port is the listener's.
    ASSERT_EQ(ends.size(), 2u);
    for (int fd : ends) {
        int no_delay = 0;
        socklen_t length = sizeof no_delay;
        ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &no_delay, &length), 0);
        EXPECT_EQ(no_delay, 1) << "descriptor " << fd;
    }
}

// Each wait is cut at its deadline, neither much earlier nor much later.
TEST(Sockets, AcceptAndReceiveGiveUpAtTheirDeadlines) {
    auto listener = listen_tcp("127.0.0.1", 0, 8);
    auto started = Clock::now();
    // An accept that times out returns null. A receive that times out throws ETIMEDOUT instead, as
    // checked below.
    EXPECT_EQ(listener->accept(deadline_in(300ms)), nullptr);
    // The lower bound catches a wait that returns early. The loose upper bound tolerates slow
    // machines.
    EXPECT_GE(Clock::now() - started, 300ms);
    EXPECT_LT(Clock::now() - started, 3s);

    auto client = connect_tcp("127.0.0.1", listener->port(), deadline_in(5s));
    auto served = listener->accept(deadline_in(5s));
    ASSERT_TRUE(served);
    std::uint8_t byte = 0;
    started = Clock::now();
    EXPECT_EQ(os_error_of([&] {
                  client->receive_some({&byte, 1}, deadline_in(300ms));
              }),
              ETIMEDOUT);
    EXPECT_GE(Clock::now() - started, 300ms);
    EXPECT_LT(Clock::now() - started, 3s);
}

TEST(Sockets, AConnectThatIsNeverAnsweredEndsAtItsDeadline) {
    // With a zero backlog and its queue filled, the listener does not answer the handshake, so the
    // connect can only end by its deadline. `fillers` keeps those queued connections alive until
    // the test ends.
    dafrel::testing::LoopbackListener busy({.backlog = 0});
    auto fillers = dafrel::testing::fill_accept_queue(busy.port());
    auto started = Clock::now();
    EXPECT_EQ(os_error_of([&] { connect_tcp("127.0.0.1", busy.port(), deadline_in(300ms)); }),
              ETIMEDOUT);
    EXPECT_GE(Clock::now() - started, 300ms);
    EXPECT_LT(Clock::now() - started, 3s);
}

TEST(Sockets, ASendThatThePeerNeverTakesEndsAtItsDeadline) {
    auto listener = listen_tcp("127.0.0.1", 0, 8);
    auto client = connect_tcp("127.0.0.1", listener->port(), deadline_in(5s));
    auto served = listener->accept(deadline_in(5s));  // never reads
    // 64 MiB is far more than the socket buffers hold, so the send stalls once they fill, since
    // the served end never reads.
    std::vector<std::uint8_t> lots(64 * 1024 * 1024);
    auto started = Clock::now();
    EXPECT_EQ(os_error_of([&] { send_all(*client, lots, 300ms); }), ETIMEDOUT);
    EXPECT_LT(Clock::now() - started, 10s);
}

TEST(Sockets, RefusedAndLostPeersAreErrorsNotSignals) {
    std::uint16_t port = 0;
    // A port that is bound but not listening answers a connect with a refusal.
    auto bound_not_listening = dafrel::testing::bind_loopback(port);
    EXPECT_EQ(os_error_of([&] { connect_tcp("127.0.0.1", port, deadline_in(5s)); }), ECONNREFUSED);

    auto listener = listen_tcp("127.0.0.1", 0, 8);
    auto client = connect_tcp("127.0.0.1", listener->port(), deadline_in(5s));
    listener->accept(deadline_in(5s)).reset();  // the peer takes the connection and leaves
    // Without MSG_NOSIGNAL a send after the peer's reset raises SIGPIPE and ends this binary.
    std::vector<std::uint8_t> chunk(64 * 1024);
    int code = os_error_of([&] {
        // The first chunks can still land in local buffers, so up to 1000 sends are made until one
        // meets the reset. Timing decides whether that shows as EPIPE or ECONNRESET.
        for (int i = 0; i < 1000; ++i) send_all(*client, chunk, 1s);
    });
    EXPECT_TRUE(code == EPIPE || code == ECONNRESET) << code;
}

TEST(Sockets, NamesThatDoNotResolveAreAddressErrors) {
    EXPECT_THROW(connect_tcp("not a host", 9100, deadline_in(5s)), AddressError);
}

TEST(Sockets, AListenerNeedsAnAddressAndAFreePortAndItsPortIsFreeAgainOnceClosed) {
    // "localhost" is a name, not an address text, and listen_tcp is expected to reject it with
    // EINVAL rather than resolve it.
    EXPECT_EQ(os_error_of([] { listen_tcp("localhost", 0, 8); }), EINVAL);

    auto first = listen_tcp("127.0.0.1", 0, 8);
    std::uint16_t port = first->port();
    EXPECT_EQ(os_error_of([&] { listen_tcp("127.0.0.1", port, 8); }), EADDRINUSE);

    // A connection closed on the listener's side leaves the port in TIME_WAIT.
    auto client = connect_tcp("127.0.0.1", port, deadline_in(5s));
    first->accept(deadline_in(5s)).reset();
    first.reset();
    // Binding the port again can only pass while it is in TIME_WAIT if the listener allows such a
    // port to be reused.
    EXPECT_NO_THROW(listen_tcp("127.0.0.1", port, 8));
}

// A socket descriptor's link target begins with "socket:". Entries whose link cannot be read are
// skipped, such as one that closes while the directory is being walked.
std::set<int> open_sockets() {
    std::set<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().starts_with("socket:")) {
            fds.insert(std::stoi(entry.path().filename().string()));
        }
    }
    return fds;
}

TEST(Sockets, NoSocketIsInheritedByAProgramThisOneStarts) {
    std::set<int> before = open_sockets();
    auto listener = listen_tcp("127.0.0.1", 0, 8);
    auto client = connect_tcp("127.0.0.1", listener->port(), deadline_in(5s));
    auto served = listener->accept(deadline_in(5s));
    std::set<int> now = open_sockets();
    // Sockets open before the test, perhaps left by earlier tests, are excluded. The three new
    // ones are the listener, the client and the served end.
    int seen = 0;
    for (int fd : now) {
        if (before.contains(fd)) continue;
        ++seen;
        // FD_CLOEXEC closes the descriptor across exec, so a started program never receives it.
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "socket " << fd;
    }
    EXPECT_EQ(seen, 3);
}

TEST(Sockets, TheLocalAddressTowardsATargetIsTheRoutesOwn) {
    // Text that is not an address gives nullopt rather than an error.
    EXPECT_EQ(local_address_towards("127.0.0.1", 80), "127.0.0.1");
    EXPECT_EQ(local_address_towards("not an address", 80), std::nullopt);
}

}  // namespace
}  // namespace dafrel::platform

namespace dafrel::platform {
namespace {

TEST(Sockets, AddressTextsHaveOneStandardFormAndNamesHaveNone) {
    // The standard form compresses zero groups and lowercases hex digits. Names, empty text, zone
    // suffixes, out-of-range octets and embedded NUL bytes have no such form.
    EXPECT_EQ(standard_address_text("0:0::1"), "::1");
    EXPECT_EQ(standard_address_text("192.168.1.20"), "192.168.1.20");
    EXPECT_EQ(standard_address_text("::FFFF:10.0.0.1"), "::ffff:10.0.0.1");
    for (const std::string& text : std::vector<std::string>{
             "till.local", "", "::1%lo", "10.0.0.256", std::string("::1\0x", 5)}) {
        EXPECT_EQ(standard_address_text(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace dafrel::platform
