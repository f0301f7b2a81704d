// What the host accepts from a front end: how deeply a message may nest, and text arguments
// that would reach a C string with a NUL byte in them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "../support/loopback_listener.hh"
#include "command_test_support.hh"
#include "message_json.hh"

namespace dafrel {
namespace {

using namespace test_support;

std::string nested(std::size_t levels, const std::string& inner = "") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

struct DepthCase {
    std::string name;
    std::string text;
    bool too_deep;
    friend void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }
};

class MessageDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(MessageDepth, CountsOnlyBracketsOutsideStrings) {
    EXPECT_EQ(nests_deeper_than(GetParam().text, max_message_depth), GetParam().too_deep);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageDepth,
    ::testing::Values(
        DepthCase{"AtTheLimit", nested(64), false}, DepthCase{"OneBeyond", nested(65), true},
        DepthCase{"ObjectsCount", "{\"a\":" + nested(62, "{}") + "}", false},
        DepthCase{"ObjectsCountBeyond", "{\"a\":" + nested(62, "{\"b\":{}}") + "}", true},
        DepthCase{"SiblingsDoNotAddUp", "[" + std::string(100, ' ') + "[],[],[]]", false},
        DepthCase{"BracketsInAString", "[\"" + std::string(200, '[') + "\"]", false},
        DepthCase{"AnEscapedQuoteKeepsTheString", "[\"\\\"" + std::string(200, '{') + "\"]", false},
        DepthCase{"AnEscapedBackslashEndsTheEscape", "[\"\\\\\"," + nested(64) + "]", true},
        DepthCase{"StrayClosersDoNotBuyDepth", std::string(10, ']') + nested(65), true}),
    [](const auto& info) { return info.param.name; });

// The stdio driver's answers to a file of request lines.
std::vector<Json> run_stdio_driver(const std::string& input) {
    TempFolder folder;
    write_raw_file(folder.path("in"), input);
    std::string command = std::string("'") + DAFREL_STDIO_EXE + "' < '" + folder.path("in") +
                          "' > '" + folder.path("out") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "the driver did not end normally";
    std::vector<Json> answers;
    std::istringstream lines(read_raw_file(folder.path("out")).value_or(""));
    for (std::string line; std::getline(lines, line);) answers.push_back(Json::parse(line));
    return answers;
}

TEST(StdioDriver, RefusesADeepRequestAndServesTheNextLine) {
    // A million levels: copying or printing them recursively would overflow the stack.
    const std::string deep = nested(1'000'000);
    const std::string refused = "bad request: " + std::string(too_deep_text);
    std::vector<Json> answers = run_stdio_driver(
        R"({"cmd":"app_info","id":)" + deep + "}\n" +
        R"({"cmd":"fs_exists","args":{"path":"/"},"id":)" + nested(65) + "}\n" +
        R"({"cmd":"db_run","args":{"sql":"SELECT 1","params":[)" + deep + "]},\"id\":3}\n" +
        R"({"cmd":"fs_exists","args":{"path":"/"},"id":)" + nested(62) + "}\n");
    ASSERT_EQ(answers.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i], (Json{{"id", nullptr}, {"ok", false}, {"error", refused}})) << i;
    }
    EXPECT_EQ(answers[3]["ok"], true) << answers[3].dump();
    EXPECT_EQ(answers[3]["id"], Json::parse(nested(62)));
}

// --- NUL bytes

const std::string with_nul(const std::string& before, const std::string& after) {
    return before + std::string(1, '\0') + after;
}

std::string nul_refusal(const std::string& command, const std::string& key) {
    return "invalid args `" + key + "` for command `" + command +
           "`: invalid value: a string holding a NUL byte, expected a string without NUL bytes";
}

struct NulCase {
    std::string command;
    std::string key;
    Json args;
};

void PrintTo(const NulCase& c, std::ostream* os) { *os << c.command << "." << c.key; }

class NulInText : public ::testing::TestWithParam<NulCase> {};

TEST_P(NulInText, IsRefusedBeforeTheCommandRuns) {
    CommandHost host;
    const NulCase& c = GetParam();
    Json args = c.args;
    args[c.key] = with_nul("/tmp/dafrel-nul", "x");
    CommandOutcome outcome = host.call(c.command, args);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, nul_refusal(c.command, c.key));
}

