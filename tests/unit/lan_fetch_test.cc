// The request client against loopback peers scripted byte by byte.
#include "lan/lan_fetch.hh"

#include <gtest/gtest.h>

#include <future>

#include "../support/loopback_listener.hh"
#include "command_test_support.hh"
#include "platform/system_error.hh"

namespace dafrel {
namespace {

using namespace std::chrono_literals;
using lan::LanFetchLimits;
using lan::LanFetchReply;
using testing::FileDescriptor;
using testing::LoopbackListener;

// Copies a library text constant into a std::string, so each expectation compares two strings of
// the same type, and a failure prints the text itself.
std::string text_of(std::string_view view) { return std::string(view); }

// Builds the expected timeout text through platform::OsError, so the tests match whatever that
// wrapper produces for ETIMEDOUT rather than a spelled-out message.
std::string timed_out_text() { return platform::OsError(ETIMEDOUT).what(); }

// A failure before the request went out whole: the other side cannot have carried it out.
std::string not_sent(const std::string& system_text) {
    // The prefix and the system text are joined with nothing between them. For example,
    // not_sent(OsError(ECONNREFUSED).what()) is lan::not_sent_text followed directly by the
    // refusal text.
    return std::string(lan::not_sent_text) + system_text;
}

// Loops because send may take fewer bytes than it was offered. MSG_NOSIGNAL turns a write to a
// closed peer into an error return instead of SIGPIPE. On any error or a zero return it stops
// quietly, so a client that has gone simply ends the peer's script.
void send_text(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Reads one request: the head, then as many body bytes as its Content-Length says.
std::string read_request(int fd) {
    std::string received;
    char chunk[65536];
    for (;;) {
        // The head is complete once the blank line is in. Only then can the body length be read,
        // and the length search runs over everything received so far.
        std::size_t blank = received.find("\r\n\r\n");
        if (blank != std::string::npos) {
            std::size_t at = received.find("Content-Length: ");
            // 16 is the length of "Content-Length: ". std::stoul stops at the "\r" after the
            // digits. Without the header the body length is 0, as for the client's GET-less bodies
            // of size zero.
            std::size_t length = at == std::string::npos ? 0 : std::stoul(received.substr(at + 16));
            // Example: with the blank line found at 96 and a length of 2, the function returns
            // once 96 + 4 + 2 = 102 bytes have arrived.
            if (received.size() >= blank + 4 + length) return received;
        }
        ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // On end of stream or error, whatever was read so far is returned, so a client that stops
        // early still lets the peer finish.
        if (got <= 0) return received;
        received.append(chunk, static_cast<std::size_t>(got));
    }
}

// A main till that reads the request, answers `reply` and closes; the request is kept.
class ScriptedPeer {
  public:
    explicit ScriptedPeer(std::string reply) {
        // The lambda runs on the listener's serving thread. It sets the promise before it sends
        // the reply, so request() can block until the client's request has fully arrived. When
        // connection goes out of scope the socket closes, and that close is how the client learns
        // where a reply without Content-Length ends.
        m_peer.serve([this, reply = std::move(reply)](std::stop_token, int listen_fd) {
            FileDescriptor connection = testing::accept_one(listen_fd);
            m_request.set_value(read_request(connection.get()));
            send_text(connection.get(), reply);
        });
    }
    std::uint16_t port() const { return m_peer.port(); }
    // Callable only once per peer: a second get_future on the same promise throws
    // std::future_error.
    std::string request() { return m_request.get_future().get(); }

  private:
    // Declared before m_peer, so it is destroyed after it and outlives the serving thread's lambda
    // that sets it.
    std::promise<std::string> m_request;
    LoopbackListener m_peer;
};

// Every call targets the loopback host, the cashier API path and the token "secret". Only the
// port, body, timeout and limits vary between tests.
LanFetchReply fetch(std::uint16_t port, const std::string& body = "{}",
                    std::chrono::milliseconds timeout = 2000ms, const LanFetchLimits& limits = {}) {
    return lan::lan_fetch_request("127.0.0.1", port, "/lan/api/cashier", "secret", body, timeout,
                                  limits);
}

// The error text of a fetch that must fail.
std::string failure_of(const std::function<LanFetchReply()>& run) {
    // A fetch that returns is itself a test failure, recorded along with its status. In that case
    // the function returns an empty string, so the caller's comparison fails as well. Exceptions
    // other than LanFetchError propagate to gtest.
    try {
        LanFetchReply reply = run();
        ADD_FAILURE() << "answered status " << reply.status;
    } catch (const lan::LanFetchError& error) {
        return error.what();
    }
    return {};
}

TEST(LanFetch, SendsTheRequestHeadByteForByteAndAnswersStatusAndBody) {
    // The body holds non-ASCII UTF-8, so the expected Content-Length is body.size() in bytes, not
    // the count of characters.
    std::string body = "{\"name\":\"شاي بالنعناع\"}";
    // The reply carries no Content-Length, so the client must take everything up to the close as
    // the body.
    ScriptedPeer peer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"ok\":true}");
    LanFetchReply reply = fetch(peer.port(), body);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "{\"ok\":true}");
    // The whole head is compared, which fixes both the header order and the Host line, and the
    // Host line includes the port.
    EXPECT_EQ(peer.request(),
              "POST /lan/api/cashier HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) +
                  "\r\nContent-Type: application/json\r\n"
                  "Authorization: Bearer secret\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

TEST(LanFetch, AnEmptyTokenStillWritesTheAuthorizationLine) {
    ScriptedPeer peer("HTTP/1.1 204 No Content\r\n\r\n");
    LanFetchReply reply =
        lan::lan_fetch_request("127.0.0.1", peer.port(), "/lan/api/ping", "", "", 1000ms);
    EXPECT_EQ(reply.status, 204);
    EXPECT_EQ(reply.body, "");
    // An empty token still gives "Bearer " with its trailing space, and an empty body gives
    // "Content-Length: 0".
    EXPECT_NE(peer.request().find("\r\nAuthorization: Bearer \r\nContent-Length: 0\r\n"),
              std::string::npos);
}

struct RefusalCase {
    std::string host;
    std::string path;
    std::string token;
    // nullopt means the request may go out. Otherwise this holds the refusal text constant that
    // lan_fetch_refusal is expected to return.
    std::optional<std::string_view> refusal;
};

class LanFetchRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LanFetchRefusal, OnlyShopAddressesAndApiPathsGoOut) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(lan::lan_fetch_refusal(c.host, c.path, c.token), c.refusal)
        << c.host << " " << c.path;
}

const std::string api = "/lan/api/cashier";

// In this table, hosts pass only as four plain decimal parts inside 10/8, 172.16–172.31,
// 192.168/16, 127/8 or 169.254/16. The cases 172.15 and 172.32 sit just outside the 172 range.
// Names, padding spaces, short forms, hex, an octet above 255, IPv6 and the empty string are
// unparseable. Paths must begin with "/lan/api/", slash included. A space or line break in the
// path is refused, and so is a line break in the token, while a space in the token passes.
INSTANTIATE_TEST_SUITE_P(
    Table, LanFetchRefusal,
    ::testing::Values(
        RefusalCase{"192.168.1.20", api, "t", std::nullopt},
        RefusalCase{"10.0.0.7", api, "t", std::nullopt},
        RefusalCase{"127.0.0.1", api, "", std::nullopt},
        RefusalCase{"172.16.0.1", api, "t", std::nullopt},
        RefusalCase{"172.31.255.254", api, "t", std::nullopt},
        RefusalCase{"169.254.3.4", api, "t", std::nullopt},
        RefusalCase{"172.32.0.1", api, "t", lan::outside_shop_text},
        RefusalCase{"172.15.0.1", api, "t", lan::outside_shop_text},
        RefusalCase{"8.8.8.8", api, "t", lan::outside_shop_text},
        RefusalCase{"192.169.0.1", api, "t", lan::outside_shop_text},
        RefusalCase{"0.0.0.0", api, "t", lan::outside_shop_text},
        RefusalCase{"till.local", api, "t", lan::bad_address_text},
        RefusalCase{"localhost", api, "t", lan::bad_address_text},
        RefusalCase{" 192.168.1.20", api, "t", lan::bad_address_text},
        RefusalCase{"192.168.1.20 ", api, "t", lan::bad_address_text},
        RefusalCase{"127.1", api, "t", lan::bad_address_text},
        RefusalCase{"0x7f.0.0.1", api, "t", lan::bad_address_text},
        RefusalCase{"10.0.0.256", api, "t", lan::bad_address_text},
        RefusalCase{std::string("127.0.0.1\0.8", 11), api, "t", lan::bad_address_text},
        RefusalCase{"::1", api, "t", lan::bad_address_text},
        RefusalCase{"", api, "t", lan::bad_address_text},
        RefusalCase{"192.168.1.20", "/lan/api/", "t", std::nullopt},
        RefusalCase{"192.168.1.20", "/lan/api", "t", lan::bad_request_text},
        RefusalCase{"192.168.1.20", "/lan/apix/cashier", "t", lan::bad_request_text},
        RefusalCase{"192.168.1.20", "/other", "t", lan::bad_request_text},
        RefusalCase{"192.168.1.20", "/lan/api/a b", "t", lan::bad_request_text},
        RefusalCase{"192.168.1.20", "/lan/api/a\r\nX-Evil: 1", "t", lan::bad_request_text},
        RefusalCase{"192.168.1.20", "/lan/api/a\nb", "t", lan::bad_request_text},
        RefusalCase{"192.168.1.20", api, "a\r\nX-Evil: 1", lan::bad_request_text},
        RefusalCase{"192.168.1.20", api, "a\nb", lan::bad_request_text},
        RefusalCase{"192.168.1.20", api, "with space", std::nullopt}));

TEST(LanFetch, ARefusedRequestOpensNoConnection) {
    // The expected text is the refusal constant alone, without the not_sent prefix, so the refusal
    // comes before any network step could fail.
    EXPECT_EQ(failure_of([] { return lan::lan_fetch_request("8.8.8.8", 80, api, "", "", 100ms); }),
              text_of(lan::outside_shop_text));
}

class LanFetchTimeout
    : public ::testing::TestWithParam<std::pair<std::uint64_t, std::chrono::milliseconds>> {};

// The table clamps the value to the range 100–30000 ms. 0 and 100 become 100 ms, 101 stays 101 ms,
// and 60000 and UINT64_MAX become 30000 ms without overflowing.
TEST_P(LanFetchTimeout, ClampsToOneTenthOfASecondToHalfAMinute) {
    EXPECT_EQ(lan::lan_fetch_timeout(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LanFetchTimeout,
    ::testing::Values(std::pair{std::uint64_t{0}, 100ms}, std::pair{std::uint64_t{100}, 100ms},
                      std::pair{std::uint64_t{101}, 101ms}, std::pair{std::uint64_t{1000}, 1000ms},
                      std::pair{std::uint64_t{30000}, 30000ms},
                      std::pair{std::uint64_t{60000}, 30000ms}, std::pair{UINT64_MAX, 30000ms}));

TEST(LanFetch, ASilentPeerEndsAtTheTimeOut) {
    LoopbackListener peer;
    // The peer accepts the connection and then holds it without reading or answering until the
    // test stops it.
    peer.serve([](std::stop_token stop, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        testing::wait_for_stop(stop);
    });
    auto started = std::chrono::steady_clock::now();
    // lan_fetch_timeout(0) is 100 ms by the table above. The small body goes out whole, so the
    // timeout text carries no not_sent prefix.
    EXPECT_EQ(failure_of([&] { return fetch(peer.port(), "{}", lan::lan_fetch_timeout(0)); }),
              timed_out_text());
    auto took = std::chrono::steady_clock::now() - started;
    // The lower bound allows a little timer slack below 100 ms, and the upper bound leaves room
    // for a slow machine.
    EXPECT_GE(took, 95ms);
    EXPECT_LT(took, 1500ms);
}

struct ReplyCase {
    std::string name;
    std::string reply;
    std::optional<LanFetchReply> answer;  // nullopt: "رد غير مفهوم"
};

class LanFetchReplyForm : public ::testing::TestWithParam<ReplyCase> {};

// A case with no answer expects the unreadable-reply error. A case with an answer compares both
// its status and its body.
TEST_P(LanFetchReplyForm, ReadsTheStatusWordAndTheBodyAfterTheBlankLine) {
    ScriptedPeer peer(GetParam().reply);
    if (GetParam().answer) {
        LanFetchReply reply = fetch(peer.port());
        EXPECT_EQ(reply.status, GetParam().answer->status);
        EXPECT_EQ(reply.body, GetParam().answer->body);
    } else {
        EXPECT_EQ(failure_of([&] { return fetch(peer.port()); }),
                  text_of(lan::unreadable_reply_text));
    }
}

// In this table the status is the number after exactly one space and must fit in 16 bits, so 65536
// fails, and a leading "+" is accepted. Headers are not interpreted, so the body is every byte
// after the blank line up to the close, whatever Content-Length or Transfer-Encoding say. Invalid
// UTF-8 is accepted in the head but refused in the body.
INSTANTIATE_TEST_SUITE_P(
    Table, LanFetchReplyForm,
    ::testing::Values(
        ReplyCase{"UnauthorizedWithReason",
                  "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\n"
                  "Content-Length: 17\r\n\r\n{\"error\":\"token\"}",
                  LanFetchReply{401, "{\"error\":\"token\"}"}},
        ReplyCase{"EmptyBody", "HTTP/1.1 200 OK\r\n\r\n", LanFetchReply{200, ""}},
        ReplyCase{"NoReasonPhrase", "HTTP/1.1 503\r\n\r\n[]", LanFetchReply{503, "[]"}},
        ReplyCase{"PlusSign", "HTTP/1.1 +200 OK\r\n\r\nx", LanFetchReply{200, "x"}},
        ReplyCase{"ArabicBody", "HTTP/1.1 200 OK\r\n\r\n\"تم\"", LanFetchReply{200, "\"تم\""}},
        ReplyCase{"HeadersNotInterpreted",
                  "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\nabcd",
                  LanFetchReply{200, "abcd"}},
        ReplyCase{"InvalidUtf8InTheHead", "HTTP/1.1 200 \xff\xfe\r\n\r\nok",
                  LanFetchReply{200, "ok"}},
        ReplyCase{"NoBlankLine", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n",
                  std::nullopt},
        ReplyCase{"NothingAtAll", "", std::nullopt},
        ReplyCase{"InvalidUtf8Body", "HTTP/1.1 200 OK\r\n\r\n{\"a\":\"\xc3\x28\"}", std::nullopt},
        ReplyCase{"StatusNotANumber", "HTTP/1.1 OK\r\n\r\n{}", std::nullopt},
        ReplyCase{"StatusTooLarge", "HTTP/1.1 65536 Big\r\n\r\n{}", std::nullopt},
        ReplyCase{"DoubleSpace", "HTTP/1.1  200 OK\r\n\r\n{}", std::nullopt},
        ReplyCase{"NoSpace", "HTTP/1.1\r\n\r\n{}", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(LanFetch, ARefusedPortSaysNothingWasSent) {
    std::uint16_t port = 0;
    // The socket is bound but never listening. bind_loopback fills in port through its reference
    // parameter, and a connect to it is refused.
    FileDescriptor bound_not_listening = testing::bind_loopback(port);
    // The refusal happens before any byte went out, so the system text carries the not_sent
    // prefix.
    EXPECT_EQ(failure_of([&] { return fetch(port); }),
              not_sent(platform::OsError(ECONNREFUSED).what()));
}

TEST(LanFetch, AResetAfterTheWholeRequestWentIsTheSystemsTextAlone) {
    LoopbackListener peer;
    peer.serve([](std::stop_token, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        read_request(connection.get());
        // SO_LINGER with l_onoff 1 and l_linger 0 makes the close at the end of the scope send a
        // reset instead of an orderly FIN.
        linger reset{1, 0};
        ::setsockopt(connection.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });
    // The whole request was already read, so the reset text comes without the not_sent prefix.
    EXPECT_EQ(failure_of([&] { return fetch(peer.port()); }), platform::OsError(ECONNRESET).what());
}

TEST(LanFetch, APeerTricklingBytesIsStoppedAtTheExchangeDeadline) {
    LoopbackListener peer;
    peer.serve([](std::stop_token stop, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        read_request(connection.get());
        send_text(connection.get(), "HTTP/1.1 200 OK\r\n\r\n");
        // One byte every 20 ms keeps each read well inside the 1000 ms timeout. Only the 600 ms
        // exchange limit, which covers the whole exchange, can end it.
        while (!stop.stop_requested()) {
            send_text(connection.get(), "x");
            std::this_thread::sleep_for(20ms);
        }
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_of([&] { return fetch(peer.port(), "{}", 1000ms, {.exchange = 600ms}); }),
              timed_out_text());
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 550ms);
    EXPECT_LT(took, 3s);
}

TEST(LanFetch, AReplyPastTheCapIsRefusedBeforeItIsAllRead) {
    LoopbackListener peer;
    peer.serve([](std::stop_token stop, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        read_request(connection.get());
        send_text(connection.get(), "HTTP/1.1 200 OK\r\n\r\n");
        std::string block(64 * 1024, 'x');
        // Endless: only the client's cap ends this exchange.
        while (!stop.stop_requested()) {
            // The peer stops once a send fails, which happens after the client has closed its
            // side.
            if (::send(connection.get(), block.data(), block.size(), MSG_NOSIGNAL) <= 0) return;
        }
    });
    // The peer's reply has no end, so the client must stop at the 1 MiB cap with
    // reply_too_large_text instead of reading on.
    EXPECT_EQ(
        failure_of([&] { return fetch(peer.port(), "{}", 2000ms, {.max_reply_bytes = 1 << 20}); }),
        text_of(lan::reply_too_large_text));
}

TEST(LanFetch, AReplyExactlyAtTheCapIsKept) {
    std::string head = "HTTP/1.1 200 OK\r\n\r\n";
    // The head is 19 bytes, so the reply is 19 + 4077 = 4096 bytes, exactly the cap. The cap
    // counts head and body bytes together, and a reply equal to it is kept.
    ScriptedPeer peer(head + std::string(4096 - head.size(), 'y'));
    LanFetchReply reply = fetch(peer.port(), "{}", 2000ms, {.max_reply_bytes = 4096});
    EXPECT_EQ(reply.body.size(), 4096 - head.size());
}

TEST(LanFetch, APeerThatNeverReadsEndsAtTheTimeOut) {
    // The small receive buffer, together with a peer that never reads, makes the client's send
    // block early.
    LoopbackListener peer({.backlog = 8, .receive_buffer = 4096});
    peer.serve([](std::stop_token stop, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        testing::wait_for_stop(stop);
    });
    std::string body(16 << 20, 'b');
    auto started = std::chrono::steady_clock::now();
    // After 300 ms the 16 MiB body is still unsent, so the timeout text carries the not_sent
    // prefix.
    EXPECT_EQ(failure_of([&] { return fetch(peer.port(), body, 300ms); }),
              not_sent(timed_out_text()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(LanFetch, AResetWhileSendingSaysNothingWasSentAndTheProcessLives) {
    LoopbackListener peer;
    peer.serve([](std::stop_token, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        char some[1024];
        ::recv(connection.get(), some, sizeof some, 0);
        linger reset{1, 0};
        ::setsockopt(connection.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });
    std::string body(32 << 20, 'b');
    std::string error = failure_of([&] { return fetch(peer.port(), body, 2000ms); });
    // Which of the two errors comes first depends on when the kernel reports the reset. Both carry
    // the not_sent prefix. Reaching this check at all shows the write to a reset socket did not
    // end the process.
    EXPECT_TRUE(error == not_sent(platform::OsError(ECONNRESET).what()) ||
                error == not_sent(platform::OsError(EPIPE).what()))
        << error;
}

TEST(LanFetch, TheCommandAnswersStatusAndBodyOrTheErrorText) {
    ScriptedPeer peer("HTTP/1.1 200 OK\r\n\r\n{\"n\":1}");
    test_support::CommandHost host;
    Json args = {{"host", "127.0.0.1"}, {"port", peer.port()}, {"path", "/lan/api/ping"},
                 {"token", "t"},        {"body", "{}"},        {"timeoutMs", 1000}};
    // The fetch is called by its command name, with JSON arguments, through the same host the
    // application uses. The timeout is passed as timeoutMs.
    auto answered = host.call("lan_fetch", args);
    ASSERT_TRUE(answered.ok) << answered.error;
    EXPECT_EQ(answered.value, (Json{{"status", 200}, {"body", "{\"n\":1}"}}));
    // The same arguments are reused with only the host changed, so the refusal is the only
    // difference between the two calls.
    args["host"] = "8.8.8.8";
    auto refused = host.call("lan_fetch", args);
    EXPECT_FALSE(refused.ok);
    // A refused fetch reaches the command's caller as an error whose text is the refusal constant.
    EXPECT_EQ(refused.error, text_of(lan::outside_shop_text));
}

}  // namespace
}  // namespace dafrel
