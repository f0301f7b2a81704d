// What the host accepts from a front end: how deeply a message may nest, where a message ends,
// text arguments that would reach a C string with a NUL byte in them, and paths that would depend
// on the folder the program was started from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>

#include "../support/loopback_listener.hh"
#include "command_table.hh"
#include "command_test_support.hh"
#include "message_json.hh"

namespace dafrel {
namespace {

using namespace test_support;

// Wraps inner in the given number of brackets, so nested(2, "{}") is "[[{}]]", three levels deep
// counting the object.
std::string nested(std::size_t levels, const std::string& inner = "") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

// One row of the depth table; PrintTo makes gtest show only the name, not the long bracket text.
struct DepthCase {
    std::string name;
    std::string text;
    bool too_deep;
    friend void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }
};

class MessageDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(MessageDepth, CountsOnlyBracketsOutsideStrings) {
    // The table expects 64 levels to pass and 65 to be refused; only the deepest point counts, and
    // brackets inside strings don't count.
    EXPECT_EQ(nests_deeper_than(GetParam().text, max_message_depth), GetParam().too_deep);
}

// ObjectsCount is the outer object plus 62 arrays plus {}, 64 levels, and adding {"b":{}} makes
// 65. In BracketsInAString and AnEscapedQuoteKeepsTheString the bracket runs stay inside one
// string, because \" does not close it. In AnEscapedBackslashEndsTheEscape the string ends after
// \\, so the outer [ plus nested(64) reaches 65. Ten leading closers must not lower the count
// before nested(65).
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
    // Input and output files live in a temporary folder, so each run starts with no leftover
    // answers.
    TempFolder folder;
    write_raw_file(folder.path("in"), input);
    // Each path is in single quotes, so the shell takes it as one word, and stdin and stdout are
    // redirected to the two files.
    std::string command = std::string("'") + DAFREL_STDIO_EXE + "' < '" + folder.path("in") +
                          "' > '" + folder.path("out") + "'";
    // A nonzero status, such as a crash on a deep line, fails here.
    EXPECT_EQ(std::system(command.c_str()), 0) << "the driver did not end normally";
    std::vector<Json> answers;
    // A missing output file reads as empty, which gives zero answers and fails the size checks
    // that follow.
    std::istringstream lines(read_raw_file(folder.path("out")).value_or(""));
    // Expects exactly one JSON answer per output line; a line that is not JSON makes Json::parse
    // throw.
    for (std::string line; std::getline(lines, line);) answers.push_back(Json::parse(line));
    return answers;
}

TEST(StdioDriver, RefusesADeepRequestAndServesTheNextLine) {
    // A million levels: copying or printing them recursively would overflow the stack.
    const std::string deep = nested(1'000'000);
    const std::string refused = "bad request: " + std::string(too_deep_text);
    // Four lines: a million-deep id, an id of 65 inside the object (66 levels), a million-deep
    // params array, and finally an id of 62 (63 levels) that must still be served.
    std::vector<Json> answers = run_stdio_driver(
        R"({"cmd":"app_info","id":)" + deep + "}\n" +
        R"({"cmd":"fs_exists","args":{"path":"/"},"id":)" + nested(65) + "}\n" +
        R"({"cmd":"db_run","args":{"sql":"SELECT 1","params":[)" + deep + "]},\"id\":3}\n" +
        R"({"cmd":"fs_exists","args":{"path":"/"},"id":)" + nested(62) + "}\n");
    ASSERT_EQ(answers.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // A refused line gets a null id, because its own id is never read.
        EXPECT_EQ(answers[i], (Json{{"id", nullptr}, {"ok", false}, {"error", refused}})) << i;
    }
    EXPECT_EQ(answers[3]["ok"], true) << answers[3].dump();
    // The served line echoes its 62-deep id unchanged.
    EXPECT_EQ(answers[3]["id"], Json::parse(nested(62)));
}

