#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "lan_server.hh"
#include "pending_replies.hh"

namespace dafrel {

// The shop-network state: pending replies, the request-id counter and the running server.
class LanState {
  public:
    ~LanState() {
        std::lock_guard lock(server_mutex);
        if (server) server->stop();
    }

    std::shared_ptr<lan::PendingReplies> pending = std::make_shared<lan::PendingReplies>();
    // Ids run on for the life of the process, across stops and starts.
    std::shared_ptr<std::atomic<std::uint64_t>> next_id =
        std::make_shared<std::atomic<std::uint64_t>>(0);

    std::mutex server_mutex;
    std::unique_ptr<lan::LanServer> server;
    // Tests shorten them.
    lan::LanLimits limits;
};

}  // namespace dafrel
