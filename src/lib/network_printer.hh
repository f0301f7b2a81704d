#pragma once
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "network_printer_reach.hh"

namespace dafrel {

struct NetworkPrinterTimeouts {
    std::chrono::milliseconds connect{5000};
    // Per send that makes no progress, not for the whole job.
    std::chrono::milliseconds send{8000};
};

// Writes the bytes to a network receipt printer over one TCP connection to the first address the
// host resolves to, reading nothing back; throws CommandError with the text the page shows. A
// printer that timed out a moment ago (as `reach` remembers) fails at once without a connection.
void send_to_network_printer(const std::string& host, std::uint16_t port,
                             std::span<const std::uint8_t> bytes, NetworkPrinterReach& reach,
                             const NetworkPrinterTimeouts& timeouts = {});

}  // namespace dafrel
