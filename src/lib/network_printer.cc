/*
 * Sends raw bytes to a network receipt printer and turns each failure into a CommandError with the
 * text the page shows. A printer that NetworkPrinterReach lists as away fails before any
 * connection is tried. Otherwise the connect and the send each have their own time limit, a
 * time-out at either step marks the printer away, and a completed send clears the mark.
 */
#include "network_printer.hh"

#include <system_error>

#include "command_error.hh"
#include "platform/sockets.hh"

namespace dafrel {
namespace {

constexpr std::string_view bad_address_text = "عنوان الطابعة غير صحيح";
constexpr std::string_view connect_failed_text = "تعذّر الاتصال بالطابعة: ";
constexpr std::string_view send_failed_text = "الطابعة لا ترد على الشبكة: ";
constexpr std::string_view away_text = "لم ترد قبل لحظات: ";

bool timed_out(const platform::OsError& error) {
    // Only time-outs mark a printer away, so a refused connection or any other OS error fails just
    // that one job.
    return error.code() == static_cast<int>(std::errc::timed_out);
}

std::unique_ptr<platform::Connection> connect_to_printer(const std::string& host,
                                                         std::uint16_t port,
                                                         NetworkPrinterReach& reach,
                                                         std::chrono::milliseconds limit) {
    try {
        return platform::connect_tcp(host, port, platform::deadline_in(limit));
    } catch (const platform::AddressError& error) {
        std::string detail = error.what();
        // An address error with no text of its own gives the bare message, without a trailing
        // colon.
        if (detail.empty()) throw CommandError(std::string(bad_address_text));
        throw CommandError(std::string(bad_address_text) + ": " + detail);
    } catch (const platform::OsError& error) {
        if (timed_out(error)) reach.timed_out(host, port, error.what());
        throw CommandError(std::string(connect_failed_text) + error.what());
    }
}

}  // namespace

void send_to_network_printer(const std::string& host, std::uint16_t port,
                             std::span<const std::uint8_t> bytes, NetworkPrinterReach& reach,
                             const NetworkPrinterTimeouts& timeouts) {
    if (auto reason = reach.away_reason(host, port)) {
        throw CommandError(std::string(connect_failed_text) + std::string(away_text) + *reason);
    }
    // Runs only after the away check has passed, so an away printer costs no connect wait.
    auto printer = connect_to_printer(host, port, reach, timeouts.connect);
    try {
        platform::send_all(*printer, bytes, timeouts.send);
    } catch (const platform::OsError& error) {
        if (timed_out(error)) reach.timed_out(host, port, error.what());
        throw CommandError(std::string(send_failed_text) + error.what());
    }
    reach.reached(host, port);
}

}  // namespace dafrel
