#include "lib/network_printer.hh"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <random>

#include "../support/loopback_listener.hh"
#include "lib/command_error.hh"

namespace dafrel {
namespace {

using namespace std::chrono_literals;
using testing::FileDescriptor;
using testing::LoopbackListener;

const std::string connect_failed = "تعذّر الاتصال بالطابعة: ";
const std::string no_answer = "الطابعة لا ترد على الشبكة: ";

std::vector<std::uint8_t> noise(std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// The error text of a send that must fail, or a test failure when it succeeds.
std::string failure_of(NetworkPrinterReach& reach, const std::string& host, std::uint16_t port,
                       const std::vector<std::uint8_t>& bytes,
                       const NetworkPrinterTimeouts& timeouts = {}) {
    try {
        send_to_network_printer(host, port, bytes, reach, timeouts);
    } catch (const CommandError& error) {
        return error.what();
    }
    ADD_FAILURE() << "the send to " << host << ":" << port << " succeeded";
    return {};
}

// A job to a printer nothing is remembered about yet.
std::string first_failure_of(const std::string& host, std::uint16_t port,
                             const std::vector<std::uint8_t>& bytes,
                             const NetworkPrinterTimeouts& timeouts = {}) {
    NetworkPrinterReach reach;
    return failure_of(reach, host, port, bytes, timeouts);
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0 && text.size() > prefix.size();
}

class NetworkPrinterDelivery : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NetworkPrinterDelivery, BytesArriveUnchangedAndTheConnectionCloses) {
    std::vector<std::uint8_t> sent = noise(GetParam());
    if (sent.size() == 256) {
        for (int i = 0; i < 256; ++i) sent[i] = static_cast<std::uint8_t>(i);
    }
    LoopbackListener printer;
    std::promise<std::vector<std::uint8_t>> arrived;
    printer.serve([&](std::stop_token, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        arrived.set_value(testing::read_to_end(connection.get()));
    });

    NetworkPrinterReach reach;
    ASSERT_NO_THROW(send_to_network_printer("127.0.0.1", printer.port(), sent, reach));

