#pragma once
// The server's connection slots, counted in all and per peer address, so one device on the shop
// network cannot hold every slot while the tablets wait.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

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

// One connection's slot, taken by the accept loop: given back once, at the latest when the lease
// goes.
class SlotLease {
  public:
    SlotLease(std::shared_ptr<ConnectionSlots> slots, std::string peer)
        : m_slots(std::move(slots)), m_peer(std::move(peer)) {}
    ~SlotLease() { give_back(); }
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;

    void give_back() {
        if (auto slots = std::exchange(m_slots, nullptr)) slots->give_back(m_peer);
    }

  private:
    std::shared_ptr<ConnectionSlots> m_slots;
    std::string m_peer;
};

}  // namespace dafrel::lan
