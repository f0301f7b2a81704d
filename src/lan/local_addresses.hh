#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dafrel::lan {

// Where local addresses come from; the system's by default.
struct AddressSources {
    // The local address a packet to the target (an address text, port 80) would leave from.
    std::function<std::optional<std::string>(const std::string& target)> route_from;
    // The up, non-loopback IPv4 addresses of the interfaces.
    std::function<std::vector<std::string>()> interfaces;
};

AddressSources system_address_sources();

// The addresses tablets can reach the server at: the bind address itself unless it is the
// unspecified one; else the local ends of routes to three usual targets, and when there is no
// route at all (a shop network with fixed addresses and no gateway) the private IPv4 addresses of
// the interfaces, so the tablets' QR code still has an address.
std::vector<std::string> discover_local_addresses(const std::string& bind,
                                                  const AddressSources& sources);

}  // namespace dafrel::lan
