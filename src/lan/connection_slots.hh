#pragma once
// The server's connection slots, counted in all and per peer address, so one device on the shop
// network cannot hold every slot while the tablets wait. When every slot is taken, a newcomer
// gets a slot whose request has not come whole: from the address holding the most such
// connections, its oldest. A few devices that open connections and never finish a request then
// lose their own before a phone loses the one request it is still sending.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace dafrel::lan {

class SlotLease;

class ConnectionSlots : public std::enable_shared_from_this<ConnectionSlots> {
  public:
    ConnectionSlots(unsigned total, unsigned per_peer) : m_total(total), m_per_peer(per_peer) {}

    // A slot for a new connection from `peer`, which `cut` ends if its slot goes to a later
    // newcomer. Nothing when the peer holds its share, or every slot holds a whole request.
    // Must be called on a ConnectionSlots held by a shared_ptr.
    std::unique_ptr<SlotLease> take(const std::string& peer, std::function<void()> cut);

  private:
    friend class SlotLease;

    struct Held {
        std::string peer;
        std::function<void()> cut;
        bool whole = false;
    };

    // The slot a newcomer takes when all are taken, or the end when every request came whole.
    std::map<std::uint64_t, Held>::iterator unfinished_to_cut();
    bool hold_whole(std::uint64_t id);
    void give_back(std::uint64_t id);
    // Drops a held slot from the counts; the caller holds the lock.
    void forget(std::map<std::uint64_t, Held>::iterator held);

    std::mutex m_mutex;
    const unsigned m_total;
    const unsigned m_per_peer;
    // By order of taking, so of one address the first not whole has been coming longest.
    std::map<std::uint64_t, Held> m_held;
    std::map<std::string, unsigned, std::less<>> m_by_peer;
    std::uint64_t m_next = 0;
};

// One connection's slot, taken by the accept loop: given back once, at the latest when the lease
// goes.
class SlotLease {
  public:
    SlotLease(std::shared_ptr<ConnectionSlots> slots, std::uint64_t id)
        : m_slots(std::move(slots)), m_id(id) {}
    ~SlotLease() { give_back(); }
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;

    // The request came whole, so the slot is no newcomer's to take; false when the connection
    // was already cut for one, and must not be answered.
    bool hold_whole() { return m_slots && m_slots->hold_whole(m_id); }

    void give_back() {
        if (auto slots = std::exchange(m_slots, nullptr)) slots->give_back(m_id);
    }

  private:
    std::shared_ptr<ConnectionSlots> m_slots;
    std::uint64_t m_id;
};

}  // namespace dafrel::lan
