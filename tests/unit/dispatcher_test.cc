/*
 * Exercises the Dispatcher and the command table it is built from. Calls go in as CommandCall
 * values (name, arguments, window, family) and come back as a CommandOutcome, either at once
 * through run_now or later through dispatch with a callback, after which drain waits for the work
 * still running. The tests pin the order of refusals and their exact texts, the rule that each
 * name gets exactly one body, and which thread and order bodies run in.
 */
#include "dispatcher.hh"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <system_error>

#include "commands.hh"

namespace dafrel {
namespace {

// Members are built in declaration order, so the host exists before the dispatcher is given it. No
// body is bound here; tests that need bodies call register_all_commands or register_body.
struct Headless {
    HostContext host{platform::make_system_spooler(), platform::make_system_link_opener()};
    Dispatcher dispatcher{host};
};

// Runs one call through run_now and returns its outcome; the window defaults to "main", and the
// family is left to CommandCall's default.
CommandOutcome call(Dispatcher& d, std::string name, Json args, std::string window = "main") {
    return d.run_now({std::move(name), std::move(args), std::move(window)});
}

// One expected refusal. family defaults to own, the program's own table; rows that test the
// shell's lookup set CommandFamily::shell.
struct ErrorCase {
    std::string name;
    Json args;
    std::string window;
    std::string error;
    CommandFamily family = CommandFamily::own;
};

class DispatcherErrors : public ::testing::TestWithParam<ErrorCase> {};

// All bodies are bound, so each row checks the text of the first check that refuses it, or of the
// body itself when no check does.
TEST_P(DispatcherErrors, AnswersTheFixedText) {
    Headless h;
    register_all_commands(h.dispatcher);
    const auto& c = GetParam();
    auto outcome = h.dispatcher.run_now({c.name, c.args, c.window, c.family});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
}

// Compared byte for byte with the answers given to a main_database command called from outside
// main.
const std::string db_only = "قاعدة البيانات للنافذة الرئيسية فقط";
// The same for a main_sales command called from outside main.
const std::string sales_only = "شبكة المحل لنافذة البيع فقط";

// Names are matched exactly: "DB_RUN" and "db_run " are not folded to db_run, and an empty name
// leaves two spaces in the text. A missing key and a null value give different texts. A port must
// fit u16 (0 to 65535), so 70000 and -1 fail; each byte must fit u8, so 256 fails. uri_copy_in
// passes both checks from main, so its text comes from its registered body. window.set_title with
// a bad title from main shows that a granted shell call still has its arguments checked.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatcherErrors,
    ::testing::Values(
        ErrorCase{"DB_RUN", Json::object(), "main", "Command DB_RUN not found"},
        ErrorCase{"db_run ", Json::object(), "main", "Command db_run  not found"},
        ErrorCase{"", Json::object(), "main", "Command  not found"},
        ErrorCase{"db_run",
                  {{"sql", "select 1"}},
                  "main",
                  "invalid args `params` for command `db_run`: command db_run missing required "
                  "key params"},
        ErrorCase{"db_run",
                  {{"sql", "select 1"}, {"params", nullptr}},
                  "main",
                  "invalid args `params` for command `db_run`: invalid type: null, expected a "
                  "sequence"},
        ErrorCase{"db_open",
                  {{"path", 5}},
                  "main",
                  "invalid args `path` for command `db_open`: invalid type: integer `5`, "
                  "expected a string"},
        ErrorCase{"print_network",
                  {{"host", "h"}, {"port", 70000}, {"bytes", Json::array()}},
                  "main",
                  "invalid args `port` for command `print_network`: invalid value: integer "
                  "`70000`, expected u16"},
        ErrorCase{"print_network",
                  {{"host", "h"}, {"port", -1}, {"bytes", Json::array()}},
                  "main",
                  "invalid args `port` for command `print_network`: invalid value: integer "
                  "`-1`, expected u16"},
        ErrorCase{"print_network",
                  {{"host", "h"}, {"port", 9100}, {"bytes", {1, 256}}},
                  "main",
                  "invalid args `bytes` for command `print_network`: invalid value: integer "
                  "`256`, expected u8"},
        // Argument errors come before the window rule.
        ErrorCase{"fs_write_bytes",
                  {{"path", "/tmp/x"}},
                  "kitchen",
                  "invalid args `bytes` for command `fs_write_bytes`: command fs_write_bytes "
                  "missing required key bytes"},
        ErrorCase{
            "fs_write_bytes", {{"path", "/tmp/x"}, {"bytes", Json::array()}}, "kitchen", db_only},
        ErrorCase{"db_run", {{"sql", "select 1"}, {"params", Json::array()}}, "kitchen", db_only},
        ErrorCase{"db_close", Json::object(), "kitchen", db_only},
        ErrorCase{"open_url", {{"url", "https://x"}}, "kitchen", db_only},
        ErrorCase{"lan_start", Json::object(), "kitchen", sales_only},
        ErrorCase{"lan_reply", {{"id", 1}, {"status", 200}, {"body", ""}}, "kitchen", sales_only},
        ErrorCase{
            "uri_copy_in", {{"uri", "content://x"}, {"path", "/tmp/x"}}, "main", "أندرويد فقط"},
        // A family finds only its own commands; the shell answers as for a missing grant.
        ErrorCase{"event.listen", {{"event", "e"}}, "main", "Command event.listen not found"},
        ErrorCase{"db_close", Json::object(), "main", "الأمر db_close غير مسموح للنافذة main",
                  CommandFamily::shell},
        ErrorCase{"window.hack", Json::object(), "main", "الأمر window.hack غير مسموح للنافذة main",
                  CommandFamily::shell},
        // The grant comes before the arguments.
        ErrorCase{"window.set_title", Json::object(), "kitchen",
                  "الأمر window.set_title غير مسموح للنافذة kitchen", CommandFamily::shell},
        ErrorCase{"window.set_title",
                  {{"title", 5}},
                  "main",
                  "invalid args `title` for command `window.set_title`: invalid type: integer "
                  "`5`, expected a string",
                  CommandFamily::shell},
        // Without windows (the stdio driver) the shell's commands have nothing to act on.
        ErrorCase{"event.listen",
                  {{"event", "e"}},
                  "main",
                  "هذا الأمر غير متاح في هذه النسخة",
                  CommandFamily::shell}));

// Spells each ArgType the way documented_commands writes it; optional_value prints as "optional".
// "?" is reached only by a value outside the enumerators.
std::string_view type_name(ArgType type) {
    switch (type) {
        case ArgType::text:
            return "text";
        case ArgType::path:
            return "path";
        case ArgType::payload:
            return "payload";
        case ArgType::port:
            return "port";
        case ArgType::status:
            return "status";
        case ArgType::id:
            return "id";
        case ArgType::timeout_ms:
            return "timeout_ms";
        case ArgType::boolean:
            return "boolean";
        case ArgType::params:
            return "params";
        case ArgType::bytes:
            return "bytes";
        case ArgType::optional_value:
            return "optional";
    }
    return "?";
}

// Mode column: sync is S, async is A, main_thread reads "windows' thread".
std::string_view mode_name(CommandMode mode) {
    switch (mode) {
        case CommandMode::sync:
            return "S";
        case CommandMode::async:
            return "A";
        case CommandMode::main_thread:
            return "windows' thread";
    }
    return "?";
}

// Window column. main_database and main_sales both admit only main but print differently, so the
// table tells database and file rows from the sales-window ones.
std::string_view windows_name(WindowRule rule) {
    switch (rule) {
        case WindowRule::any:
            return "any";
        case WindowRule::main_database:
            return "main";
        case WindowRule::main_sales:
            return "main (sales window)";
        case WindowRule::granted_to_main:
            return "granted: main";
        case WindowRule::granted_to_kitchen:
            return "granted: kitchen";
        case WindowRule::granted_to_both:
            return "granted: main, kitchen";
    }
    return "?";
}

// "name | key: type, ... | mode | windows", one line per command.
std::string describe(const CommandEntry& entry) {
    // Keys are joined as "key: type" with ", " before all but the first; an entry with no keys
    // prints "none", as in "app_info | none | S | any".
    std::string args;
    for (const auto& arg : entry.args) {
        if (!args.empty()) args += ", ";
        args += std::string(arg.key) + ": " + std::string(type_name(arg.type));
    }
    return std::string(entry.name) + " | " + (args.empty() ? "none" : args) + " | " +
           std::string(mode_name(entry.mode)) + " | " + std::string(windows_name(entry.window));
}

// The documented command table, with the shell's commands and each window's grants after it.
// Rows differ from the plain table on purpose: print_network, db_vacuum_into, db_verify,
// db_facts, db_quick_check and fs_copy run as tasks of their own, so a dead printer or the
// snapshot, check or copy of a large shop never holds the ordered commands; the verify and file
// commands serve only the backend, which lives in the main window.
const std::vector<std::string> documented_commands = {
    "app_info | none | S | any",
    "db_open | path: path | S | main",
    "db_run | sql: text, params: params | S | main",
    "db_all | sql: text, params: params | S | main",
    "db_close | none | S | main",
    "db_vacuum_into | path: path | A | main",
    "db_verify | path: path | A | main",
    "db_facts | path: path | A | main",
    "db_quick_check | path: path, timeoutMs: timeout_ms | A | main",
    "fs_exists | path: path | S | main",
    "fs_mkdir | path: path | S | main",
    "fs_list | path: path | S | main",
    "fs_size | path: path | S | main",
    "fs_free_space | path: path | S | main",
    "fs_rename | from: path, to: path | S | main",
    "fs_remove | path: path | S | main",
    "fs_copy | from: path, to: path | A | main",
    "fs_read_text | path: path | S | main",
    "fs_write_text | path: path, text: payload, kept: optional | S | main",
    "fs_write_bytes | path: path, bytes: bytes | S | main",
    "print_network | host: text, port: port, bytes: bytes | A | any",
    "lan_start | none | S | main (sales window)",
    "lan_stop | none | S | main (sales window)",
    "lan_info | none | S | any",
    "lan_reply | id: id, status: status, body: payload | S | main (sales window)",
    "lan_local_ips | none | A | any",
    "lan_fetch | host: text, port: port, path: text, token: text, body: payload, timeoutMs: "
    "timeout_ms | A | any",
    "list_printers | none | A | any",
    "print_driver_raw | printer: text, bytes: bytes | A | any",
    "open_kitchen | auto: boolean | A | any",
    "kitchen_refocus | none | A | any",
    "open_url | url: text | A | main",
    "android_to_background | none | A | any",
    "uri_copy_in | uri: text, path: path | A | any",
    "uri_copy_out | path: path, uri: text | A | any",
    "event.listen | event: text | windows' thread | granted: main, kitchen",
    "event.unlisten | event: text | windows' thread | granted: main, kitchen",
    "event.emit | event: text, payload: optional | windows' thread | granted: main, kitchen",
    "event.emit_to | target: text, event: text, payload: optional | windows' thread | granted: "
    "main, kitchen",
    "window.is_fullscreen | none | windows' thread | granted: main, kitchen",
    "window.set_fullscreen | fullscreen: boolean | windows' thread | granted: kitchen",
    "window.set_title | title: text | windows' thread | granted: main",
    "window.destroy | none | windows' thread | granted: main",
    "window.close | none | windows' thread | granted: main",
    "dialog.open | options: optional | windows' thread | granted: main",
    "dialog.save | options: optional | windows' thread | granted: main",
};

// The whole list is compared, so a command added, dropped, renamed or moved, or a changed argument
// type, mode or rule, fails here; command_entries must keep this order.
TEST(CommandTable, HoldsEveryDocumentedCommandWithItsArgumentsModeAndWindows) {
    std::vector<std::string> table;
    for (const auto& entry : command_entries()) table.push_back(describe(entry));
    EXPECT_EQ(table, documented_commands);
}

// With two families, other is simply the one the entry is not in. find_command must hand back the
// table's own entry (the same address, not a copy) in its family and nullptr in the other.
TEST(CommandTable, EachCommandIsFoundOnlyInItsOwnFamily) {
    for (const auto& entry : command_entries()) {
        SCOPED_TRACE(entry.name);
        CommandFamily other =
            family_of(entry) == CommandFamily::own ? CommandFamily::shell : CommandFamily::own;
        EXPECT_EQ(find_command(entry.name, family_of(entry)), &entry);
        EXPECT_EQ(find_command(entry.name, other), nullptr);
    }
}

TEST(CommandTable, ANameListedTwiceIsRefused) {
    auto twice = [](std::string_view first_name, WindowRule first_rule,
                    std::string_view second_name, WindowRule second_rule) {
        std::vector<CommandEntry> entries = {
            {first_name, CommandMode::sync, first_rule, {}},
            {second_name, CommandMode::main_thread, second_rule, {}},
        };
        // The repeated name is caught while the index is built: its constructor is where
        // std::logic_error must come from.
        return CommandIndex(entries);
    };
    EXPECT_NO_THROW(twice("a_name", WindowRule::any, "b_name", WindowRule::any));
    EXPECT_THROW(twice("a_name", WindowRule::any, "a_name", WindowRule::main_database),
                 std::logic_error);
    // One name for an own and a shell command would leave one of the two without its body.
    EXPECT_THROW(twice("a_name", WindowRule::any, "a_name", WindowRule::granted_to_main),
                 std::logic_error);
}

// Arguments of the right type for every key, so that only the window rule can refuse.
Json valid_args(const CommandEntry& entry) {
    // Each value sits inside its type's range: 1 suits port, status, id and timeout, empty arrays
    // suit params and bytes. optional_value keys are left out, so an absent optional key must be
    // accepted.
    Json args = Json::object();
    for (const auto& arg : entry.args) {
        switch (arg.type) {
            case ArgType::text:
            case ArgType::payload:
                args[arg.key] = "x";
                break;
            case ArgType::path:
                args[arg.key] = "/x";
                break;
            case ArgType::port:
            case ArgType::status:
            case ArgType::id:
            case ArgType::timeout_ms:
                args[arg.key] = 1;
                break;
            case ArgType::boolean:
                args[arg.key] = true;
                break;
            case ArgType::params:
            case ArgType::bytes:
                args[arg.key] = Json::array();
                break;
            case ArgType::optional_value:
                break;
        }
    }
    return args;
}

// Windows the test expects each rule to let in. "other" stands for a name that is neither main nor
// kitchen and only any admits it; main_database, main_sales and granted_to_main admit the same
// window and differ only in their refusal text.
std::set<std::string> admitted_windows(WindowRule rule) {
    switch (rule) {
        case WindowRule::any:
            return {"main", "kitchen", "other"};
        case WindowRule::main_database:
        case WindowRule::main_sales:
        case WindowRule::granted_to_main:
            return {"main"};
        case WindowRule::granted_to_kitchen:
            return {"kitchen"};
        case WindowRule::granted_to_both:
            return {"main", "kitchen"};
    }
    return {};
}

// With no bodies bound, an admitted call reaches the missing body; a refused one never does.
TEST(CommandTable, EveryCommandAdmitsItsWindowsAndRefusesTheOthersWithItsText) {
    // No register_all_commands here: with no body bound, an admitted call ends with
    // command_unavailable_text, which tells it apart from every refusal.
    Headless h;
    for (const auto& entry : command_entries()) {
        for (std::string window : {"main", "kitchen", "other"}) {
            SCOPED_TRACE(std::string(entry.name) + " from " + window);
            CommandCall call{std::string(entry.name), valid_args(entry), window, family_of(entry)};
            std::string expected;
            // For example db_close from kitchen expects db_only, lan_start from other expects
            // sales_only, and window.set_title from kitchen expects the grant text built from its
            // name and window.
            if (admitted_windows(entry.window).contains(window)) {
                expected = command_unavailable_text;
            } else if (entry.window == WindowRule::main_database) {
                expected = db_only;
            } else if (entry.window == WindowRule::main_sales) {
                expected = sales_only;
            } else {
                expected = "الأمر " + std::string(entry.name) + " غير مسموح للنافذة " + window;
            }
            EXPECT_EQ(h.dispatcher.run_now(call).error, expected);
        }
    }
}

// register_all_commands has run, so the first register_body for each entry should throw; if it
// succeeds the entry had no body and its name goes into unbound. The second call must throw in
// both cases, since a body is bound by then.
TEST(Dispatcher, EveryCommandRefusesASecondBodyAtStartUp) {
    Headless h;
    register_all_commands(h.dispatcher);
    auto body = [](const CommandArgs&, CommandContext&) { return Json(nullptr); };
    std::vector<std::string> unbound;
    for (const auto& entry : command_entries()) {
        SCOPED_TRACE(entry.name);
        try {
            h.dispatcher.register_body(entry.name, body);
            unbound.emplace_back(entry.name);
        } catch (const std::logic_error&) {
        }
        EXPECT_THROW(h.dispatcher.register_body(entry.name, body), std::logic_error);
    }
    // Every command in the table has its body.
    EXPECT_EQ(unbound, std::vector<std::string>{});
}

// lan_info admits any window, so the kitchen call reaches the body, and the std::out_of_range's
// what() text becomes the error unchanged.
TEST(Dispatcher, AnExceptionInsideABodyBecomesItsErrorText) {
    Headless h;
    h.dispatcher.register_body("lan_info", [](const CommandArgs&, CommandContext&) -> Json {
        throw std::out_of_range("boom");
    });
    auto outcome = call(h.dispatcher, "lan_info", Json::object(), "kitchen");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "boom");
}

