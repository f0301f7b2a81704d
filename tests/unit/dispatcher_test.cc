#include "dispatcher.hh"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "commands.hh"

namespace dafrel {
namespace {

struct Headless {
    HostContext host{platform::make_system_spooler(), platform::make_system_link_opener()};
    Dispatcher dispatcher{host};
};

CommandOutcome call(Dispatcher& d, std::string name, Json args, std::string window = "main") {
    return d.run_now({std::move(name), std::move(args), std::move(window)});
}

struct ErrorCase {
    std::string name;
    Json args;
    std::string window;
    std::string error;
};

class DispatcherErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DispatcherErrors, AnswersTheFixedText) {
    Headless h;
    register_all_commands(h.dispatcher);
    const auto& c = GetParam();
    auto outcome = call(h.dispatcher, c.name, c.args, c.window);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
}

const std::string db_only = "قاعدة البيانات للنافذة الرئيسية فقط";
const std::string sales_only = "شبكة المحل لنافذة البيع فقط";

INSTANTIATE_TEST_SUITE_P(
    Table, DispatcherErrors,
    ::testing::Values(
        ErrorCase{"DB_RUN", Json::object(), "main", "Command DB_RUN not found"},
        ErrorCase{"db_run ", Json::object(), "main", "Command db_run  not found"},
        ErrorCase{"", Json::object(), "main", "Command  not found"},
        ErrorCase{"db_run", {{"sql", "select 1"}}, "main",
                  "invalid args `params` for command `db_run`: command db_run missing required "
                  "key params"},
        ErrorCase{"db_run", {{"sql", "select 1"}, {"params", nullptr}}, "main",
                  "invalid args `params` for command `db_run`: invalid type: null, expected a "
                  "sequence"},
        ErrorCase{"db_open", {{"path", 5}}, "main",
                  "invalid args `path` for command `db_open`: invalid type: integer `5`, "
                  "expected a string"},
        ErrorCase{"print_network", {{"host", "h"}, {"port", 70000}, {"bytes", Json::array()}},
                  "main",
                  "invalid args `port` for command `print_network`: invalid value: integer "
                  "`70000`, expected u16"},
        ErrorCase{"print_network", {{"host", "h"}, {"port", -1}, {"bytes", Json::array()}},
                  "main",
                  "invalid args `port` for command `print_network`: invalid value: integer "
                  "`-1`, expected u16"},
        ErrorCase{"print_network", {{"host", "h"}, {"port", 9100}, {"bytes", {1, 256}}}, "main",
                  "invalid args `bytes` for command `print_network`: invalid value: integer "
                  "`256`, expected u8"},
        // Argument errors come before the window rule.
        ErrorCase{"fs_write_bytes", {{"path", "/tmp/x"}}, "kitchen",
                  "invalid args `bytes` for command `fs_write_bytes`: command fs_write_bytes "
                  "missing required key bytes"},
        ErrorCase{"fs_write_bytes", {{"path", "/tmp/x"}, {"bytes", Json::array()}}, "kitchen",
                  db_only},
        ErrorCase{"db_run", {{"sql", "select 1"}, {"params", Json::array()}}, "kitchen", db_only},
        ErrorCase{"db_close", Json::object(), "kitchen", db_only},
        ErrorCase{"open_url", {{"url", "https://x"}}, "kitchen", db_only},
        ErrorCase{"lan_start", Json::object(), "kitchen", sales_only},
        ErrorCase{"lan_reply", {{"id", 1}, {"status", 200}, {"body", ""}}, "kitchen", sales_only},
        ErrorCase{"uri_copy_in", {{"uri", "content://x"}, {"path", "/tmp/x"}}, "main",
                  "أندرويد فقط"}));

TEST(Dispatcher, EveryDocumentedCommandIsInTheTable) {
    EXPECT_EQ(command_entries().size(), 32u);
    std::size_t sync = 0;
    for (const auto& entry : command_entries()) {
        EXPECT_EQ(find_command(entry.name), &entry);
        if (entry.mode == CommandMode::sync) ++sync;
    }
    EXPECT_EQ(sync, 21u);  // print_network runs as a task of its own
}

TEST(Dispatcher, AnExceptionInsideABodyBecomesItsErrorText) {
    Headless h;
    h.dispatcher.register_body("lan_info", [](const CommandArgs&, CommandContext&) -> Json {
        throw std::out_of_range("boom");
    });
    auto outcome = call(h.dispatcher, "lan_info", Json::object(), "kitchen");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "boom");
}

TEST(Dispatcher, RefusesABodyBoundTwiceOrForAnUnknownName) {
    Headless h;
    auto body = [](const CommandArgs&, CommandContext&) { return Json(nullptr); };
    h.dispatcher.register_body("lan_info", body);
    EXPECT_THROW(h.dispatcher.register_body("lan_info", body), std::logic_error);
    EXPECT_THROW(h.dispatcher.register_body("no_such", body), std::logic_error);
}

TEST(Dispatcher, SynchronousCommandsRunInArrivalOrderOffTheCallingThread) {
    Headless h;
    std::vector<int> order;
    std::mutex order_mutex;
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> ran_on_caller = false;
    h.dispatcher.register_body("fs_exists", [&](const CommandArgs& args, CommandContext&) {
        if (std::this_thread::get_id() == caller) ran_on_caller = true;
        std::lock_guard lock(order_mutex);
        order.push_back(std::stoi(args.text("path")));
        return Json(true);
    });
    std::atomic<int> answered = 0;
    for (int i = 0; i < 50; ++i) {
        h.dispatcher.dispatch({"fs_exists", {{"path", std::to_string(i)}}, "main"},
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
    auto released = release.get_future().share();
    h.dispatcher.register_body("open_kitchen", [released](const CommandArgs&, CommandContext&) {
        released.wait();
        return Json("opened");
    });
    std::promise<CommandOutcome> answer;
    h.dispatcher.dispatch({"open_kitchen", {{"auto", false}}, "main"},
                          [&](CommandOutcome outcome) { answer.set_value(outcome); });
    auto future = answer.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    auto outcome = future.get();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.value, "opened");
}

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