    auto received = arrived.get_future();
    ASSERT_EQ(received.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(received.get(), sent);
}

// Empty (connects and writes nothing), every byte value, and more than one send can take.
INSTANTIATE_TEST_SUITE_P(Sizes, NetworkPrinterDelivery,
                         ::testing::Values(std::size_t{0}, std::size_t{256},
                                           std::size_t{6} * 1024 * 1024));

TEST(NetworkPrinter, APortWhereNothingListensIsRefused) {
    std::uint16_t port = 0;
    FileDescriptor bound_not_listening = testing::bind_loopback(port);

    std::string error = first_failure_of("127.0.0.1", port, {0x1b, 0x40});

    EXPECT_EQ(error, connect_failed + "رفض الجهاز الاتصال (os error " +
                         std::to_string(ECONNREFUSED) + ")");
}

TEST(NetworkPrinter, AHostNameThatCannotBeResolvedIsABadAddress) {
    // A blank inside the name fails in the resolver itself, without asking a name server.
    std::string error = first_failure_of("not a printer", 9100, {0x1b, 0x40});
    EXPECT_TRUE(starts_with(error, "عنوان الطابعة غير صحيح: ")) << error;
}

TEST(NetworkPrinter, AConnectionThatIsNeverAnsweredTimesOut) {
    LoopbackListener printer({.backlog = 0});
    auto fillers = testing::fill_accept_queue(printer.port());

    auto started = std::chrono::steady_clock::now();
    std::string error =
        first_failure_of("127.0.0.1", printer.port(), {0x1b, 0x40}, {.connect = 400ms, .send = 8s});
    auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(error,
              connect_failed + "انتهت مهلة الاتصال (os error " + std::to_string(ETIMEDOUT) + ")");
    EXPECT_GE(waited, 400ms);
    EXPECT_LT(waited, 4s);
}

TEST(NetworkPrinter, APrinterThatStopsReadingEndsTheSendAfterItsTimeOut) {
    LoopbackListener printer({.receive_buffer = 4096});
    printer.serve([](std::stop_token stop, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        testing::wait_for_stop(stop);
    });

    auto started = std::chrono::steady_clock::now();
    NetworkPrinterReach reach;
    std::string error = failure_of(reach, "127.0.0.1", printer.port(), noise(32 * 1024 * 1024),
                                   {.connect = 5s, .send = 300ms});
    auto waited = std::chrono::steady_clock::now() - started;

    const std::string timed_out = "انتهت مهلة الاتصال (os error " + std::to_string(ETIMEDOUT) + ")";
    EXPECT_EQ(error, no_answer + timed_out);
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 10s);
    // The next job does not wait out a stall of its own.
    EXPECT_EQ(failure_of(reach, "127.0.0.1", printer.port(), {1}),
              connect_failed + "لم ترد قبل لحظات: " + timed_out);
}

// A printer's jobs as they arrive, one per connection that sent anything.
class JobRecorder {
  public:
    void serve(LoopbackListener& printer) {
        printer.serve([this](std::stop_token, int listen_fd) {
            for (;;) {
                FileDescriptor connection = testing::accept_one(listen_fd);
                if (connection.get() < 0) return;
                auto job = testing::read_to_end(connection.get());
                if (job.empty()) continue;
                std::lock_guard lock(m_mutex);
                m_jobs.push_back(std::move(job));
                m_arrived.notify_all();
            }
        });
    }
    std::vector<std::vector<std::uint8_t>> wait_for(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, 30s, [&] { return m_jobs.size() >= count; });
        return m_jobs;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::vector<std::uint8_t>> m_jobs;
};

TEST(NetworkPrinterReach, APrinterThatTimedOutIsNotTriedAgainUntilItsHoldEnds) {
    auto now = std::chrono::steady_clock::now();
    NetworkPrinterReach reach(5s, [&] { return now; });
    const NetworkPrinterTimeouts quick{.connect = 300ms, .send = 8s};
    LoopbackListener printer({.backlog = 0});
    auto fillers = testing::fill_accept_queue(printer.port());
    const std::string timed_out = "انتهت مهلة الاتصال (os error " + std::to_string(ETIMEDOUT) + ")";

    EXPECT_EQ(failure_of(reach, "127.0.0.1", printer.port(), {1}, quick),
              connect_failed + timed_out);

    // The printer answers again, but within the hold nothing is sent to it.
    fillers.clear();
    JobRecorder arrived;
    arrived.serve(printer);
    now += 4900ms;
    EXPECT_EQ(failure_of(reach, "127.0.0.1", printer.port(), {2}, quick),
              connect_failed + "لم ترد قبل لحظات: " + timed_out);

    // Another printer is not held by this one's time-out.
    LoopbackListener other;
    JobRecorder other_arrived;
    other_arrived.serve(other);
    ASSERT_NO_THROW(send_to_network_printer("127.0.0.1", other.port(), std::vector<std::uint8_t>{3},
                                            reach, quick));
    EXPECT_EQ(other_arrived.wait_for(1), (std::vector<std::vector<std::uint8_t>>{{3}}));

    // After the hold the next job tries the printer, gets through, and so do the ones after it.
    // Its accept queue is still short, so a connection may need its SYN sent again: the usual
    // connect time-out leaves room for that.
    now += 200ms;
    ASSERT_NO_THROW(
        send_to_network_printer("127.0.0.1", printer.port(), std::vector<std::uint8_t>{4}, reach));
    ASSERT_NO_THROW(
        send_to_network_printer("127.0.0.1", printer.port(), std::vector<std::uint8_t>{5}, reach));
    EXPECT_EQ(arrived.wait_for(2), (std::vector<std::vector<std::uint8_t>>{{4}, {5}}));
}

TEST(NetworkPrinterReach, ARefusedOrRefusingPrinterIsTriedAtEveryJob) {
    NetworkPrinterReach reach;
    std::uint16_t port = 0;
    FileDescriptor socket = testing::bind_loopback(port);

    EXPECT_TRUE(starts_with(failure_of(reach, "127.0.0.1", port, {1}), connect_failed));

    ASSERT_EQ(::listen(socket.get(), 8), 0);
    std::promise<std::vector<std::uint8_t>> arrived;
    std::jthread serving([&] {
        FileDescriptor connection = testing::accept_one(socket.get());
        arrived.set_value(testing::read_to_end(connection.get()));
    });
    ASSERT_NO_THROW(
        send_to_network_printer("127.0.0.1", port, std::vector<std::uint8_t>{2}, reach));
    auto received = arrived.get_future();
    ASSERT_EQ(received.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(received.get(), (std::vector<std::uint8_t>{2}));
}

// How the printer drops the connection after taking the first 64 KiB.
enum class Drop { reset, close_then_reset };

class NetworkPrinterDrop : public ::testing::TestWithParam<Drop> {};

TEST_P(NetworkPrinterDrop, IsAnErrorAnswerNotTheEndOfTheProcess) {
    LoopbackListener printer({.receive_buffer = 4096});
    printer.serve([drop = GetParam()](std::stop_token, int listen_fd) {
        FileDescriptor connection = testing::accept_one(listen_fd);
        std::vector<std::uint8_t> some(64 * 1024);
        std::size_t got = 0;
        while (got < some.size()) {
            ssize_t count = ::recv(connection.get(), some.data() + got, some.size() - got, 0);
            if (count <= 0) break;
            got += static_cast<std::size_t>(count);
        }
        if (drop == Drop::close_then_reset) {
            // The sender sees the printer's goodbye first; the reset that follows then reports
            // EPIPE, which raises SIGPIPE unless the send says otherwise.
            ::shutdown(connection.get(), SHUT_WR);
            std::this_thread::sleep_for(50ms);
        }
        linger abort{1, 0};
        ::setsockopt(connection.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    });

    // A SIGPIPE here ends the test binary instead of answering.
    std::string error = first_failure_of("127.0.0.1", printer.port(), noise(32 * 1024 * 1024));

    EXPECT_TRUE(starts_with(error, no_answer)) << error;
}

INSTANTIATE_TEST_SUITE_P(Ways, NetworkPrinterDrop,
                         ::testing::Values(Drop::reset, Drop::close_then_reset));

}  // namespace
}  // namespace dafrel
