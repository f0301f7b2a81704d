// The shop-network commands through the dispatcher: the server's life, the window rule, the
// settings from the environment, replies to waiting requests, and the local addresses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <sstream>
#include <thread>

#include "../support/raw_http_client.hh"
#include "command_test_support.hh"
#include "lan/lan_state.hh"
#include "lan/local_addresses.hh"
#include "lan/sha256.hh"

namespace dafrel {
namespace {

using namespace std::chrono_literals;
using dafrel::testing::exchange;
using dafrel::testing::RawClient;
using test_support::CommandHost;

// Drives the shop-network commands through CommandHost and checks the HTTP server they run, using
// raw socket clients. LanHost puts an EventRecorder in as the window host, so a request the server
// forwards to the main window shows up as a "lan:request" event; lan_reply answers that event by
// its id, and answered_status wraps the whole round trip. The server takes its settings from
// DAFREL_LAN_BIND and DAFREL_LAN_PORT, which ScopedEnv sets for the life of a host or a test. A
// last parameter table checks discover_local_addresses with faked route probes and interface
// lists.
class ScopedEnv {
  public:
    // A null value unsets the variable instead of setting it. Only the name pointer is kept, so it
    // must outlive the object; every caller here passes a string literal.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // This unsets the variable rather than restoring it, so once any ScopedEnv for a name ends,
    // that variable is gone whatever it held before.
    ~ScopedEnv() { ::unsetenv(m_name); }

  private:
    const char* m_name;
};

// Records what the server sends to the main window; no kitchen window here.
class EventRecorder final : public WindowHost {
  public:
    // These two are fixed stubs; the tests here only watch what goes through emit_to.
    std::string open_kitchen(bool) override { return "opened"; }
    void kitchen_refocus() override {}
    // The server's connection threads call this, hence the lock. Every event is kept with its
    // target label and reported as delivered.
    bool emit_to(std::string_view label, std::string_view event, const Json& payload) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({{"target", label}, {"event", event}, {"payload", payload}});
        return true;
    }
    // Polls up to 500 times at 10 ms each, about five seconds, and throws if nothing arrives. It
    // returns the newest event, which may be one that was already there, not the oldest.
    Json wait_event() {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_events.empty()) return m_events.back();
            }
            std::this_thread::sleep_for(10ms);
        }
        throw std::runtime_error("no event");
    }
    // Comparing the count with an earlier snapshot shows whether a new event arrived; wait_event
    // alone cannot, because it would return an old one.
    std::size_t count() {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }

  private:
    std::mutex m_mutex;
    std::vector<Json> m_events;
};

struct LanHost : CommandHost {
    // Points the host's window slot at this object's own recorder, so events the commands send
    // land in `events`.
    LanHost() { host.context.windows = &events; }
    EventRecorder events;
    // Each LanHost binds loopback on port 0, so the system picks a free port and tests do not
    // collide.
    ScopedEnv bind{"DAFREL_LAN_BIND", "127.0.0.1"};
    ScopedEnv port{"DAFREL_LAN_PORT", "0"};
};

// What lan_info answers while no server runs.
const Json stopped = {{"running", false}, {"port", 0}, {"addresses", Json::array()}};

TEST(LanCommands, StartAnswersTheBoundPortAndBindAddressAndStopEndsTheServer) {
    LanHost lan;
    EXPECT_EQ(lan.call("lan_info", {}).value, stopped);
    auto started = lan.call("lan_start", {});
    ASSERT_TRUE(started.ok) << started.error;
    // Port 0 was asked for, so a nonzero port here is the one actually bound.
    int port = started.value["port"];
    EXPECT_NE(port, 0);
    EXPECT_EQ(started.value,
              (Json{{"running", true}, {"port", port}, {"addresses", {"127.0.0.1"}}}));
    // A second start changes nothing.
    EXPECT_EQ(lan.call("lan_start", {}).value, started.value);
    // Called from the kitchen window, lan_info is answered the same way, unlike start, stop and
    // reply.
    EXPECT_EQ(lan.call("lan_info", {}, "kitchen").value, started.value);

    EXPECT_TRUE(lan.call("lan_stop", {}).value.is_null());
    EXPECT_EQ(lan.call("lan_info", {}).value, stopped);
    // Connecting to the old port now fails, so the listening socket itself is closed.
    EXPECT_THROW(RawClient{static_cast<std::uint16_t>(port)}, std::runtime_error);
    // A second stop is also accepted and answers null.
    EXPECT_TRUE(lan.call("lan_stop", {}).value.is_null());
}

