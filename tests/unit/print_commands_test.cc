/*
 * Drives the print commands through a Dispatcher built on a recording spooler in place of the
 * system one, with loopback listeners standing in for network printers. Each test calls commands
 * by name with Json arguments and checks the spooler's last job, the bytes a listener read, or the
 * error text. Listeners with a filled accept queue never answer a connection. They are used to
 * check the connect time-out, that an ordered command is not held behind a stalled print, and that
 * a printer that timed out is held so that later jobs fail at once.
 */
#include "print_commands.hh"

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "../support/loopback_listener.hh"
#include "command_areas.hh"
#include "command_error.hh"
#include "dispatcher.hh"

namespace dafrel {
namespace {

using namespace std::chrono_literals;
using testing::FileDescriptor;
using testing::LoopbackListener;

// Stands at the edge where CUPS would be; remembers the last job.
class RecordingSpooler : public platform::Spooler {
  public:
    // Each test fills these fields. When refusal is set, print_raw throws it before recording
    // anything, so last_printer and last_bytes keep their earlier values.
    std::vector<platform::PrinterInfo> printers;
    std::optional<platform::SpoolerError> refusal;
    std::string last_printer;
    std::vector<std::uint8_t> last_bytes;

    std::vector<platform::PrinterInfo> list_printers() override { return printers; }
    void print_raw(const std::string& printer, std::span<const std::uint8_t> bytes) override {
        if (refusal) throw *refusal;
        last_printer = printer;
        last_bytes.assign(bytes.begin(), bytes.end());
    }
};

struct PrintHost {
    // host owns the spooler through the unique_ptr, and this raw pointer stays usable as long as
    // host lives. Members are built in declaration order, so spooler is set before host takes it.
    RecordingSpooler* spooler = new RecordingSpooler;
    HostContext host{std::unique_ptr<platform::Spooler>(spooler),
                     platform::make_system_link_opener()};
    // Built after host, which it is constructed from; the declaration order guarantees this.
    Dispatcher dispatcher{host};
    PrintHost() { register_print_commands(dispatcher); }

