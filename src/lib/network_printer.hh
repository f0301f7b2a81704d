#pragma once
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace dafrel {

struct NetworkPrinterTimeouts {
    std::chrono::milliseconds connect{5000};
    // Per send that makes no progress, not for the whole job.
    std::chrono::milliseconds send{8000};
};

// Writes the bytes to a network receipt printer over one TCP connection to the first address the
// host resolves to, reading nothing back; throws CommandError with the text the page shows.
void send_to_network_printer(const std::string& host, std::uint16_t port,
                             std::span<const std::uint8_t> bytes,
                             const NetworkPrinterTimeouts& timeouts = {});

}  // namespace dafrel