// Headless binds nothing, so the first binding succeeds; a second for the same name and one for a
// name absent from the table both throw std::logic_error.
TEST(Dispatcher, RefusesABodyBoundTwiceOrForAnUnknownName) {
    Headless h;
    auto body = [](const CommandArgs&, CommandContext&) { return Json(nullptr); };
    h.dispatcher.register_body("lan_info", body);
    EXPECT_THROW(h.dispatcher.register_body("lan_info", body), std::logic_error);
    EXPECT_THROW(h.dispatcher.register_body("no_such", body), std::logic_error);
}

// Fifty fs_exists calls are dispatched from this thread; each body parses its index back from the
// path ("/7" gives 7) and records it. Once drain returns, order must read 0 to 49 and no body may
// have run on the caller.
TEST(Dispatcher, SynchronousCommandsRunInArrivalOrderOffTheCallingThread) {
    Headless h;
    std::vector<int> order;
    // The bodies run on another thread, so the flag and counter they touch are atomics and order
    // sits behind a mutex.
    std::mutex order_mutex;
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> ran_on_caller = false;
    h.dispatcher.register_body("fs_exists", [&](const CommandArgs& args, CommandContext&) {
        if (std::this_thread::get_id() == caller) ran_on_caller = true;
        std::lock_guard lock(order_mutex);
        order.push_back(std::stoi(args.text("path").substr(1)));
        return Json(true);
    });
    std::atomic<int> answered = 0;
    for (int i = 0; i < 50; ++i) {
        h.dispatcher.dispatch({"fs_exists", {{"path", "/" + std::to_string(i)}}, "main"},
                              [&](CommandOutcome outcome) {
                                  EXPECT_TRUE(outcome.ok);
                                  ++answered;
                              });
    }
    h.dispatcher.drain();
    EXPECT_EQ(answered, 50);
    EXPECT_FALSE(ran_on_caller);
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
}

