#pragma once
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>

namespace dafrel::lan {

struct LanReply {
    std::uint16_t status = 0;
    std::string body;
};

// Forwarded requests waiting for the page's reply, by request id. An entry is made before the
// event goes out, so a reply that comes before the wait begins is kept.
class PendingReplies {
  public:
    std::future<LanReply> add(std::uint64_t id);
    // Hands the reply over; an unknown id (never issued, answered, or given up) is ignored.
    void deliver(std::uint64_t id, LanReply reply);
    void remove(std::uint64_t id);

  private:
    std::mutex m_mutex;
    std::map<std::uint64_t, std::promise<LanReply>> m_waiting;
};

}  // namespace dafrel::lan
