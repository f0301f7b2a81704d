// The shop-network server over real loopback sockets, with short limits: answers byte for byte,
// forwarding to a stand-in page, callers the page would refuse answered without it, the connection
// limits in all and per address, slow peers and floods, refusals the peer can read, resets, stop
// and start. Each client that stands for a device connects from a loopback address of its own.
#include "lan/lan_server.hh"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "../support/raw_http_client.hh"
#include "lan/connection_slots.hh"
#include "lan/http_response.hh"
#include "lan/sha256.hh"

namespace dafrel::lan {
namespace {

using namespace std::chrono_literals;
using dafrel::testing::exchange;
using dafrel::testing::loopback_peer;
using dafrel::testing::RawClient;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> compress(const std::string& text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<std::uint8_t> out(size);
    BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

const std::string big_file(8 * 1024 * 1024, 'z');

AssetLookup fake_pages() {
    static const std::map<std::string, std::vector<std::uint8_t>> files = {
        {"/index.html", compress("<!doctype html><p>app</p>")},
        {"/assets/app.js", compress("console.log(1)")},
        {"/big.bin", compress(big_file)},
    };
    return [](std::string_view path) -> std::optional<std::span<const std::uint8_t>> {
        auto it = files.find(std::string(path));
        if (it == files.end()) return std::nullopt;
        return std::span<const std::uint8_t>(it->second);
    };
}

// A paired tablet's token and a paired till's device id.
const std::string paired_token(64, 'e');
const std::string paired_till = "C0123456789AB";

// The paired tablet asking for the tables, as a waiter's phone polls.
const std::string paired_poll =
    "GET /lan/api/tables HTTP/1.1\r\nHost: 192.168.1.10:8765\r\nAuthorization: Bearer " +
    paired_token + "\r\n\r\n";

// The paired devices as the page's table holds them; counts how often it was asked.
class PairedDouble : public PairedDevices {
  public:
    bool knows_tablet(const std::string& token_hash) override {
        ask();
        return token_hash == sha256_hex(paired_token);
    }
    bool knows_till(const std::string& device_id) override {
        ask();
        return device_id == paired_till;
    }
    std::atomic<unsigned> asked = 0;
    // While set, every question throws, as a table the list cannot read once did.
    std::atomic<bool> fails = false;

  private:
    void ask() {
        ++asked;
        if (fails) throw std::runtime_error("the paired devices cannot be read");
    }
};

// The main window's page as the server sees it: the requests it was sent.
class PageDouble {
  public:
    bool emit(const nlohmann::json& payload) {
        std::shared_ptr<PendingReplies> answering;
        LanReply reply;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(payload);
            m_changed.notify_all();
            answering = m_answering;
            reply = m_reply;
        }
        if (answering) answering->deliver(payload["id"].get<std::uint64_t>(), std::move(reply));
        return m_accepts;
    }
    // Every later request is answered with `reply` as soon as it arrives.
    void answer_at_once(std::shared_ptr<PendingReplies> pending, LanReply reply) {
        std::lock_guard lock(m_mutex);
        m_answering = std::move(pending);
        m_reply = std::move(reply);
    }
    // Every later request is answered in turn, each after `each`, as the backend's main queue
    // works: a paired tablet's with 200, any other with the router's 401.
    void answer_in_turn(std::shared_ptr<PendingReplies> pending, std::chrono::milliseconds each) {
        m_worker = std::jthread([this, pending, each](std::stop_token stop) {
            for (std::size_t next = size();; ++next) {
                nlohmann::json request;
                {
                    std::unique_lock lock(m_mutex);
                    if (!m_changed.wait(lock, stop, [&] { return m_requests.size() > next; })) {
                        return;
                    }
                    request = m_requests[next];
                }
                std::this_thread::sleep_for(each);
                bool paired = request["token"] == paired_token;
                pending->deliver(request["id"].get<std::uint64_t>(),
                                 {static_cast<std::uint16_t>(paired ? 200 : 401), "{}"});
            }
        });
    }
    nlohmann::json wait_request(std::size_t index) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, 10s, [&] { return m_requests.size() > index; })) {
            throw std::runtime_error("no request reached the page");
        }
        return m_requests[index];
    }
    std::size_t size() {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }
    // How many requests it was sent without the paired tablet's token.
    std::size_t from_strangers() {
        std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::ranges::count_if(
            m_requests, [](const auto& request) { return request["token"] != paired_token; }));
    }
    void refuse_events() { m_accepts = false; }

  private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<nlohmann::json> m_requests;
    std::atomic<bool> m_accepts = true;
    std::shared_ptr<PendingReplies> m_answering;
    LanReply m_reply;
    std::jthread m_worker;  // last: it stops before the rest goes
};

LanLimits short_limits() {
    return {.request = 1500ms, .read = 1000ms, .write = 1000ms, .reply = 400ms};
}

struct TestServer {
    explicit TestServer(LanLimits limits = short_limits()) {
        auto shared_page = page;
        server = LanServer::start(
            "127.0.0.1", 0,
            {pending, next_id,
             [shared_page](const nlohmann::json& payload) { return shared_page->emit(payload); },
             fake_pages(), paired, limits});
    }
    std::uint16_t port() const { return server->port(); }

