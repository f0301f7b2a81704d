// The spooler commands against a real CUPS scheduler whose raw queue prints to a loopback
// socket, so a job can be read back byte for byte.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "../support/loopback_listener.hh"
#include "../support/private_cupsd.hh"
#include "host.hh"

namespace dafrel {
namespace {

using namespace std::chrono_literals;
using testing::FileDescriptor;
using testing::LoopbackListener;

// Prefix of every "cannot open the printer" error: the tests check that an error starts with it
// and, where the scheduler gives a reason, that more text follows it.
const std::string open_failed = "تعذّر فتح الطابعة: ";

// Wraps a Host so that a test can make one command call through the dispatcher and block until
// that call's outcome arrives.
struct SpoolerHost {
    // Through dispatch, as the page calls: the spooler commands run as tasks of their own.
    CommandOutcome call(std::string name, Json args) {
        // The callback may run on another task, so the outcome travels back to the waiting test
        // thread through this promise.
        std::promise<CommandOutcome> answer;
        // The callback captures `answer` by reference, so `call` must not return before the
        // callback has set it; the wait and the `future.get()` below hold the frame open until
        // then.
        host.dispatcher.dispatch(
            {std::move(name), std::move(args), "main"},
            [&](CommandOutcome outcome) { answer.set_value(std::move(outcome)); });
        auto future = answer.get_future();
        // A 60 s bound turns a hung command into a test failure rather than a silent wait; `get`
        // below still blocks until the value is set.
        if (future.wait_for(60s) != std::future_status::ready) {
            ADD_FAILURE() << "no answer within 60 s";
            host.dispatcher.drain();
        }
        return future.get();
    }

    Host host;
};

// Each test gets its own private scheduler, one listener standing in for a raw printer, and two
// queues configured through lpadmin.
class CupsSpooler : public ::testing::Test {
  protected:
    void SetUp() override {
        auto cupsd = testing::find_program("cupsd");
        if (!cupsd) GTEST_SKIP() << "cupsd is not installed (Debian packages cups, cups-daemon)";
        m_cupsd = std::make_unique<testing::PrivateCupsd>(*cupsd);

        // The listener accepts one connection and reads it to end of stream; the bytes fulfil
        // `m_job`. A promise can be set only once, so each test expects at most one job to reach
        // it.
        m_printer.serve([this](std::stop_token, int listen_fd) {
            FileDescriptor connection = testing::accept_one(listen_fd);
            m_job.set_value(testing::read_to_end(connection.get()));
        });
        // "receipts" prints to the listener and is the default; "spare" leads nowhere.
        lpadmin({"-p", "receipts", "-E", "-v",
                 "socket://127.0.0.1:" + std::to_string(m_printer.port())});
        // Port 9 on loopback has no listener in this test, so jobs for "spare" never arrive
        // anywhere.
        lpadmin({"-p", "spare", "-E", "-v", "socket://127.0.0.1:9"});
        // Making "receipts" the default is what `list_printers` must report as `is_default: true`.
        lpadmin({"-d", "receipts"});
    }

    // Runs lpadmin against the private scheduler and fails with its error log when the exit code
    // is not 0.
    void lpadmin(std::vector<std::string> arguments) {
        auto program = testing::find_program("lpadmin");
        ASSERT_TRUE(program) << "lpadmin is not installed (Debian package cups-client)";
        arguments.insert(arguments.begin(), *program);
        ASSERT_EQ(testing::run_program(arguments), 0) << m_cupsd->error_log();
    }

    struct QueuedJob {
        std::string title;
        std::string format;
    };

    // Every job the scheduler knows for the queue, finished ones included.
    std::vector<QueuedJob> queued_jobs(const std::string& queue) {
        // Connects to the private scheduler's local socket: port 0, no encryption, blocking, with
        // a 10000 ms timeout; `httpClose` runs when the pointer goes out of scope.
        std::unique_ptr<http_t, decltype(&httpClose)> http(
            httpConnect2(m_cupsd->socket_path().c_str(), 0, nullptr, AF_UNSPEC,
                         HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr),
            httpClose);
        if (!http) throw std::runtime_error("cannot reach the private scheduler");
        cups_job_t* jobs = nullptr;
        // `CUPS_WHICHJOBS_ALL` includes completed jobs, so a raw job that has already printed is
        // still counted; 0 asks for every user's jobs.
        int count = cupsGetJobs2(http.get(), &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
        std::vector<QueuedJob> found;
        for (int i = 0; i < count; ++i) {
            // A null title or format is stored as an empty string.
            found.push_back(
                {jobs[i].title ? jobs[i].title : "", jobs[i].format ? jobs[i].format : ""});
        }
        // Releases the array that `cupsGetJobs2` allocated.
        cupsFreeJobs(count, jobs);
        return found;
    }

    // Members are destroyed in reverse order: the host goes first, then the listener, then the
    // promise, and the scheduler goes last.
    std::unique_ptr<testing::PrivateCupsd> m_cupsd;
    std::promise<std::vector<std::uint8_t>> m_job;  // outlives the listener that sets it
    LoopbackListener m_printer;
    SpoolerHost m_host;
};

TEST_F(CupsSpooler, ListsEveryQueueAndMarksTheDefault) {
    auto outcome = m_host.call("list_printers", Json::object());

    ASSERT_TRUE(outcome.ok) << outcome.error;
    // The expected value is a JSON array, so the comparison also fixes the order: "receipts"
    // first, then "spare".
    EXPECT_EQ(outcome.value, Json::parse(R"([
        {"name": "receipts", "display_name": "receipts", "is_default": true},
        {"name": "spare", "display_name": "spare", "is_default": false}])"));
}

TEST_F(CupsSpooler, ARawJobArrivesAtThePrinterByteForByte) {
    // Every byte value, and enough to span many writes of the scheduler and its backend.
    std::vector<std::uint8_t> bytes;
    // 1024 rounds × 256 values make 262144 bytes. XOR with the round permutes the values within
    // each round (round 1 gives 1, 0, 3, 2, …), and the cast keeps the low 8 bits, so every byte
    // value appears in every round.
    for (int round = 0; round < 1024; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<std::uint8_t>(value ^ round));
        }
    }

