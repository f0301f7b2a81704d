#pragma once
// The server's connection slots, counted in all and per peer address, so one device on the shop
// network cannot hold every slot while the tablets wait.
#include <map>
#include <mutex>
#include <string>

namespace dafrel::lan {

class ConnectionSlots {
  public:
    ConnectionSlots(unsigned total, unsigned per_peer) : m_total(total), m_per_peer(per_peer) {}

    // Takes a slot for a connection from `peer`; false when all are taken or the peer holds its
    // share.
    bool take(const std::string& peer);
    // Frees a slot `take` gave for `peer`.
    void give_back(const std::string& peer);

  private:
    std::mutex m_mutex;
    const unsigned m_total;
    const unsigned m_per_peer;
    unsigned m_live = 0;
    std::map<std::string, unsigned, std::less<>> m_by_peer;
};

}  // namespace dafrel::lan