    CommandOutcome call(std::string name, Json args) {
        // Runs the command at once and returns its outcome, unlike dispatch, which answers through
        // a callback.
        return dispatcher.run_now({std::move(name), std::move(args), "main"});
    }
};

TEST(PrintCommands, ListPrintersAnswersNameDisplayNameAndDefault) {
    PrintHost h;
    h.spooler->printers = {{"Kitchen_80", "Kitchen_80", false}, {"Till", "Till", true}};

    auto outcome = h.call("list_printers", Json::object());

    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value,
              Json::parse(R"([{"name":"Kitchen_80","display_name":"Kitchen_80","is_default":false},
                              {"name":"Till","display_name":"Till","is_default":true}])"));
}

TEST(PrintCommands, DriverRawHandsTheBytesToTheSpoolerUnchanged) {
    PrintHost h;
    // Includes 0x00 and 0xff to show that no byte is dropped or changed on the way to the spooler.
    Json bytes = {0x1b, 0x40, 0x00, 0xff, 0x1d, 0x56, 0x42, 0x00};

    auto printed = h.call("print_driver_raw", {{"printer", "Till"}, {"bytes", bytes}});
    ASSERT_TRUE(printed.ok) << printed.error;
    EXPECT_EQ(printed.value, Json(nullptr));
    EXPECT_EQ(h.spooler->last_printer, "Till");
    EXPECT_EQ(Json(h.spooler->last_bytes), bytes);
}

struct Refusal {
    platform::SpoolerFault fault;
    std::string detail;
    std::string text;
};

class SpoolerRefusals : public ::testing::TestWithParam<Refusal> {};

// The spooler says what failed in its own words; the page reads the command's.
TEST_P(SpoolerRefusals, AreWordedForThePage) {
    PrintHost h;
    // emplace builds the SpoolerError from the case's fault and detail, and print_raw then throws
    // it.
    h.spooler->refusal.emplace(GetParam().fault, GetParam().detail);
    auto refused = h.call("print_driver_raw", {{"printer", "Till"}, {"bytes", {0x1b, 0x40}}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, GetParam().text);
}

// Only the printer_not_opened wording keeps the spooler's detail; job_refused drops its Forbidden
// detail.
INSTANTIATE_TEST_SUITE_P(
    Faults, SpoolerRefusals,
    ::testing::Values(
        Refusal{platform::SpoolerFault::no_service, "", "تعذّر فتح الطابعة: خدمة الطباعة لا تعمل"},
        Refusal{platform::SpoolerFault::printer_not_opened, "The printer or class does not exist.",
                "تعذّر فتح الطابعة: The printer or class does not exist."},
        Refusal{platform::SpoolerFault::job_refused, "Forbidden", "الطابعة رفضت مهمة الطباعة"},
        Refusal{platform::SpoolerFault::job_incomplete, "", "لم تُرسل الفاتورة كاملة إلى الطابعة"}));

TEST(PrintCommands, PayloadsUpToTheCapPassAndOneByteMoreIsRefused) {
    PrintHost h;
    LoopbackListener printer;
    std::promise<std::size_t> arrived;
    printer.serve([&](std::stop_token, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        arrived.set_value(testing::read_to_end(connection.get()).size());
    });
    // One argument object serves both commands: keys a command does not take are ignored.
    Json args = {{"printer", "Till"}, {"host", "127.0.0.1"}, {"port", printer.port()}};
    // Exactly max_print_bytes bytes of 0x55; the push_back further down makes it one byte too
    // many.
    args["bytes"] = Json(std::vector<std::uint8_t>(max_print_bytes, 0x55));

    auto at_cap = h.call("print_network", args);
    ASSERT_TRUE(at_cap.ok) << at_cap.error;
    auto received = arrived.get_future();
    ASSERT_EQ(received.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(received.get(), max_print_bytes);

    args["bytes"].push_back(0x55);
    // Cleared so that a print_driver_raw reaching the spooler with the oversized job would show up
    // in the last check.
    h.spooler->last_printer.clear();
    for (const char* name : {"print_network", "print_driver_raw"}) {
        auto over = h.call(name, args);
        EXPECT_FALSE(over.ok) << name;
        // Both commands refuse with the same text.
        EXPECT_EQ(over.error, print_too_large_text) << name;
    }
    EXPECT_EQ(h.spooler->last_printer, "") << "the spooler saw an oversized job";
}

TEST(PrintCommands, ADeadNetworkPrinterHoldsNeitherTheOrderedCommandsNorItsCallerPast5Seconds) {
    PrintHost h;
    h.dispatcher.register_body(
        "lan_info", [](const CommandArgs&, CommandContext&) { return Json("answered"); });
    // Nothing answers: an accept queue that is full drops the connection attempt.
    LoopbackListener dead({.backlog = 0});
    // fillers keeps the accept queue full for the whole test, so no connection attempt is ever
    // answered.
    auto fillers = testing::fill_accept_queue(dead.port());

    auto started = std::chrono::steady_clock::now();
    std::promise<CommandOutcome> printed;
    h.dispatcher.dispatch(
        {"print_network", {{"host", "127.0.0.1"}, {"port", dead.port()}, {"bytes", {1}}}, "main"},
        [&](CommandOutcome outcome) { printed.set_value(std::move(outcome)); });
    std::promise<CommandOutcome> ordered;
    // Dispatched after the print on the same "main", yet it must answer within 2 s while the print
    // still waits for its connect time-out.
    h.dispatcher.dispatch({"lan_info", Json::object(), "main"},
                          [&](CommandOutcome outcome) { ordered.set_value(std::move(outcome)); });

    auto ordered_answer = ordered.get_future();
    ASSERT_EQ(ordered_answer.wait_for(2s), std::future_status::ready)
        << "an ordered command waited for the printer";
    EXPECT_EQ(ordered_answer.get().value, "answered");

    auto print_answer = printed.get_future();
    ASSERT_EQ(print_answer.wait_for(15s), std::future_status::ready);
    auto waited = std::chrono::steady_clock::now() - started;
    CommandOutcome outcome = print_answer.get();
    EXPECT_FALSE(outcome.ok);
    // Only the start is checked: the connect-failed text, whatever the os error part says.
    EXPECT_EQ(outcome.error.rfind("تعذّر الاتصال بالطابعة: ", 0), 0u) << outcome.error;
    // 4.9 to 8 s brackets a connect time-out of about five seconds.
    EXPECT_GE(waited, 4900ms);
    EXPECT_LT(waited, 8s);
}

TEST(PrintCommands, TheDrawerBehindTwentyUnprintableReceiptsWaitsOutOneTimeOutAtMost) {
    PrintHost h;
    LoopbackListener dead({.backlog = 0});
    auto fillers = testing::fill_accept_queue(dead.port());
    const std::string timed_out =
        "تعذّر الاتصال بالطابعة: انتهت مهلة الاتصال (os error " + std::to_string(ETIMEDOUT) + ")";
    const std::string held = "تعذّر الاتصال بالطابعة: لم ترد قبل لحظات: انتهت مهلة الاتصال";

    // One job after the other, as the backend's printer queue sends them: 20 receipts, then the
    // drawer. Only the first may wait for the printer; a second time-out fails the test at once.
    Json receipt = {{"host", "127.0.0.1"}, {"port", dead.port()}, {"bytes", {0x1b, 0x40, 1, 2}}};
    Json kick = {{"host", "127.0.0.1"}, {"port", dead.port()}, {"bytes", {0x1b, 0x70, 0, 25, 250}}};
    std::vector<std::string> answers;
    // Jobs 0 to 19 are receipts and job 20 is the drawer kick, 21 calls in all.
    for (int job = 0; job <= 20; ++job) {
        auto outcome = h.call("print_network", job < 20 ? receipt : kick);
        ASSERT_FALSE(outcome.ok);
        answers.push_back(outcome.error);
        // From the second job on, each error must start with the held text, so each one fails
        // without waiting out a fresh connect time-out.
        if (job > 0)
            ASSERT_EQ(outcome.error.rfind(held, 0), 0u) << "job " << job << ": " << outcome.error;
    }
    EXPECT_EQ(answers.front(), timed_out);
    // The held text keeps the first failure's os error suffix, so even the drawer kick's answer
    // names the time-out that caused the hold.
    EXPECT_EQ(answers.back(), held + " (os error " + std::to_string(ETIMEDOUT) + ")");
}

}  // namespace
}  // namespace dafrel