    // The bytes go over as a JSON array of numbers.
    auto outcome = m_host.call("print_driver_raw", {{"printer", "receipts"}, {"bytes", bytes}});

    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, Json(nullptr));
    auto job = m_job.get_future();
    // The job is complete only when the backend closes the socket and the listener has read it to
    // the end.
    ASSERT_EQ(job.wait_for(60s), std::future_status::ready) << m_cupsd->error_log();
    EXPECT_EQ(job.get(), bytes);

    // The queue shows one job under the program's title, sent raw (no filter touched it).
    auto jobs = queued_jobs("receipts");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Dafrel receipt");
    // `CUPS_FORMAT_RAW` shows that the scheduler sent the job unfiltered, so the received bytes
    // can be compared as they are.
    EXPECT_EQ(jobs[0].format, CUPS_FORMAT_RAW);
}

TEST_F(CupsSpooler, NoBytesMakeNoJob) {
    auto outcome =
        m_host.call("print_driver_raw", {{"printer", "receipts"}, {"bytes", Json::array()}});

    ASSERT_TRUE(outcome.ok) << outcome.error;
    // With an empty array no job is created, so the listener's promise is never set.
    EXPECT_EQ(queued_jobs("receipts").size(), 0u);
}

TEST_F(CupsSpooler, AnUnknownPrinterCannotBeOpened) {
    auto outcome =
        m_host.call("print_driver_raw", {{"printer", "no such printer"}, {"bytes", {1}}});

    EXPECT_FALSE(outcome.ok);
    // `rfind(prefix, 0) == 0` is a starts-with test.
    ASSERT_EQ(outcome.error.rfind(open_failed, 0), 0u) << outcome.error;
    EXPECT_GT(outcome.error.size(), open_failed.size()) << "the scheduler's reason is missing";
}

TEST_F(CupsSpooler, AQueueThatRejectsJobsRefusesTheDocument) {
    auto reject = testing::find_program("cupsreject");
    ASSERT_TRUE(reject) << "cupsreject is not installed (Debian package cups-client)";
    // cupsreject keeps the queue but makes it refuse new jobs, so opening succeeds and submission
    // fails.
    ASSERT_EQ(testing::run_program({*reject, "receipts"}), 0);

    auto outcome = m_host.call("print_driver_raw", {{"printer", "receipts"}, {"bytes", {1}}});

    EXPECT_FALSE(outcome.ok);
    // The whole message is compared, without the open-failure prefix, because the queue itself
    // opened.
    EXPECT_EQ(outcome.error, "الطابعة رفضت مهمة الطباعة");
}

TEST(CupsWithoutScheduler, ListsNoPrintersAndSaysThePrintingServiceIsNotRunning) {
    // The environment change is made through ScopedEnvironment rather than directly.
    testing::ScopedEnvironment environment;
    // This socket path is under a folder that nothing here creates or serves, so every connection
    // attempt fails.
    auto nowhere = std::filesystem::temp_directory_path() / "dafrel-no-cupsd" / "cups.sock";
    environment.set("CUPS_SERVER", nowhere.string());
    // The host is built after `CUPS_SERVER` is set.
    SpoolerHost host;

    auto listed = host.call("list_printers", Json::object());
    ASSERT_TRUE(listed.ok) << listed.error;
    // Without a scheduler, listing still succeeds and gives an empty array.
    EXPECT_EQ(listed.value, Json::array());

    auto printed = host.call("print_driver_raw", {{"printer", "receipts"}, {"bytes", {1}}});
    EXPECT_FALSE(printed.ok);
    // A print attempt fails with the open-failure prefix followed by the reason that the printing
    // service is not running.
    EXPECT_EQ(printed.error, open_failed + "خدمة الطباعة لا تعمل");
}

}  // namespace
}  // namespace dafrel