TEST(Dispatcher, AsynchronousCommandsReturnBeforeTheirWorkIsDone) {
    Headless h;
    std::promise<void> release;
    // A shared_future can be copied into the body, which then waits on it away from the test
    // thread.
    auto released = release.get_future().share();
    h.dispatcher.register_body("open_kitchen", [released](const CommandArgs&, CommandContext&) {
        released.wait();
        return Json("opened");
    });
    std::promise<CommandOutcome> answer;
    h.dispatcher.dispatch({"open_kitchen", {{"auto", false}}, "main"},
                          [&](CommandOutcome outcome) { answer.set_value(outcome); });
    auto future = answer.get_future();
    // Fifty milliseconds without an answer show that dispatch returned while the body was still
    // held.
    EXPECT_EQ(future.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    auto outcome = future.get();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, "opened");
}

TEST(Dispatcher, ATaskThatCannotStartIsAnsweredAndNotCountedAsInFlight) {
    HostContext host{platform::make_system_spooler(), platform::make_system_link_opener()};
    int tries = 0;
    // The second constructor argument decides how each task is launched. This one throws EAGAIN,
    // as a failed thread creation would, on its first call, and hands every later task to
    // start_detached_thread.
    Dispatcher dispatcher(host, [&tries](std::function<void()> task) {
        // The second task starts: the count must be back to what it was after the first failed.
        if (++tries == 1) throw std::system_error(EAGAIN, std::generic_category());
        Dispatcher::start_detached_thread(std::move(task));
    });
    dispatcher.register_body("open_kitchen",
                             [](const CommandArgs&, CommandContext&) { return Json("opened"); });
    std::optional<CommandOutcome> refused;
    // The failure is answered inside dispatch, so refused is set before it returns; the text is
    // task_not_started_text followed by the exception's what().
    dispatcher.dispatch({"open_kitchen", {{"auto", false}}, "main"},
                        [&](CommandOutcome outcome) { refused = outcome; });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->error, std::string(task_not_started_text) +
                                  std::system_error(EAGAIN, std::generic_category()).what());

    std::promise<CommandOutcome> answer;
    dispatcher.dispatch({"open_kitchen", {{"auto", false}}, "main"},
                        [&](CommandOutcome outcome) { answer.set_value(outcome); });
    // drain runs on its own thread under a five-second limit: had the failed task stayed counted
    // as in flight, drain would never return, and the limit turns that hang into a failure.
    auto drained = std::async(std::launch::async, [&] { dispatcher.drain(); });
    ASSERT_EQ(drained.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get_future().get().value, "opened");
}

// An unknown name is never queued: the callback runs before dispatch returns, with no drain.
TEST(Dispatcher, UnknownNamesAreAnsweredAtOnce) {
    Headless h;
    std::optional<CommandOutcome> answer;
    h.dispatcher.dispatch({"nope", Json::object(), "main"},
                          [&](CommandOutcome outcome) { answer = outcome; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error, "Command nope not found");
}

}  // namespace
}  // namespace dafrel