// --- Where a message ends

std::string with_nul(const std::string& before, const std::string& after) {
    // std::string(1, '\0') is needed, because a "\0" literal would convert to an empty string and
    // drop the NUL.
    return before + std::string(1, '\0') + after;
}

// 25 characters long, so text placed right after it starts at column 26.
const std::string info_message = R"({"cmd":"app_info","id":1})";

// text_after means refused with the parser's end-of-input error; not_json means refused with any
// other parse error.
enum class Framing { accepted, text_after, not_json };

struct FramingCase {
    std::string name;
    std::string text;
    Framing framing;
    std::size_t column = 0;  // of the refused text after the message
    friend void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }
};

class MessageFraming : public ::testing::TestWithParam<FramingCase> {};

// Both readers agree; text after the message, whether after a NUL byte or not, gets the
// parser's refusal of text after the value, at the place it starts.
TEST_P(MessageFraming, OneValueAloneIsAMessage) {
    const FramingCase& c = GetParam();
    // try_parse_message and parse_message must agree on every case.
    EXPECT_EQ(try_parse_message(c.text).has_value(), c.framing == Framing::accepted);
    if (c.framing == Framing::accepted) {
        EXPECT_NO_THROW(parse_message(c.text));
        return;
    }
    // A throw of any type other than Json::parse_error is not caught here, so gtest reports it as
    // an error.
    try {
        parse_message(c.text);
        ADD_FAILURE() << "accepted";
    } catch (const Json::parse_error& error) {
        std::string what = error.what();
        std::string after = "; expected end of input";
        // Only the end-of-input refusal ends with this suffix, which separates text_after from
        // not_json.
        bool text_after = what.ends_with(after);
        EXPECT_EQ(text_after, c.framing == Framing::text_after) << what;
        if (text_after) {
            // Checks the column: TextAfter's space is column 26 and its "garbage" starts at 27;
            // BlankThenNul's two blanks take 26 and 27, so its NUL is at 28.
            EXPECT_TRUE(what.starts_with(
                "[json.exception.parse_error.101] parse error at line 1, "
                "column " +
                std::to_string(c.column) + ": syntax error while parsing value - "))
                << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageFraming,
    ::testing::Values(
        FramingCase{"Alone", info_message, Framing::accepted},
        FramingCase{"BlanksAfter", info_message + " \t\r\n", Framing::accepted},
        FramingCase{"EscapedNulInAString", R"({"cmd":"app_info","s":"a\u0000b"})",
                    Framing::accepted},
        FramingCase{"TextAfter", info_message + " garbage", Framing::text_after, 27},
        FramingCase{"MessageAfter", info_message + R"({"cmd":"db_run"})", Framing::text_after, 26},
        FramingCase{"NulThenText", with_nul(info_message, "garbage"), Framing::text_after, 26},
        FramingCase{"NulThenMessage",
                    with_nul(info_message, R"({"cmd":"db_run","args":{"sql":"DELETE FROM t"}})"),
                    Framing::text_after, 26},
        FramingCase{"NulAtTheEnd", with_nul(info_message, ""), Framing::text_after, 26},
        FramingCase{"BlankThenNul", with_nul(info_message + "  ", "x"), Framing::text_after, 28},
        FramingCase{"NulInAString", with_nul(R"({"cmd":"app)", R"(_info","id":1})"),
                    Framing::not_json},
        FramingCase{"NulInsideTheMessage", with_nul(R"({"cmd":"app_info",)", R"("id":1})"),
                    Framing::not_json},
        FramingCase{"NulFirst", with_nul("", info_message), Framing::not_json}),
    [](const auto& info) { return info.param.name; });

TEST(StdioDriver, RefusesALineWithAnythingAfterItsMessageAndRunsNoneOfIt) {
    TempFolder folder;
    // Builds an fs_mkdir request for an absolute path in the folder, so any folder that appears
    // shows which line ran.
    auto make = [&](const std::string& name, int id) {
        return R"({"cmd":"fs_mkdir","args":{"path":")" + folder.path(name) + R"("},"id":)" +
               std::to_string(id) + "}";
    };
    // The first three lines carry something after their message: text after a NUL, a second
    // message after a NUL, and text after a blank. The fourth line stands alone.
    std::vector<Json> answers =
        run_stdio_driver(with_nul(make("after-nul", 1), "garbage") + "\n" +
                         with_nul(make("before-message", 2), make("nul-message", 3)) + "\n" +
                         make("after-text", 4) + " garbage\n" + make("alone", 5) + "\n");
    ASSERT_EQ(answers.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // A refused line's id is null, even though its message before the extra text has an id.
        EXPECT_EQ(answers[i]["id"], nullptr) << i;
        EXPECT_EQ(answers[i]["ok"], false) << i;
        std::string error = answers[i]["error"];
        EXPECT_TRUE(error.starts_with("bad request: [json.exception.parse_error.101]")) << error;
        EXPECT_TRUE(error.ends_with("; expected end of input")) << error;
    }
    EXPECT_EQ(answers[3], (Json{{"id", 5}, {"ok", true}, {"value", nullptr}}));
    // No folder from a refused line exists, so neither the message before the NUL nor the one
    // after it ran.
    for (const char* name : {"after-nul", "before-message", "nul-message", "after-text"}) {
        EXPECT_FALSE(std::filesystem::exists(folder.path(name))) << name;
    }
    // The lone line ran, which shows the driver kept reading after the refusals.
    EXPECT_TRUE(std::filesystem::exists(folder.path("alone")));
}

// --- NUL bytes

std::string nul_refusal(const std::string& command, const std::string& key) {
    // The refusal names the argument key and the command, so each table row can predict its exact
    // error.
    return "invalid args `" + key + "` for command `" + command +
           "`: invalid value: a string holding a NUL byte, expected a string without NUL bytes";
}

// args holds the other arguments the command needs, so only key carries a fault.
struct NulCase {
    std::string command;
    std::string key;
    Json args;
};

// Names each case as command.key in test output.
void PrintTo(const NulCase& c, std::ostream* os) { *os << c.command << "." << c.key; }

class NulInText : public ::testing::TestWithParam<NulCase> {};

TEST_P(NulInText, IsRefusedBeforeTheCommandRuns) {
    CommandHost host;
    const NulCase& c = GetParam();
    Json args = c.args;
    // Overwrites key with a text that holds a NUL.
    args[c.key] = with_nul("/tmp/dafrel-nul", "x");
    CommandOutcome outcome = host.call(c.command, args);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, nul_refusal(c.command, c.key));
}

// Lists every text argument of every command that the host checks for a NUL byte; each row fills
// in the command's other arguments.
INSTANTIATE_TEST_SUITE_P(
    EveryTextArgument, NulInText,
    ::testing::Values(
        NulCase{"db_open", "path", Json::object()},
        NulCase{"db_run", "sql", {{"params", Json::array()}}},
        NulCase{"db_all", "sql", {{"params", Json::array()}}},
        NulCase{"db_vacuum_into", "path", Json::object()},
        NulCase{"db_verify", "path", Json::object()}, NulCase{"db_facts", "path", Json::object()},
        NulCase{"db_quick_check", "path", {{"timeoutMs", 1000}}},
        NulCase{"fs_exists", "path", Json::object()}, NulCase{"fs_mkdir", "path", Json::object()},
        NulCase{"fs_list", "path", Json::object()}, NulCase{"fs_size", "path", Json::object()},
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

// Members are built in this order, so the umask is set before the folder and the host exist.
class NulEffects : public ::testing::Test {
  protected:
    ScopedUmask umask_077{077};
    TempFolder folder;
    CommandHost host;
};

TEST_F(NulEffects, SqlAfterANulIsNotDroppedSilently) {
    ASSERT_TRUE(host.call("db_open", {{"path", folder.path("shop.db")}}).ok);
    ASSERT_TRUE(host.call("db_run", {{"sql", "CREATE TABLE t(n)"}, {"params", Json::array()}}).ok);
    // If the sql were cut at the NUL, the INSERT would still run; the count of 0 below shows that
    // nothing ran.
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
    // Polls the listening socket up to 100 times for 10 ms each, about one second, and reports
    // whether any connection arrived.
    printer.serve([&](std::stop_token stop, int listen_fd) {
        pollfd watch{listen_fd, POLLIN, 0};
        bool any = false;
        for (int i = 0; i < 100 && !stop.stop_requested() && !any; ++i) {
            any = ::poll(&watch, 1, 10) > 0;
        }
        // set_value is called once, after the loop ends, whether or not a connection came.
        connected.set_value(any);
    });
    CommandOutcome outcome = host.call(
        "print_network",
        {{"host", with_nul("127.0.0.1", "x")}, {"port", printer.port()}, {"bytes", {27, 64}}});
    EXPECT_EQ(outcome.error, nul_refusal("print_network", "host"));
    // get waits until the listener has finished polling, so a late connection would still be seen.
    EXPECT_FALSE(connected.get_future().get());
}

TEST_F(NulEffects, ARefusedWriteCreatesNoFolder) {
    CommandOutcome outcome =
        host.call("fs_write_text", {{"path", with_nul(folder.path("new/a"), "b")}, {"text", "t"}});
    EXPECT_EQ(outcome.error, nul_refusal("fs_write_text", "path"));
    EXPECT_FALSE(std::filesystem::exists(folder.path("new")));
}

// The NUL check covers text that names something, not file contents: the text is written byte for
// byte, NUL included.
TEST_F(NulEffects, FileContentsMayHoldANul) {
    std::string text = with_nul("before", "after");
    ASSERT_TRUE(host.call("fs_write_text", {{"path", folder.path("t.txt")}, {"text", text}}).ok);
    EXPECT_EQ(read_raw_file(folder.path("t.txt")), text);
}

// --- Relative paths

// Each path argument of a command, with the other arguments it needs.
struct PathCase {
    std::string command;
    std::string key;
    Json args;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.command << "." << c.key; }

// The other argument in each row is absolute, so the relative form under test is the only fault.
// The order must match command_entries() for the test that follows.
const std::vector<PathCase> path_arguments = {
    {"db_open", "path", Json::object()},
    {"db_vacuum_into", "path", Json::object()},
    {"db_verify", "path", Json::object()},
    {"db_facts", "path", Json::object()},
    {"db_quick_check", "path", {{"timeoutMs", 1000}}},
    {"fs_exists", "path", Json::object()},
    {"fs_mkdir", "path", Json::object()},
    {"fs_list", "path", Json::object()},
    {"fs_size", "path", Json::object()},
    {"fs_free_space", "path", Json::object()},
    {"fs_rename", "from", {{"to", "/tmp/dafrel-never-written"}}},
    {"fs_rename", "to", {{"from", "/tmp/dafrel-never-there"}}},
    {"fs_remove", "path", Json::object()},
    {"fs_copy", "from", {{"to", "/tmp/dafrel-never-written"}}},
    {"fs_copy", "to", {{"from", "/tmp/dafrel-never-there"}}},
    {"fs_read_text", "path", Json::object()},
    {"fs_write_text", "path", {{"text", "t"}}},
    {"fs_write_bytes", "path", {{"bytes", Json::array({1})}}},
    {"uri_copy_in", "path", {{"uri", "content://x"}}},
    {"uri_copy_out", "path", {{"uri", "content://x"}}},
};

// Forms a page might send that name nothing from the root here; each would resolve against the
// folder the program was started from.
const std::vector<std::string> relative_forms = {
    "shop.db", "./shop.db", "../shop.db", "folder/shop.db", "", "~/shop.db", "C:\\data\\shop.db",
};

// Collects every path argument from the command table in table order. A new path argument fails
// this test until it is added to path_arguments in the same position.
TEST(PathArguments, TheTableListsEveryPathArgument) {
    std::vector<std::string> listed;
    for (const CommandEntry& entry : command_entries()) {
        for (const ArgEntry& arg : entry.args) {
            if (arg.type == ArgType::path) {
                listed.push_back(std::string(entry.name) + "." + std::string(arg.key));
            }
        }
    }
    std::vector<std::string> tested;
    for (const PathCase& c : path_arguments) tested.push_back(c.command + "." + c.key);
    EXPECT_EQ(listed, tested);
}

// The started-from folder holds what every relative form would reach, so a command that
// resolved one would answer or change something here.
class RelativePath : public ::testing::TestWithParam<PathCase> {
  protected:
    // The started-from folder is started_in/inside, so "shop.db", "../shop.db" and
    // "folder/shop.db" each name a file that exists.
    void SetUp() override {
        std::filesystem::create_directories(started_in.path("inside/folder"));
        for (const char* name : {"shop.db", "inside/shop.db", "inside/folder/shop.db"}) {
            write_raw_file(started_in.path(name), "x");
        }
        previous = std::filesystem::current_path();
        std::filesystem::current_path(started_in.path("inside"));
    }
    // Restores the working directory; without this, later tests would run in a folder that
    // TempFolder removes.
    void TearDown() override { std::filesystem::current_path(previous); }

    // Lists each path with its file contents, or "folder". The list is sorted, because directory
    // iteration order is unspecified, so two snapshots can be compared.
    std::vector<std::string> contents() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(started_in.root())) {
            found.push_back(
                entry.path().string() + " " +
                (entry.is_regular_file() ? read_raw_file(entry.path()).value_or("") : "folder"));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    TempFolder started_in;
    std::filesystem::path previous;
    CommandHost host;
};

TEST_P(RelativePath, IsRefusedBeforeTheCommandRuns) {
    const PathCase& c = GetParam();
    // The snapshot is taken after SetUp, so only a change made by the command would make it
    // differ.
    const std::vector<std::string> before = contents();
    for (const std::string& form : relative_forms) {
        Json args = c.args;
        args[c.key] = form;
        CommandOutcome outcome = host.call(c.command, args);
        EXPECT_FALSE(outcome.ok) << form;
        // Every form, including the empty string, "~" and a Windows drive path, gets the same
        // refusal text.
        EXPECT_EQ(outcome.error, relative_path_text) << form;
    }
    EXPECT_EQ(contents(), before);
}

TEST_P(RelativePath, TheKitchenWindowGetsThePathRefusalFirst) {
    const PathCase& c = GetParam();
    Json args = c.args;
    args[c.key] = "shop.db";
    // With "kitchen" as the third argument, the relative-path refusal is still the error returned.
    EXPECT_EQ(host.call(c.command, args, "kitchen").error, relative_path_text);
}

// No name generator is given, so gtest numbers these cases; PrintTo names them in failure
// messages.
INSTANTIATE_TEST_SUITE_P(EveryPathArgument, RelativePath, ::testing::ValuesIn(path_arguments));

TEST(PathArguments, AnAbsolutePathStillReachesTheCommand) {
    TempFolder folder;
    CommandHost host;
    ASSERT_TRUE(host.call("fs_write_text", {{"path", folder.path("a/b.txt")}, {"text", "t"}}).ok);
    // ".." inside an absolute path is still accepted, and "a/../a/b.txt" reaches the file just
    // written. value_json returns the JSON text, so the string shows as "t" in quotes.
    EXPECT_EQ(host.call("fs_read_text", {{"path", folder.path("a/../a/b.txt")}}).value_json(),
              R"("t")");
}

}  // namespace
}  // namespace dafrel