    std::shared_ptr<PendingReplies> pending = std::make_shared<PendingReplies>();
    std::shared_ptr<std::atomic<std::uint64_t>> next_id =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<PageDouble> page = std::make_shared<PageDouble>();
    std::shared_ptr<PairedDouble> paired = std::make_shared<PairedDouble>();
    std::unique_ptr<LanServer> server;
};

std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string body_of(const std::string& answer) {
    auto end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

const std::string fixed_lines =
    "Connection: close\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";

const std::string api_post =
    "POST /lan/api/table/send?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    "Authorization: Bearer " +
    paired_token + "\r\nContent-Length: 2\r\n\r\n{}";

TEST(LanServer, AnswersTheWorkedTimeOutAndRefusalByteForByte) {
    TestServer server;
    EXPECT_EQ(exchange(server.port(), api_post),
              "HTTP/1.1 504 Gateway Timeout\r\nContent-Type: application/json; charset=utf-8\r\n"
              "Content-Length: 97\r\n" +
                  fixed_lines + "Cache-Control: no-store\r\n\r\n" +
                  R"({"code":"TIMEOUT","message":"كمبيوتر الكاشير لم يرد. أعد المحاولة"})");
    EXPECT_EQ(exchange(server.port(), "GET / HTTP/1.1\r\nHost: example.com\r\n\r\n"),
              "HTTP/1.1 421 Misdirected Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
              "Content-Length: 0\r\n" +
                  fixed_lines + "\r\n");
}

TEST(LanServer, ForwardsARequestAndWritesThePagesReplyUnchanged) {
    TestServer server(LanLimits{.reply = 10s});
    RawClient client(server.port());
    client.send(api_post);
    auto sent = server.page->wait_request(0);
    EXPECT_EQ(sent, (nlohmann::json{{"id", 1},
                                    {"method", "POST"},
                                    {"path", "/lan/api/table/send"},
                                    {"query", "x=1"},
                                    {"token", paired_token},
                                    {"body", "{}"},
                                    {"peer", "127.0.0.1"}}));
    server.pending->deliver(1, {409, R"({"code":"BUSY_TABLE","message":"مشغولة"})"});
    std::string body = R"({"code":"BUSY_TABLE","message":"مشغولة"})";
    EXPECT_EQ(client.read_all(),
              "HTTP/1.1 409 Internal Server Error\r\n"
              "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n" + fixed_lines +
                  "Cache-Control: no-store\r\n\r\n" + body);
}

TEST(LanServer, AReplyAfterTheTimeOutIsDroppedAndTheNextRequestGetsItsOwn) {
    TestServer server;
    std::string timed_out = exchange(server.port(), api_post);
    EXPECT_EQ(status_line(timed_out), "HTTP/1.1 504 Gateway Timeout");
    server.pending->deliver(1, {200, R"({"late":true})"});

    RawClient next(server.port());
    next.send(api_post);
    EXPECT_EQ(server.page->wait_request(1)["id"], 2);
    server.pending->deliver(2, {200, R"({"late":false})"});
    std::string answer = next.read_all();
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(body_of(answer), R"({"late":false})");
}

TEST(LanServer, RepliesAnsweredOutOfOrderCompleteTheirOwnConnections) {
    TestServer server(LanLimits{.reply = 10s});
    RawClient first(server.port());
    first.send(api_post);
    server.page->wait_request(0);
    RawClient second(server.port());
    second.send(api_post);
    EXPECT_EQ(server.page->wait_request(1)["id"], 2);

    server.pending->deliver(2, {200, R"({"n":2})"});
    EXPECT_EQ(body_of(second.read_all()), R"({"n":2})");
    EXPECT_FALSE(first.readable_within(200ms));
    server.pending->deliver(1, {200, R"({"n":1})"});
    EXPECT_EQ(body_of(first.read_all()), R"({"n":1})");
}

TEST(LanServer, AnEventThatCannotBeSentIsAnsweredBusy) {
    TestServer server;
    server.page->refuse_events();
    std::string answer = exchange(server.port(), api_post);
    EXPECT_EQ(status_line(answer), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(body_of(answer), R"({"code":"BUSY","message":"كمبيوتر الكاشير غير جاهز"})");
}

// A fault in answering one request is that request's INTERNAL answer: the program and the server
// go on, and the next request is served.
TEST(LanServer, ARequestWhoseAnswerFailsIsAnsweredInternalAndTheServerGoesOn) {
    TestServer server;
    server.paired->fails = true;
    for (const std::string& token : {paired_token, paired_till}) {
        std::string path = token == paired_till ? "POST /lan/api/cashier" : "GET /lan/api/tables";
        std::string answer = exchange(server.port(), path +
                                                         " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                         "Authorization: Bearer " +
                                                         token + "\r\n\r\n");
        EXPECT_EQ(status_line(answer), "HTTP/1.1 500 Internal Server Error") << path;
        EXPECT_EQ(body_of(answer),
                  R"({"code":"INTERNAL","message":"حدث خطأ غير متوقع. لم تُحفظ العملية."})");
    }
    EXPECT_EQ(server.page->size(), 0u);
    server.paired->fails = false;
    server.page->answer_at_once(server.pending, {200, "{}"});
    EXPECT_EQ(status_line(exchange(server.port(), paired_poll)), "HTTP/1.1 200 OK");
}

// Who asks, as the token tells: a caller the page's router would refuse for its token is answered
// by the server with the router's own 401, and the page never hears of it.
struct CallerCase {
    std::string name;
    std::string method_and_path;
    std::string token;    // empty: no Authorization header
    std::string refusal;  // the 401's message; empty: forwarded to the page
    friend void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.name; }
};

class CallerByToken : public ::testing::TestWithParam<CallerCase> {};

TEST_P(CallerByToken, IsForwardedOrRefusedWithoutThePage) {
    const CallerCase& c = GetParam();
    TestServer server;
    server.page->answer_at_once(server.pending, {200, "{}"});
    std::string request = c.method_and_path + " HTTP/1.1\r\nHost: 192.168.1.10:8765\r\n";
    if (!c.token.empty()) request += "Authorization: Bearer " + c.token + "\r\n";
    std::string answer = exchange(server.port(), request + "Content-Length: 2\r\n\r\n{}");
    if (c.refusal.empty()) {
        EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
        EXPECT_EQ(server.page->size(), 1u);
        return;
    }
    EXPECT_EQ(status_line(answer), "HTTP/1.1 401 Unauthorized");
    EXPECT_NE(answer.find("Cache-Control: no-store\r\n"), std::string::npos);
    EXPECT_EQ(body_of(answer), R"({"code":"UNPAIRED","message":")" + c.refusal + R"("})");
    EXPECT_EQ(server.page->size(), 0u);
}

const std::string tablet_refusal(tablet_unpaired_message);
const std::string till_refusal(till_unpaired_message);

INSTANTIATE_TEST_SUITE_P(
    Table, CallerByToken,
    ::testing::Values(
        CallerCase{"NoToken", "POST /lan/api/me", "", tablet_refusal},
        CallerCase{"UpperCaseToken", "GET /lan/api/tables", std::string(64, 'E'), tablet_refusal},
        CallerCase{"ShortToken", "GET /lan/api/tables", std::string(63, 'e'), tablet_refusal},
        CallerCase{"UnknownToken", "GET /lan/api/kitchen", std::string(64, 'a'), tablet_refusal},
        CallerCase{"TillIdOnATabletRoute", "GET /lan/api/menu", paired_till, tablet_refusal},
        CallerCase{"PairingByGet", "GET /lan/api/pair", "", tablet_refusal},
        CallerCase{"UnknownTill", "POST /lan/api/cashier", "C000000000000", till_refusal},
        CallerCase{"TillWithoutId", "POST /lan/api/cashier", "", till_refusal},
        CallerCase{"PairedTablet", "GET /lan/api/tables", paired_token, ""},
        CallerCase{"PairedTill", "POST /lan/api/cashier", paired_till, ""},
        CallerCase{"TabletPairing", "POST /lan/api/pair", "", ""},
        CallerCase{"TillPairing", "POST /lan/api/cashier/pair", "", ""}),
    [](const auto& info) { return info.param.name; });

// Eight addresses each loop eight complete requests without a token, as guests on the shop's
// Wi-Fi did, while the page answers one request at a time; a paired phone polling from its own
// address gets every answer, and no guest's request reaches the page.
TEST(LanServer, AFloodOfTokenlessRequestsFromEightAddressesLeavesThePhonesPollsAnswered) {
    TestServer server(LanLimits{.reply = 5s});
    server.page->answer_in_turn(server.pending, 5ms);
    std::atomic<bool> done = false;
    std::atomic<unsigned> answered_guests = 0;
    const std::string tokenless =
        "POST /lan/api/me HTTP/1.1\r\nHost: 192.168.1.10:8765\r\nContent-Length: 0\r\n\r\n";
    std::vector<std::jthread> guests;
    for (unsigned address = 0; address < 8; ++address) {
        for (unsigned loop = 0; loop < 8; ++loop) {
            guests.emplace_back([&, from = "127.0." + std::to_string(address + 1) + ".9"] {
                while (!done) {
                    try {
                        RawClient guest(server.port(), from);
                        guest.send(tokenless);
                        if (!guest.read_all(3s).empty()) ++answered_guests;
                    } catch (const std::runtime_error&) {
                        // A connection refused under the flood: the guest tries again.
                    }
                }
            });
        }
    }
    // The flood is on before the first poll.
    while (answered_guests < 200) std::this_thread::sleep_for(1ms);
    constexpr unsigned polls = 40;
    unsigned answered = 0;
    for (unsigned i = 0; i < polls; ++i) {
        RawClient phone(server.port(), "127.0.100.7");
        phone.send(paired_poll);
        if (status_line(phone.read_all(10s)) == "HTTP/1.1 200 OK") ++answered;
    }
    unsigned guests_before = answered_guests;
    // The flood went on through the polls.
    while (answered_guests < guests_before + 200) std::this_thread::sleep_for(1ms);
    done = true;
    guests.clear();
    EXPECT_EQ(answered, polls);
    EXPECT_EQ(server.page->from_strangers(), 0u);
}

TEST(LanServer, ServesThePagesWithTheirHeadersAndRedirectsTheBareAddress) {
    TestServer server;
    auto get = [&](std::string_view target) {
        return exchange(server.port(),
                        "GET " + std::string(target) + " HTTP/1.1\r\nHost: till.local\r\n\r\n");
    };
    EXPECT_EQ(get("/"),
              "HTTP/1.1 302 Found\r\nContent-Type: text/plain; charset=utf-8\r\n"
              "Content-Length: 0\r\n" +
                  fixed_lines + "Location: /?screen=waiter\r\n\r\n");
    std::string index = get("/?screen=waiter");
    EXPECT_EQ(index.substr(index.find("Content-Type")),
              "Content-Type: text/html\r\nContent-Length: 25\r\n" + fixed_lines +
                  "Content-Security-Policy: default-src 'self'; img-src 'self' data: blob:; "
                  "style-src 'self' 'unsafe-inline'; font-src 'self' data:; script-src 'self'; "
                  "connect-src 'self'; frame-ancestors 'none'\r\nX-Frame-Options: DENY\r\n"
                  "Cache-Control: no-cache\r\n\r\n<!doctype html><p>app</p>");
    std::string script = get("/assets/app.js");
    EXPECT_NE(script.find("Content-Type: text/javascript\r\n"), std::string::npos);
    EXPECT_NE(script.find("Cache-Control: public, max-age=31536000, immutable\r\n\r\n"
                          "console.log(1)"),
              std::string::npos);
    EXPECT_EQ(status_line(get("/assets/../index.html")), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(body_of(get("//index.html")), "<!doctype html><p>app</p>");
}

// Slots taken as the accept loop takes them; each records whether it was cut for a newcomer.
struct SlotsDouble {
    std::shared_ptr<ConnectionSlots> slots;
    std::vector<std::string> cut;

    SlotsDouble(unsigned total, unsigned per_peer)
        : slots(std::make_shared<ConnectionSlots>(total, per_peer)) {}
    std::unique_ptr<SlotLease> take(const std::string& peer, const std::string& name) {
        return slots->take(peer, [this, name] { cut.push_back(name); });
    }
};

TEST(ConnectionSlots, CountsInAllAndPerAddressAndFreesWhatIsGivenBack) {
    SlotsDouble slots(5, 2);
    auto a1 = slots.take("10.0.0.1", "a1");
    auto a2 = slots.take("10.0.0.1", "a2");
    EXPECT_EQ(slots.take("10.0.0.1", "a3"), nullptr);  // its share
    auto b1 = slots.take("10.0.0.2", "b1");
    auto c1 = slots.take("10.0.0.3", "c1");
    auto c2 = slots.take("10.0.0.3", "c2");
    for (auto* lease : {&a1, &a2, &b1, &c1, &c2}) ASSERT_NE(*lease, nullptr);
    for (auto* lease : {&a1, &a2, &b1, &c1, &c2}) EXPECT_TRUE((*lease)->hold_whole(true));
    EXPECT_EQ(slots.take("10.0.0.4", "d1"), nullptr);  // all five hold paired devices' requests
    a1->give_back();
    EXPECT_EQ(slots.take("10.0.0.3", "c3"), nullptr);
    auto a3 = slots.take("10.0.0.1", "a3");
    EXPECT_NE(a3, nullptr);
    b1->give_back();
    b1->give_back();  // one too many changes nothing
    b1.reset();
    auto d1 = slots.take("10.0.0.4", "d1");
    EXPECT_NE(d1, nullptr);
    EXPECT_TRUE(d1->hold_whole(true));
    EXPECT_TRUE(a3->hold_whole(true));
    EXPECT_EQ(slots.take("10.0.0.5", "e1"), nullptr);
    EXPECT_TRUE(slots.cut.empty());
}

TEST(ConnectionSlots, WhenAllAreTakenANewcomerGetsTheSlotOfTheOldestUnfinishedRequest) {
    SlotsDouble slots(4, 2);
    auto a1 = slots.take("10.0.0.1", "a1");
    auto b1 = slots.take("10.0.0.2", "b1");
    auto a2 = slots.take("10.0.0.1", "a2");
    auto b2 = slots.take("10.0.0.2", "b2");
    ASSERT_TRUE(a1->hold_whole(false));                // the oldest, but its request came whole
    EXPECT_EQ(slots.take("10.0.0.1", "a3"), nullptr);  // past its share it cuts no one
    EXPECT_TRUE(slots.cut.empty());

    auto c1 = slots.take("10.0.0.3", "c1");
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(slots.cut, (std::vector<std::string>{"b1"}));
    // The cut connection's thread learns it may not answer, and its give-back frees nothing.
    EXPECT_FALSE(b1->hold_whole(true));
    b1.reset();
    // Its address holds one less, so it may connect again, and takes the next oldest's slot.
    auto b3 = slots.take("10.0.0.2", "b3");
    ASSERT_NE(b3, nullptr);
    EXPECT_EQ(slots.cut, (std::vector<std::string>{"b1", "a2"}));

    for (auto* lease : {&b2, &c1, &b3}) ASSERT_TRUE((*lease)->hold_whole(true));
    // a1 came whole from no paired device: its address holds the most, so it goes.
    auto e1 = slots.take("10.0.0.5", "e1");
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ(slots.cut, (std::vector<std::string>{"b1", "a2", "a1"}));
    ASSERT_TRUE(e1->hold_whole(true));
    EXPECT_EQ(slots.take("10.0.0.5", "e2"), nullptr);
    // A slot given back is free without cutting anyone.
    c1->give_back();
    EXPECT_NE(slots.take("10.0.0.5", "e2"), nullptr);
    EXPECT_EQ(slots.cut.size(), 3u);
}

// Slots taken in this order (a name ending in "*" came whole, "+" whole from a paired device),
// then one newcomer.
struct VictimCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> taken;  // address, connection
    std::string cut;
    friend void PrintTo(const VictimCase& c, std::ostream* os) { *os << c.name; }
};

class SlotOfTheBusiestAddress : public ::testing::TestWithParam<VictimCase> {};

TEST_P(SlotOfTheBusiestAddress, IsTakenBeforeAnOlderRequestOfAnother) {
    const auto& c = GetParam();
    SlotsDouble slots(static_cast<unsigned>(c.taken.size()), 8);
    std::vector<std::unique_ptr<SlotLease>> leases;
    for (const auto& [address, name] : c.taken) {
        leases.push_back(slots.take(address, name));
        ASSERT_NE(leases.back(), nullptr) << name;
        if (name.ends_with('*') || name.ends_with('+')) {
            ASSERT_TRUE(leases.back()->hold_whole(name.ends_with('+')));
        }
    }
    ASSERT_TRUE(slots.cut.empty());
    EXPECT_NE(slots.take("10.0.0.9", "newcomer"), nullptr);
    EXPECT_EQ(slots.cut, (std::vector<std::string>{c.cut}));
}

INSTANTIATE_TEST_SUITE_P(
    ConnectionSlots, SlotOfTheBusiestAddress,
    ::testing::Values(
        VictimCase{
            "a phone still sending beside a device holding three",
            {{"10.0.0.7", "phone"}, {"10.0.0.1", "g1"}, {"10.0.0.1", "g2"}, {"10.0.0.1", "g3"}},
            "g1"},
        VictimCase{"whole requests count for their address, which loses its unfinished one first",
                   {{"10.0.0.1", "g1*"},
                    {"10.0.0.1", "g2*"},
                    {"10.0.0.1", "g3"},
                    {"10.0.0.2", "h1"},
                    {"10.0.0.2", "h2"}},
                   "g3"},
        VictimCase{
            "an address looping whole requests loses its oldest before a phone sending one",
            {{"10.0.0.7", "phone"}, {"10.0.0.1", "g1*"}, {"10.0.0.1", "g2*"}, {"10.0.0.2", "h1*"}},
            "g1*"},
        VictimCase{
            "a paired device's whole requests are never taken",
            {{"10.0.0.1", "p1+"}, {"10.0.0.1", "p2+"}, {"10.0.0.1", "p3+"}, {"10.0.0.2", "h1*"}},
            "h1*"},
        VictimCase{"the busiest address loses its oldest though another address holds an older one",
                   {{"10.0.0.2", "h1"},
                    {"10.0.0.1", "g1"},
                    {"10.0.0.2", "h2"},
                    {"10.0.0.1", "g2"},
                    {"10.0.0.1", "g3"}},
                   "g1"},
        VictimCase{"a tie goes to the address whose oldest came first",
                   {{"10.0.0.1", "g1"}, {"10.0.0.2", "h1"}, {"10.0.0.2", "h2"}, {"10.0.0.1", "g2"}},
                   "g1"},
        VictimCase{"a tie broken by the oldest even when the other address reached it first",
                   {{"10.0.0.2", "h1"}, {"10.0.0.1", "g1"}, {"10.0.0.1", "g2"}, {"10.0.0.2", "h2"}},
                   "h1"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LanServer, TheConnectionPast32IsClosedWithoutAByteWhileEveryRequestIsWhole) {
    TestServer server(LanLimits{.reply = 10s});
    std::vector<std::unique_ptr<RawClient>> held;
    for (unsigned i = 0; i < max_connections; ++i) {
        held.push_back(std::make_unique<RawClient>(server.port(), loopback_peer(10 + i / 2)));
        held.back()->send(api_post);
    }
    server.page->wait_request(max_connections - 1);
    RawClient extra(server.port(), loopback_peer(100));
    auto started = Clock::now();
    EXPECT_EQ(extra.read_all(3s), "");
    EXPECT_LT(Clock::now() - started, 2s);
    for (std::uint64_t id = 1; id <= max_connections; ++id) {
        server.pending->deliver(id, {200, "{}"});
    }
    for (auto& client : held) EXPECT_EQ(status_line(client->read_all()), "HTTP/1.1 200 OK");
}

// Connections that sent nothing yet hold every slot: a newcomer is served in the place of the
// one that has waited longest, which is closed without a byte.
TEST(LanServer, WithEverySlotTakenANewcomerIsServedAndTheOldestUnfinishedRequestIsCut) {
    TestServer server(LanLimits{.request = 5s, .read = 5s});
    std::vector<std::unique_ptr<RawClient>> held;
    for (unsigned i = 0; i < max_connections; ++i) {
        held.push_back(std::make_unique<RawClient>(server.port(), loopback_peer(10 + i / 2)));
        // Taken one after another, so the first is the oldest.
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(status_line(exchange(server.port(), "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n",
                                   loopback_peer(100))),
              "HTTP/1.1 302 Found");
    EXPECT_EQ(held.front()->read_all(3s), "");
    for (std::size_t i = 1; i < held.size(); ++i) EXPECT_FALSE(held[i]->readable_within(0ms)) << i;
}

// A tablet connects again the moment it has its whole answer (the length its head gave), as a
// browser does. With every other slot taken, that connection must find its old slot free.
TEST(LanServer, AConnectionOpenedAsTheLastAnswerEndsIsServedWithTheOtherSlotsTaken) {
    TestServer server(LanLimits{.request = 20s, .read = 20s, .head_grace = 20s});
    std::vector<std::unique_ptr<RawClient>> held;
    for (unsigned i = 0; i + 1 < max_connections; ++i) {
        held.push_back(std::make_unique<RawClient>(server.port(), loopback_peer(10 + i)));
        held.back()->send("GET / HTTP/1.1\r\n");
    }
    std::this_thread::sleep_for(300ms);
    // An answer without a body ends with its head; the script's ends with its last body byte.
    const std::string requests[] = {"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n",
                                    "GET /assets/app.js HTTP/1.1\r\nHost: localhost\r\n\r\n"};
    std::map<std::string, int> statuses;
    for (int i = 0; i < 400; ++i) {
        RawClient tablet(server.port(), loopback_peer(100));
        tablet.send(requests[i % 2]);
        ++statuses[status_line(tablet.read_answer(3s))];
    }
    EXPECT_EQ(statuses,
              (std::map<std::string, int>{{"HTTP/1.1 200 OK", 200}, {"HTTP/1.1 302 Found", 200}}));
    for (auto& client : held) EXPECT_FALSE(client->readable_within(0ms));
}

// Peers that send a byte now and then, in the head or in the body, all hold a slot: each is
// answered at the whole-request deadline, and the slots are free again afterwards.
TEST(LanServer, TricklingPeersAreAnsweredAndFreedAtTheDeadline) {
    TestServer server(LanLimits{.request = 1500ms, .read = 1000ms, .reply = 5s});
    const std::string in_head = "GET / HTTP/1.1\r\nHost: localhost\r\nX-Slow: aaaaaaaaaaaaaaaaaaaa";
    const std::string body_head =
        "POST /lan/api/table/send HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n";
    std::vector<std::unique_ptr<RawClient>> peers;
    for (unsigned i = 0; i < max_connections; ++i) {
        peers.push_back(std::make_unique<RawClient>(server.port(), loopback_peer(10 + i)));
        if (i % 2 == 1) peers.back()->send(body_head);
    }
    auto started = Clock::now();
    for (std::size_t step = 0; Clock::now() - started < 2500ms; ++step) {
        for (std::size_t i = 0; i < peers.size(); i += 2) {
            peers[i]->send(in_head.substr(step % in_head.size(), 1));
        }
        for (std::size_t i = 1; i < peers.size(); i += 2) peers[i]->send(" ");
        std::this_thread::sleep_for(250ms);
    }
    for (std::size_t i = 0; i < peers.size(); ++i) {
        std::string answer = peers[i]->read_all(3s);
        EXPECT_EQ(status_line(answer),
                  i % 2 == 0 ? "HTTP/1.1 408 Request Timeout" : "HTTP/1.1 400 Bad Request")
            << i;
    }
    EXPECT_LT(Clock::now() - started, 6s);
    EXPECT_EQ(status_line(exchange(server.port(), "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n")),
              "HTTP/1.1 302 Found");
}

TEST(LanServer, OneAddressPastItsShareIsClosedWithoutAByteWhileOthersAreServed) {
    TestServer server(LanLimits{.request = 5s, .read = 5s});
    std::vector<std::unique_ptr<RawClient>> held;
    for (unsigned i = 0; i < max_connections_per_peer; ++i) {
        held.push_back(std::make_unique<RawClient>(server.port(), loopback_peer(2)));
    }
    std::this_thread::sleep_for(300ms);
    RawClient extra(server.port(), loopback_peer(2));
    auto started = Clock::now();
    EXPECT_EQ(extra.read_all(3s), "");
    EXPECT_LT(Clock::now() - started, 2s);
    EXPECT_EQ(status_line(exchange(server.port(), "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n",
                                   loopback_peer(3))),
              "HTTP/1.1 302 Found");
    for (auto& client : held) EXPECT_FALSE(client->readable_within(0ms));

    // A slot given back is the address's again.
    held.pop_back();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(status_line(exchange(server.port(), "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n",
                                   loopback_peer(2))),
              "HTTP/1.1 302 Found");
}

// A head must keep coming: the grace, and more time for what came, up to the whole deadline.
TEST(LanServer, AHeadThatStopsComingIsAnsweredAtItsGraceAndOneThatComesIsServed) {
    TestServer server(LanLimits{.request = 5s, .read = 5s, .head_grace = 400ms, .head_rate = 500});
    RawClient stalled(server.port(), loopback_peer(2));
    stalled.send("GET / HTTP/1.1\r\n");
    // 600 bytes earn 1.2 s more than the grace; the head's end comes within them.
    RawClient steady(server.port(), loopback_peer(3));
    steady.send("GET / HTTP/1.1\r\nHost: localhost\r\nX-Pad: " + std::string(560, 'p') + "\r\n");
    auto started = Clock::now();
    std::this_thread::sleep_for(800ms);
    steady.send("\r\n");
    EXPECT_EQ(status_line(stalled.read_all(3s)), "HTTP/1.1 408 Request Timeout");
    EXPECT_LT(Clock::now() - started, 2s);
    EXPECT_EQ(status_line(steady.read_all(3s)), "HTTP/1.1 302 Found");
}

// A device that holds 32 slow connections without a token, each sending its head a line now and
// then and reopened as soon as it is closed, while a paired tablet polls from its own address.
TEST(LanServer, SlowConnectionsFromOneAddressLeaveThePairedTabletsPollsAnswered) {
    TestServer server(LanLimits{.reply = 5s});
    std::atomic<bool> done = false;
    std::atomic<unsigned> opened = 0;
    std::jthread device([&] {
        std::vector<std::unique_ptr<RawClient>> slow(max_connections);
        while (!done) {
            for (auto& connection : slow) {
                if (connection && connection->readable_within(0ms)) connection.reset();
                if (!connection) {
                    connection = std::make_unique<RawClient>(server.port(), loopback_peer(66));
                    connection->send("GET / HTTP/1.1\r\n");
                    ++opened;
                }
                connection->send("X-Slow: 1\r\n");
            }
            std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(500ms);
    for (std::size_t i = 0; i < 5; ++i) {
        RawClient tablet(server.port(), loopback_peer(7));
        tablet.send(paired_poll);
        nlohmann::json request = server.page->wait_request(i);
        EXPECT_EQ(request["token"], paired_token);
        server.pending->deliver(request["id"].get<std::uint64_t>(), {200, R"({"tables":[])"});
        std::string answer = tablet.read_all(3s);
        EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK") << i;
        EXPECT_EQ(body_of(answer), R"({"tables":[])") << i;
    }
    done = true;
    device.join();
    // The device kept reopening what the server closed past its share.
    EXPECT_GT(opened.load(), max_connections);
}

// Four devices each hold their share of connections with a request line alone, together every
// slot, and connect again 10 ms after each is cut, while a paired tablet polls every 300 ms from
// its own address.
TEST(LanServer, GreedyDevicesOnFourAddressesLeaveThePairedTabletsPollsAnswered) {
    TestServer server(LanLimits{.reply = 5s});
    server.page->answer_at_once(server.pending, {200, R"({"tables":[]})"});
    constexpr unsigned greedy_devices = 4;
    static_assert(greedy_devices * max_connections_per_peer == max_connections);
    std::atomic<bool> done = false;
    std::atomic<unsigned> opened = 0;
    std::jthread devices([&] {
        struct Held {
            std::string from;
            std::unique_ptr<RawClient> connection;
            Clock::time_point again;
        };
        std::vector<Held> held;
        for (unsigned device = 0; device < greedy_devices; ++device) {
            for (unsigned i = 0; i < max_connections_per_peer; ++i) {
                held.push_back({loopback_peer(60 + device), nullptr, {}});
            }
        }
        while (!done) {
            for (auto& one : held) {
                if (one.connection && one.connection->readable_within(0ms)) {
                    one.connection.reset();
                    one.again = Clock::now() + 10ms;
                }
                if (!one.connection && Clock::now() >= one.again) {
                    one.connection = std::make_unique<RawClient>(server.port(), one.from);
                    one.connection->send("GET / HTTP/1.1\r\n");
                    ++opened;
                }
            }
            std::this_thread::sleep_for(2ms);
        }
    });
    std::this_thread::sleep_for(500ms);
    // Longer than the grace for an unfinished head, so slots freed by it are fought for too.
    constexpr unsigned polls = 40;
    unsigned answered = 0;
    for (unsigned i = 0; i < polls; ++i) {
        auto next = Clock::now() + 300ms;
        RawClient tablet(server.port(), loopback_peer(7));
        tablet.send(paired_poll);
        std::string answer = tablet.read_all(3s);
        if (status_line(answer) == "HTTP/1.1 200 OK" && body_of(answer) == R"({"tables":[]})") {
            ++answered;
        }
        std::this_thread::sleep_until(next);
    }
    done = true;
    devices.join();
    EXPECT_EQ(answered, polls);
    EXPECT_GT(opened.load(), max_connections);
}

// The peer is still sending what the server will not read when the refusal goes out; it reads
// the refusal and the end, not a reset.
struct UnreadCase {
    std::string name;
    std::string request;
    std::string status;
    friend void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedWithBytesUnread : public ::testing::TestWithParam<UnreadCase> {};

// The request goes out as over a link, in parts a moment apart, so the refusal comes while the
// peer is still sending.
TEST_P(RefusedWithBytesUnread, ThePeerSendsItAllAndReadsTheRefusal) {
    TestServer server;
    RawClient client(server.port(), loopback_peer(2));
    std::string_view request = GetParam().request;
    bool sent = true;
    for (std::size_t at = 0; sent && at < request.size(); at += 64 * 1024) {
        sent = client.send(request.substr(at, 64 * 1024));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(status_line(client.read_all(5s)), GetParam().status);
}

const std::string megabyte(1024 * 1024, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedWithBytesUnread,
    ::testing::Values(
        UnreadCase{"HeadLineOfAMegabyte",
                   "GET / HTTP/1.1\r\nHost: localhost\r\nX-Big: " + megabyte + "\r\n\r\n",
                   "HTTP/1.1 431 Request Header Fields Too Large"},
        UnreadCase{"BodyOfAMegabyte",
                   "POST /lan/api/table/send HTTP/1.1\r\nHost: localhost\r\nContent-Length: " +
                       std::to_string(megabyte.size()) + "\r\n\r\n" + megabyte,
                   "HTTP/1.1 413 Payload Too Large"},
        UnreadCase{"BadRequestLineWithMoreBehind", "GET /\r\n\r\n" + megabyte,
                   "HTTP/1.1 400 Bad Request"}),
    [](const auto& info) { return info.param.name; });

// After a refusal the server reads on only so long and so much: a peer that keeps sending is cut.
struct DrainCase {
    std::string name;
    LanLimits limits;
    std::size_t chunk;
    std::chrono::milliseconds pause;
    friend void PrintTo(const DrainCase& c, std::ostream* os) { *os << c.name; }
};

class DrainBound : public ::testing::TestWithParam<DrainCase> {};

TEST_P(DrainBound, APeerThatKeepsSendingAfterARefusalIsCut) {
    const DrainCase& c = GetParam();
    TestServer server(c.limits);
    RawClient client(server.port(), loopback_peer(2));
    const std::string chunk(c.chunk, 'a');
    client.send("GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'a'));
    auto started = Clock::now();
    bool cut = false;
    while (!cut && Clock::now() - started < 10s) {
        cut = ::send(client.fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0;
        std::this_thread::sleep_for(c.pause);
    }
    EXPECT_TRUE(cut);
    EXPECT_LT(Clock::now() - started, 1500ms);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrainBound,
    ::testing::Values(DrainCase{"ByTime", LanLimits{.drain = 300ms}, 1024, 20ms},
                      DrainCase{"ByBytes", LanLimits{.drain = 60s, .drain_bytes = 256 * 1024},
                                64 * 1024, 0ms}),
    [](const auto& info) { return info.param.name; });

TEST(LanServer, APeerThatResetsMidAnswerLeavesTheServerServing) {
    TestServer server;
    for (int i = 0; i < 3; ++i) {
        RawClient client(server.port());
        client.send("GET /big.bin HTTP/1.1\r\nHost: localhost\r\n\r\n");
        // Waits for the answer's first bytes, however long a busy machine takes to send them.
        char some[16];
        ASSERT_GT(::recv(client.fd(), some, sizeof some, 0), 0);
        client.reset();
    }
    EXPECT_EQ(status_line(exchange(server.port(), "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n")),
              "HTTP/1.1 302 Found");
}

TEST(LanServer, StopClosesTheListenerSoThePortBindsAgainAtOnce) {
    TestServer server;
    std::uint16_t port = server.port();
    // The server closes first, so its side of this connection waits in TIME_WAIT.
    exchange(port, "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    server.server->stop();
    EXPECT_THROW(RawClient{port}, std::runtime_error);
    auto again = LanServer::start("127.0.0.1", port,
                                  {server.pending,
                                   server.next_id,
                                   [](const nlohmann::json&) { return true; },
                                   {},
                                   server.paired,
                                   short_limits()});
    EXPECT_EQ(again->port(), port);
    EXPECT_EQ(status_line(exchange(port, "GET /x.js HTTP/1.1\r\nHost: localhost\r\n\r\n")),
              "HTTP/1.1 404 Not Found");
}

// A browser the link opener starts must not keep the port or a tablet's connection open.
TEST(LanServer, AChildStartedMeanwhileHoldsNoneOfItsSockets) {
    TestServer server(LanLimits{.reply = 10s});
    RawClient waiting(server.port());
    waiting.send(api_post);
    server.page->wait_request(0);

    std::FILE* child = ::popen("ls -l /proc/self/fd", "r");
    ASSERT_NE(child, nullptr);
    std::string listing;
    char chunk[512];
    while (std::size_t got = std::fread(chunk, 1, sizeof chunk, child)) listing.append(chunk, got);
    EXPECT_EQ(::pclose(child), 0);
    EXPECT_NE(listing.find("pipe:"), std::string::npos) << listing;  // it did list its files
    EXPECT_EQ(listing.find("socket:"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("eventfd"), std::string::npos) << listing;
    server.pending->deliver(1, {200, "{}"});
    EXPECT_EQ(status_line(waiting.read_all()), "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace dafrel::lan