TEST(LanCommands, StopThenStartBindsTheSamePortAtOnce) {
    LanHost lan;
    int port = lan.call("lan_start", {}).value["port"];
    // Serving one connection first means the restart must rebind a port that has just carried
    // traffic.
    exchange(static_cast<std::uint16_t>(port), "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    lan.call("lan_stop", {});
    // This overrides LanHost's port 0 with the port just used.
    ScopedEnv same_port("DAFREL_LAN_PORT", std::to_string(port).c_str());
    auto again = lan.call("lan_start", {});
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.value["port"], port);
}

TEST(LanCommands, OnlyTheMainWindowStartsStopsAndReplies) {
    LanHost lan;
    for (auto [name, args] : std::vector<std::pair<std::string, Json>>{
             {"lan_start", Json::object()},
             {"lan_stop", Json::object()},
             {"lan_reply", {{"id", 1}, {"status", 200}, {"body", "{}"}}}}) {
        // The third argument names the calling window. Each of the three commands is refused from
        // the kitchen with the same fixed message.
        auto outcome = lan.call(name, args, "kitchen");
        EXPECT_FALSE(outcome.ok) << name;
        EXPECT_EQ(outcome.error, "شبكة المحل لنافذة البيع فقط") << name;
    }
    // The refused start left no server running.
    EXPECT_EQ(lan.call("lan_info", {}).value, stopped);
}

