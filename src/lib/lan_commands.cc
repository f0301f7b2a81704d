// The shop-network server's commands: start, stop and describe it, carry the page's replies to
// waiting requests, and list this computer's addresses; and the linked till's request to the main
// till.
#include <cstdlib>

#include "command_areas.hh"
#include "command_error.hh"
#include "lan/lan_fetch.hh"
#include "lan/lan_state.hh"
#include "lan/local_addresses.hh"
#include "lan/request_reader.hh"
#include "paired_device_list.hh"
#include "utf8_text.hh"

namespace dafrel {
namespace {

constexpr std::uint16_t default_port = 8765;
constexpr std::string_view any_address = "0.0.0.0";

std::string bind_address() {
    const char* text = std::getenv("DAFREL_LAN_BIND");
    // An unset or non-UTF-8 value binds every IPv4 interface, and so does a value the platform
    // does not accept as an address.
    if (!text || !is_valid_utf8(text)) return std::string(any_address);
    return platform::standard_address_text(text).value_or(std::string(any_address));
}

// 0 is a valid choice: the system picks the port, and it is read back from the socket.
std::uint16_t configured_port() {
    const char* text = std::getenv("DAFREL_LAN_PORT");
    if (!text) return default_port;
    // A value that does not parse, or that exceeds 65535, falls back to 8765 instead of failing
    // the start.
    auto port = lan::parse_unsigned_decimal(text);
    if (!port || *port > 65535) return default_port;
    return static_cast<std::uint16_t>(*port);
}

Json lan_status(const lan::LanServer* server) {
    // A stopped server reports the same shape as a running one, so the page reads one layout.
    if (!server) return {{"running", false}, {"port", 0}, {"addresses", Json::array()}};
    return {{"running", true},
            {"port", server->port()},
            {"addresses",
             lan::discover_local_addresses(server->bind(), lan::system_address_sources())}};
}

// A page without a listener or a closed main window is not a failure: the request times out.
lan::LanEmitter page_emitter(WindowHost* windows) {
    // Captures the window host pointer by value, so a null pointer (in headless front ends) makes
    // every emit return false.
    return [windows](const Json& payload) {
        if (!windows) return false;
        windows->emit_to("main", "lan:request", payload);
        return true;
    };
}

Json fetch(const CommandArgs& args) {
    try {
        lan::LanFetchReply reply = lan::lan_fetch_request(
            args.text("host"), static_cast<std::uint16_t>(args.number("port")), args.text("path"),
            args.text("token"), args.text("body"),
            lan::lan_fetch_timeout(args.number("timeoutMs")));
        return Json{{"status", reply.status}, {"body", std::move(reply.body)}};
    } catch (const lan::LanFetchError& error) {
        // Rethrown as CommandError, keeping the fetch's own text.
        throw CommandError(error.what());
    }
}

Json start(HostContext& host) {
    LanState& lan = *host.lan;
    // Holds the server mutex through the whole start, so two lan_start calls cannot both open a
    // socket.
    std::lock_guard lock(lan.server_mutex);
    // When the server is already running, starting again only reports its current status.
    if (lan.server) return lan_status(lan.server.get());
    std::uint16_t port = configured_port();
    try {
        lan.server =
            lan::LanServer::start(bind_address(), port,
                                  {lan.pending, lan.next_id, page_emitter(host.windows), host.pages,
                                   std::make_shared<PairedDeviceList>(host.db), lan.limits});
    } catch (const platform::OsError& error) {
        // The message names the port and appends the system's error text.
        throw CommandError("تعذّر فتح المنفذ " + std::to_string(port) +
                           " على هذا الكمبيوتر: " + error.what());
    }
    return lan_status(lan.server.get());
}

}  // namespace

void register_lan_commands(Dispatcher& dispatcher) {
    dispatcher.register_body("lan_start", [](const CommandArgs&, CommandContext& context) {
        return start(context.host);
    });
    dispatcher.register_body("lan_stop", [](const CommandArgs&, CommandContext& context) {
        LanState& lan = *context.host.lan;
        std::lock_guard lock(lan.server_mutex);
        // The server is stopped before it is reset, under the same lock, and lan_stop with no
        // server does nothing and returns null.
        if (lan.server) lan.server->stop();
        lan.server.reset();
        return Json(nullptr);
    });
    dispatcher.register_body("lan_info", [](const CommandArgs&, CommandContext& context) {
        LanState& lan = *context.host.lan;
        std::lock_guard lock(lan.server_mutex);
        return lan_status(lan.server.get());
    });
    dispatcher.register_body("lan_reply", [](const CommandArgs& args, CommandContext& context) {
        // Takes no server lock: the reply goes straight to the pending table under the given id.
        context.host.lan->pending->deliver(
            args.number("id"),
            {static_cast<std::uint16_t>(args.number("status")), args.text("body")});
        return Json(nullptr);
    });
    dispatcher.register_body("lan_fetch",
                             [](const CommandArgs& args, CommandContext&) { return fetch(args); });
    dispatcher.register_body("lan_local_ips", [](const CommandArgs&, CommandContext&) {
        // Lists addresses for the any-address, so the result does not depend on whether the server
        // runs.
        return Json(
            lan::discover_local_addresses(std::string(any_address), lan::system_address_sources()));
    });
}

}  // namespace dafrel
