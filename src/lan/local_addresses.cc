/*
 * Lists the addresses at which this machine can be reached for a server bound to bind. A specific
 * bind address is returned alone. Otherwise the result is the local ends of routes towards three
 * fixed targets, and only when none of them gives one, the private IPv4 addresses of the
 * interfaces.
 */
#include "local_addresses.hh"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/sockets.hh"

namespace dafrel::lan {
namespace {

bool is_unspecified(const std::string& address) { return address == "0.0.0.0" || address == "::"; }

bool is_loopback(const std::string& address) {
    return address.starts_with("127.") || address == "::1";
}

// 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16.
bool is_private_ipv4(const std::string& address) {
    if (address.starts_with("10.") || address.starts_with("192.168.")) return true;
    if (!address.starts_with("172.")) return false;
    int second = std::atoi(address.c_str() + 4);
    return second >= 16 && second <= 31;
}

void add_once(std::vector<std::string>& list, const std::string& address) {
    if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(address);
}

}  // namespace

AddressSources system_address_sources() {
    return {[](const std::string& target) { return platform::local_address_towards(target, 80); },
            [] {
                try {
                    return platform::interface_ipv4_addresses();
                } catch (const platform::OsError&) {
                    return std::vector<std::string>{};
                }
            }};
}

std::vector<std::string> discover_local_addresses(const std::string& bind,
                                                  const AddressSources& sources) {
    std::string standard = platform::standard_address_text(bind).value_or(bind);
    if (!is_unspecified(standard)) return {standard};
    std::vector<std::string> found;
    for (const char* target : {"8.8.8.8", "192.168.1.1", "10.0.0.1"}) {
        auto local = sources.route_from(target);
        if (!local || is_loopback(*local) || is_unspecified(*local)) continue;
        // Loopback and unspecified answers are skipped, and add_once keeps a single entry when
        // several targets leave through the same address.
        add_once(found, *local);
    }
    if (!found.empty()) return found;
    for (const auto& address : sources.interfaces()) {
        if (is_private_ipv4(address)) add_once(found, address);
    }
    return found;
}

}  // namespace dafrel::lan