TEST(LanCommands, AReplyReachesItsWaitingRequestAndAnUnknownIdIsIgnored) {
    LanHost lan;
    auto port = static_cast<std::uint16_t>(lan.call("lan_start", {}).value["port"].get<int>());
    // A reply whose id matches no waiting request still succeeds and does nothing.
    EXPECT_TRUE(lan.call("lan_reply", {{"id", 999}, {"status", 200}, {"body", "{}"}}).ok);

    RawClient client(port);
    // No database is open, so a token of a tablet's shape goes to the page.
    client.send("GET /lan/api/menu HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                std::string(64, 'a') + "\r\n\r\n");
    // The request is forwarded to the window labelled "main", carrying its path and an id to
    // answer by.
    Json event = lan.events.wait_event();
    EXPECT_EQ(event["target"], "main");
    EXPECT_EQ(event["event"], "lan:request");
    EXPECT_EQ(event["payload"]["path"], "/lan/api/menu");
    // Answering with that id frees the waiting connection; the body text follows the headers
    // exactly as given.
    auto reply = lan.call(
        "lan_reply", {{"id", event["payload"]["id"]}, {"status", 200}, {"body", R"({"ok":1})"}});
    EXPECT_TRUE(reply.ok && reply.value.is_null());
    std::string answer = client.read_all();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_TRUE(answer.ends_with("\r\n\r\n{\"ok\":1}")) << answer;
}

TEST(LanCommands, ABusyPortIsNamedWithTheSystemsWords) {
    std::uint16_t busy_port = 0;
    // bind_loopback fills busy_port with a port the system chose; listening on it keeps that port
    // taken for the rest of the test.
    auto busy = dafrel::testing::bind_loopback(busy_port);
    ::listen(busy.get(), 1);
    LanHost lan;
    // Declared after LanHost, this overrides its port 0 with the taken port.
    ScopedEnv port("DAFREL_LAN_PORT", std::to_string(busy_port).c_str());
    auto outcome = lan.call("lan_start", {});
    EXPECT_FALSE(outcome.ok);
    // The error joins a fixed text naming the port to the system's own message and its error
    // number.
    EXPECT_TRUE(outcome.error.starts_with("تعذّر فتح المنفذ " + std::to_string(busy_port) +
                                          " على هذا الكمبيوتر: "))
        << outcome.error;
    EXPECT_TRUE(outcome.error.ends_with("(os error 98)")) << outcome.error;
    // A failed start leaves the stopped state behind.
    EXPECT_EQ(lan.call("lan_info", {}).value, stopped);
}

// Unusable settings fall back to port 8765; whether that port is free here or not, the answer
// names it.
TEST(LanCommands, PortSettingsThatAreNotAPortFallBackToTheDefault) {
    // The settings are one above the port range, text, a negative number and an empty value; each
    // must fall back to the default.
    for (const char* setting : {"70000", "letters", "-1", ""}) {
        LanHost lan;
        ScopedEnv port("DAFREL_LAN_PORT", setting);
        auto outcome = lan.call("lan_start", {});
        // The default port may already be in use on the machine running the tests, so either
        // outcome passes as long as it names 8765.
        if (outcome.ok) {
            EXPECT_EQ(outcome.value["port"], 8765) << setting;
        } else {
            EXPECT_NE(outcome.error.find(" 8765 "), std::string::npos) << outcome.error;
        }
        // Stopping each round frees the default port before the next round asks for it again.
        lan.call("lan_stop", {});
    }
    LanHost lan;
    ScopedEnv port("DAFREL_LAN_PORT", "+0");
    // A leading plus still parses as a number, so "+0" asks for any free port and does not fall
    // back to 8765.
    EXPECT_NE(lan.call("lan_start", {}).value["port"], 8765);
}

TEST(LanCommands, ABindSettingThatIsNotAnAddressMeansEveryAddress) {
    LanHost lan;
    // A host name is not an address, so the server binds every address instead of resolving it.
    ScopedEnv bind("DAFREL_LAN_BIND", "till.local");
    auto started = lan.call("lan_start", {});
    ASSERT_TRUE(started.ok) << started.error;
    // The addresses listed for every-address binding leave loopback out.
    for (const auto& address : started.value["addresses"]) {
        EXPECT_FALSE(address.get<std::string>().starts_with("127.")) << address;
    }
    // Bound to every address, the server answers on loopback too.
    auto port = static_cast<std::uint16_t>(started.value["port"].get<int>());
    // The root path is answered by the server itself with a 302.
    EXPECT_TRUE(
        exchange(port, "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n").starts_with("HTTP/1.1 302"));
}

// The status a request gets, answering for the page with 200 when it reaches it.
std::string answered_status(LanHost& lan, std::uint16_t port, const std::string& request,
                            const std::string& token) {
    // Snapshots the count first, so a request forwarded now can be told apart from events recorded
    // earlier.
    std::size_t before = lan.events.count();
    RawClient client(port);
    client.send(request + " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token +
                "\r\nContent-Length: 0\r\n\r\n");
    // Stops waiting as soon as the server either forwards the request to the page (a new event) or
    // answers the client on its own (data readable), for at most about five seconds.
    for (int i = 0; i < 500 && lan.events.count() == before; ++i) {
        if (client.readable_within(10ms)) break;
    }
    // Only a forwarded request is answered, and always with 200. So "200" means the page was
    // reached, while a 401 or 302 came from the server without it.
    if (lan.events.count() > before) {
        lan.call(
            "lan_reply",
            {{"id", lan.events.wait_event()["payload"]["id"]}, {"status", 200}, {"body", "{}"}});
    }
    std::string answer = client.read_all();
    // The status code sits at bytes 9 to 11 of the status line: "HTTP/1.1 200 OK" gives "200".
    return answer.substr(9, 3);
}

// The server knows the paired tablets and tills from the page's own table as the host's
// connection changes it: a pairing is let in at once, a revoked tablet, a pairing rolled back and
// an unknown token are answered without the page; with no database open every request goes to it.
TEST(LanCommands, TheServerLetsInWhatThePagesDeviceTableHolds) {
    LanHost lan;
    test_support::TempFolder folder;
    // Runs SQL through the host's own database connection. A failed ASSERT inside the lambda only
    // returns from the lambda.
    auto run = [&](const std::string& sql, Json params = Json::array()) {
        auto outcome = lan.call("db_run", {{"sql", sql}, {"params", std::move(params)}});
        ASSERT_TRUE(outcome.ok) << sql << ": " << outcome.error;
    };
    ASSERT_TRUE(lan.call("db_open", {{"path", folder.path("shop.db")}}).ok);
    run("CREATE TABLE lan_devices (id TEXT PRIMARY KEY, role TEXT NOT NULL, "
        "token_hash TEXT NOT NULL UNIQUE, revoked_at TEXT)");
    // Tablet tokens are 64 characters, and the table holds their SHA-256 hex, never the tokens
    // themselves.
    const std::string first(64, '1'), second(64, '2'), rolled_back(64, '3');
    auto insert = [&](const std::string& id, const std::string& role, const std::string& hash) {
        run("INSERT INTO lan_devices (id, role, token_hash) VALUES (?, ?, ?)", {id, role, hash});
    };
    insert("D000000000001", "waiter", lan::sha256_hex(first));
    // The server starts after the first device is already in the table.
    auto port = static_cast<std::uint16_t>(lan.call("lan_start", {}).value["port"].get<int>());

    auto status_of = [&](const std::string& request, const std::string& token) {
        return answered_status(lan, port, request, token);
    };
    EXPECT_EQ(status_of("GET /lan/api/tables", first), "200");
    // The second token has no row yet, so the server refuses it without asking the page.
    EXPECT_EQ(status_of("GET /lan/api/tables", second), "401");

    insert("D000000000002", "kitchen", lan::sha256_hex(second));
    // A row inserted after the start is let in at once: the server sees changes made through the
    // host's connection.
    EXPECT_EQ(status_of("GET /lan/api/kitchen", second), "200");
    // A till row is matched by its id sent as the bearer token, not by its hash, so
    // "C00000000000B", with no row, is refused.
    insert("C00000000000A", "cashier", "till-hash");
    EXPECT_EQ(status_of("POST /lan/api/cashier", "C00000000000A"), "200");
    EXPECT_EQ(status_of("POST /lan/api/cashier", "C00000000000B"), "401");

    run("UPDATE lan_devices SET revoked_at = 'now' WHERE id IN ('D000000000001', 'C00000000000A')");
    // A revoked tablet is refused by the server itself.
    EXPECT_EQ(status_of("GET /lan/api/tables", first), "401");
    // The page tells a revoked till so itself.
    EXPECT_EQ(status_of("POST /lan/api/cashier", "C00000000000A"), "200");

    // Inside an open transaction the uncommitted insert is already honoured. The rollback then
    // undoes both that insert and the kitchen device's revocation.
    run("BEGIN IMMEDIATE");
    insert("D000000000003", "waiter", lan::sha256_hex(rolled_back));
    EXPECT_EQ(status_of("GET /lan/api/tables", rolled_back), "200");
    run("UPDATE lan_devices SET revoked_at = 'now' WHERE id = 'D000000000002'");
    run("ROLLBACK");
    EXPECT_EQ(status_of("GET /lan/api/tables", rolled_back), "401");
    EXPECT_EQ(status_of("GET /lan/api/kitchen", second), "200");

    ASSERT_TRUE(lan.call("db_close", {}).ok);
    // With no database open, a 64-character token goes to the page unchecked.
    EXPECT_EQ(status_of("GET /lan/api/tables", std::string(64, '9')), "200");
}

// What the host logs meanwhile.
class CapturedLog {
  public:
    // Redirects std::cerr into a string buffer until destruction. m_text is declared before m_was,
    // so its buffer exists when the initializer takes it.
    CapturedLog() : m_was(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CapturedLog() { std::cerr.rdbuf(m_was); }
    std::string text() const { return m_text.str(); }

  private:
    std::ostringstream m_text;
    std::streambuf* m_was;
};

// A restored file made by hand: the columns in capitals (SQLite lets them be used in any case),
// and till rows whose id is NULL or a number beside sound rows. Every route answers, the rows
// the server cannot read are named in the log, and the sound devices keep working.
TEST(LanCommands, UnreadableDeviceRowsAreSkippedAndNamedAndEveryRouteAnswers) {
    LanHost lan;
    CapturedLog log;
    test_support::TempFolder folder;
    auto run = [&](const std::string& sql, Json params = Json::array()) {
        auto outcome = lan.call("db_run", {{"sql", sql}, {"params", std::move(params)}});
        ASSERT_TRUE(outcome.ok) << sql << ": " << outcome.error;
    };
    const std::string tablet(64, '1');
    ASSERT_TRUE(lan.call("db_open", {{"path", folder.path("restored.db")}}).ok);
    // The columns are named in capitals, and ID has no type, so it can hold NULL or a number.
    run("CREATE TABLE lan_devices (ID, NAME TEXT, ROLE TEXT NOT NULL, TOKEN_HASH TEXT, "
        "REVOKED_AT TEXT)");
    // Log row numbers follow insertion order: row 2 has a null id, row 3 a numeric id, and row 5 a
    // null token_hash.
    run("INSERT INTO lan_devices (ID, ROLE, TOKEN_HASH) VALUES ('D000000000001', 'waiter', ?), "
        "(NULL, 'cashier', 'h2'), (12345, 'cashier', 'h3'), ('C00000000000A', 'cashier', 'h4'), "
        "('D000000000005', 'kitchen', NULL)",
        {lan::sha256_hex(tablet)});
    ASSERT_TRUE(lan.call("db_close", {}).ok);
    // Reopening the file gives the server these rows as an existing database rather than as
    // inserts made after it started.
    ASSERT_TRUE(lan.call("db_open", {{"path", folder.path("restored.db")}}).ok);
    auto port = static_cast<std::uint16_t>(lan.call("lan_start", {}).value["port"].get<int>());

    struct Case {
        std::string request;
        std::string token;
        std::string status;
    };
    const std::string stranger(64, '9');
    // A numeric id cannot serve as a till token, an empty token is refused except on the two
    // pairing routes, and an unknown tablet token is refused on every tablet route.
    for (const Case& c : std::vector<Case>{
             {"POST /lan/api/cashier", "C00000000000A", "200"},
             {"POST /lan/api/cashier", "12345", "401"},
             {"POST /lan/api/cashier", "", "401"},
             {"POST /lan/api/cashier/pair", "", "200"},
             {"POST /lan/api/pair", "", "200"},
             {"GET /lan/api/me", tablet, "200"},
             {"GET /lan/api/menu", tablet, "200"},
             {"GET /lan/api/tables", tablet, "200"},
             {"POST /lan/api/table/send", tablet, "200"},
             {"GET /lan/api/kitchen", stranger, "401"},
             {"POST /lan/api/kitchen/status", stranger, "401"},
             {"GET /lan/api/me", stranger, "401"},
             {"GET /", "", "302"},
         }) {
        EXPECT_EQ(answered_status(lan, port, c.request, c.token), c.status)
            << c.request << " " << c.token;
    }
    // The three unreadable rows must each be named, with the reason it was skipped.
    std::string logged = log.text();
    for (const char* row :
         {"row 2: its id is null", "row 3: its id is 12345", "row 5: its token_hash is null"}) {
        EXPECT_NE(logged.find(row), std::string::npos) << logged;
    }
    // Still serving, and a device paired now is let in at once.
    run("INSERT INTO lan_devices (ID, ROLE, TOKEN_HASH) VALUES ('C00000000000B', 'cashier', 'h6')");
    // A till inserted while serving is let in at once, so the unreadable rows did not stop later
    // changes from being read.
    EXPECT_EQ(answered_status(lan, port, "POST /lan/api/cashier", "C00000000000B"), "200");
    EXPECT_TRUE(lan.call("lan_info", {}).value["running"]);
}

// The stdio driver ends with 0 when its input ends, though a tablet still waits for its answer:
// the waiting connection thread holds its own shares and never the ending host.
TEST(LanCommands, TheHostEndsNormallyWhileATabletWaits) {
    test_support::TempFolder folder;
    std::string out = folder.path("out");
    // The driver gets one lan_start line; its input then stays open for two seconds before ending.
    // Output goes to a file so the replies can be read while it runs.
    std::string command =
        "(printf '%s\\n' '{\"cmd\":\"lan_start\",\"id\":1}'; sleep 2) | env "
        "DAFREL_USER_DATA='" +
        folder.root() + "' DAFREL_LAN_BIND=127.0.0.1 DAFREL_LAN_PORT=0 '" + DAFREL_STDIO_EXE +
        "' > '" + out + "'";
    // Runs in the background so the test can act as a tablet while the process lives.
    auto ended = std::async(std::launch::async, [&] { return std::system(command.c_str()); });

    auto read_lines = [&] {
        std::vector<Json> lines;
        std::istringstream text(test_support::read_raw_file(out).value_or(""));
        for (std::string line; std::getline(text, line);) lines.push_back(Json::parse(line));
        return lines;
    };
    std::vector<Json> lines;
    // Polls up to 200 times at 10 ms for the first reply line, which carries the bound port.
    for (int i = 0; i < 200 && lines.empty(); ++i) {
        std::this_thread::sleep_for(10ms);
        lines = read_lines();
    }
    ASSERT_FALSE(lines.empty());
    auto port = static_cast<std::uint16_t>(lines[0]["value"]["port"].get<int>());
    // This request is forwarded to the page and never answered, so it is still waiting when input
    // ends.
    RawClient tablet(port);
    tablet.send("GET /lan/api/menu HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                std::string(64, 'a') + "\r\n\r\n");

    // The exit status is 0 even though the tablet's request is still pending.
    EXPECT_EQ(ended.get(), 0);
    lines = read_lines();
    // Exactly two lines: the lan_start reply and the forwarded request event.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "lan:request");
    EXPECT_EQ(lines[1]["target"], "main");
    EXPECT_EQ(lines[1]["payload"]["path"], "/lan/api/menu");
    // The tablet gets no bytes at all; its connection simply closes.
    EXPECT_EQ(tablet.read_all(5s), "");  // the process is gone, the connection with it
}

struct AddressCase {
    std::string name;
    std::string bind;
    std::vector<std::optional<std::string>> routes;  // answers to the three probes
    std::vector<std::string> interfaces;
    std::vector<std::string> expected;
};

class LocalAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LocalAddresses, AreFoundInOrder) {
    const AddressCase& c = GetParam();
    std::size_t probe = 0;
    // The route fake answers from `routes` in probe order, each call taking the next entry; .at
    // throws if the code probes more often than there are entries. The interface fake returns the
    // list as given.
    lan::AddressSources sources{[&](const std::string&) { return c.routes.at(probe++); },
                                [&] { return c.interfaces; }};
    EXPECT_EQ(lan::discover_local_addresses(c.bind, sources), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lan, LocalAddresses,
    ::testing::Values(AddressCase{"a_fixed_bind_address_is_the_answer", "0:0::1", {}, {}, {"::1"}},
                      AddressCase{"routes_in_probe_order_without_repeats",
                                  "0.0.0.0",
                                  {"192.168.1.5", "192.168.1.5", "10.0.0.7"},
                                  {"172.16.0.2"},
                                  {"192.168.1.5", "10.0.0.7"}},
                      AddressCase{"loopback_and_unspecified_routes_are_skipped",
                                  "::",
                                  {"127.0.0.1", std::nullopt, "0.0.0.0"},
                                  {"10.1.2.3"},
                                  {"10.1.2.3"}},
                      AddressCase{"without_routes_the_private_interface_addresses",
                                  "0.0.0.0",
                                  {std::nullopt, std::nullopt, std::nullopt},
                                  {"192.168.50.1", "8.8.4.4", "172.15.0.1", "172.31.9.9",
                                   "10.9.9.9", "172.32.0.1", "192.168.50.1"},
                                  {"192.168.50.1", "172.31.9.9", "10.9.9.9"}},
                      AddressCase{"nothing_found_is_an_empty_list",
                                  "0.0.0.0",
                                  {std::nullopt, std::nullopt, std::nullopt},
                                  {"100.64.0.1"},
                                  {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dafrel