INSTANTIATE_TEST_SUITE_P(
    EveryTextArgument, NulInText,
    ::testing::Values(
        NulCase{"db_open", "path", Json::object()},
        NulCase{"db_run", "sql", {{"params", Json::array()}}},
        NulCase{"db_all", "sql", {{"params", Json::array()}}},
        NulCase{"db_vacuum_into", "path", Json::object()},
        NulCase{"db_verify", "path", Json::object()}, NulCase{"fs_exists", "path", Json::object()},
        NulCase{"fs_mkdir", "path", Json::object()}, NulCase{"fs_list", "path", Json::object()},
        NulCase{"fs_size", "path", Json::object()},
        NulCase{"fs_rename", "to", {{"from", "/tmp/a"}}},
        NulCase{"fs_remove", "path", Json::object()},
        NulCase{"fs_copy", "from", {{"to", "/tmp/b"}}},
        NulCase{"fs_read_text", "path", Json::object()},
        NulCase{"fs_write_text", "path", {{"text", "t"}}},
        NulCase{"fs_write_bytes", "path", {{"bytes", Json::array()}}},
        NulCase{"print_network", "host", {{"port", 9100}, {"bytes", Json::array()}}},
        NulCase{
            "lan_fetch",
            "token",
            {{"host", "127.0.0.1"}, {"port", 1}, {"path", "/"}, {"body", ""}, {"timeoutMs", 1}}},
        NulCase{"print_driver_raw", "printer", {{"bytes", Json::array()}}},
        NulCase{"open_url", "url", Json::object()}));

class NulEffects : public ::testing::Test {
  protected:
    ScopedUmask umask_077{077};
    TempFolder folder;
    CommandHost host;
};

TEST_F(NulEffects, SqlAfterANulIsNotDroppedSilently) {
    ASSERT_TRUE(host.call("db_open", {{"path", folder.path("shop.db")}}).ok);
    ASSERT_TRUE(host.call("db_run", {{"sql", "CREATE TABLE t(n)"}, {"params", Json::array()}}).ok);
    CommandOutcome insert =
        host.call("db_run", {{"sql", with_nul("INSERT INTO t VALUES (1)", "; DELETE FROM t")},
                             {"params", Json::array()}});
    EXPECT_EQ(insert.error, nul_refusal("db_run", "sql"));
    CommandOutcome rows =
        host.call("db_all", {{"sql", "SELECT COUNT(*) AS n FROM t"}, {"params", Json::array()}});
    EXPECT_EQ(rows.value_json(), R"([{"n":0}])");
}

TEST_F(NulEffects, APrinterAddressWithANulReachesNoPrinter) {
    testing::LoopbackListener printer;
    std::promise<bool> connected;
    printer.serve([&](std::stop_token stop, int listen_fd) {
        pollfd watch{listen_fd, POLLIN, 0};
        bool any = false;
        for (int i = 0; i < 100 && !stop.stop_requested() && !any; ++i) {
            any = ::poll(&watch, 1, 10) > 0;
        }
        connected.set_value(any);
    });
    CommandOutcome outcome = host.call(
        "print_network",
        {{"host", with_nul("127.0.0.1", "x")}, {"port", printer.port()}, {"bytes", {27, 64}}});
    EXPECT_EQ(outcome.error, nul_refusal("print_network", "host"));
    EXPECT_FALSE(connected.get_future().get());
}

TEST_F(NulEffects, ARefusedWriteCreatesNoFolder) {
    CommandOutcome outcome =
        host.call("fs_write_text", {{"path", with_nul(folder.path("new/a"), "b")}, {"text", "t"}});
    EXPECT_EQ(outcome.error, nul_refusal("fs_write_text", "path"));
    EXPECT_FALSE(std::filesystem::exists(folder.path("new")));
}

TEST_F(NulEffects, FileContentsMayHoldANul) {
    std::string text = with_nul("before", "after");
    ASSERT_TRUE(host.call("fs_write_text", {{"path", folder.path("t.txt")}, {"text", text}}).ok);
    EXPECT_EQ(read_raw_file(folder.path("t.txt")), text);
}

}  // namespace
}  // namespace dafrel
