/*
 * Keeps time-out marks per host and port under one mutex, each one expiring after the hold as
 * measured on the injected clock.
 */
#include "network_printer_reach.hh"

namespace dafrel {

NetworkPrinterReach::NetworkPrinterReach(std::chrono::milliseconds hold, Clock clock)
    : m_hold(hold), m_clock(std::move(clock)) {}

std::optional<std::string> NetworkPrinterReach::away_reason(const std::string& host,
                                                            std::uint16_t port) {
    std::lock_guard lock(m_mutex);
    auto found = m_away.find({host, port});
    if (found == m_away.end()) return std::nullopt;
    // Expired marks are erased only when asked about, and a mark counts as away up to, but not
    // including, its until instant.
    if (m_clock() >= found->second.until) {
        m_away.erase(found);
        return std::nullopt;
    }
    return found->second.reason;
}

void NetworkPrinterReach::timed_out(const std::string& host, std::uint16_t port,
                                    std::string reason) {
    std::lock_guard lock(m_mutex);
    // A repeated time-out overwrites the mark, restarting the hold with the newest reason.
    m_away[{host, port}] = {m_clock() + m_hold, std::move(reason)};
}

void NetworkPrinterReach::reached(const std::string& host, std::uint16_t port) {
    std::lock_guard lock(m_mutex);
    m_away.erase({host, port});
}

}  // namespace dafrel
