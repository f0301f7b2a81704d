#pragma once
// The shop-network HTTP server: an accept thread and one thread per connection (at most 32, at
// most 8 from one address), one request per connection. With all 32 taken, a newcomer takes a
// slot of the address holding the most, never a paired device's whole request
// (connection_slots.hh). An API request the page would refuse for its token is answered here
// without waking the page. Connection threads hold shares of all they use, so the server's owner
// may go while a tablet still waits.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "lib/asset_resolver.hh"
#include "paired_devices.hh"
#include "pending_replies.hh"
#include "platform/sockets.hh"

namespace dafrel::lan {

struct LanLimits {
    // The whole request, head and body: a peer that trickles bytes is cut off here.
    std::chrono::milliseconds request{15000};
    // One read that gets nothing.
    std::chrono::milliseconds read{10000};
    // One write that makes no progress.
    std::chrono::milliseconds write{10000};
    // The page's reply to a forwarded request.
    std::chrono::milliseconds reply{15000};
    // The head must keep coming: it may take `head_grace`, and a second more for every
    // `head_rate` bytes of it that came, never past `request`. A phone sends its head at once;
    // a peer that sends a line now and then loses its slot at the grace's end.
    std::chrono::milliseconds head_grace{5000};
    std::uint32_t head_rate = 500;  // bytes a second
    // A request refused before it was read whole: the rest is read and dropped for this long,
    // or up to drain_bytes, so the peer reads the refusal instead of a reset.
    std::chrono::milliseconds drain{2000};
    std::size_t drain_bytes = 4 * 1024 * 1024;
};

inline constexpr unsigned max_connections = 32;
// A browser opens up to six connections at once to one server, one per file here without
// keep-alive, and a tablet's poll may be out meanwhile: eight lets any phone load its pages while
// one device holds at most a quarter of the slots.
inline constexpr unsigned max_connections_per_peer = 8;
inline constexpr int listen_backlog = 128;

// Sends a "lan:request" payload to the main window's page; false when it could not be sent.
using LanEmitter = std::function<bool(const nlohmann::json& payload)>;

struct LanServices {
    std::shared_ptr<PendingReplies> pending;
    std::shared_ptr<std::atomic<std::uint64_t>> next_id;
    LanEmitter emit;
    AssetLookup pages;  // empty: no files to serve
    std::shared_ptr<PairedDevices> paired;
    LanLimits limits;
};

class LanServer {
  public:
    // Binds `bind` (an address text) and `port` and starts accepting; throws platform::OsError
    // when the port cannot be bound.
    static std::unique_ptr<LanServer> start(const std::string& bind, std::uint16_t port,
                                            LanServices services);
    ~LanServer();
    LanServer(const LanServer&) = delete;
    LanServer& operator=(const LanServer&) = delete;

    // Ends the accept loop and returns once the listener is closed, so the port can be bound
    // again at once. Connections already taken finish their request.
    void stop();

    // The bound port, read back from the socket (the system's choice for 0).
    std::uint16_t port() const { return m_port; }
    const std::string& bind() const { return m_bind; }

  private:
    LanServer(std::string bind, std::uint16_t port) : m_bind(std::move(bind)), m_port(port) {}

    std::string m_bind;
    std::uint16_t m_port;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<platform::Wakeup> m_wakeup;
    std::future<void> m_closed;
};

}  // namespace dafrel::lan
