#pragma once
// The server's connection slots, counted in all and per peer address, so one device on the shop
// network cannot hold every slot while the tablets wait. When every slot is taken, a newcomer
// gets a slot of the address holding the most: its oldest request still coming, else its oldest
// whole one. A paired device's whole request is never taken, so a few addresses that loop
// requests, whole or not, lose their own before a phone loses its poll.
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
    // newcomer. Nothing when the peer holds its share, or every slot is kept.
    // Must be called on a ConnectionSlots held by a shared_ptr.
    std::unique_ptr<SlotLease> take(const std::string& peer, std::function<void()> cut);

  private:
    friend class SlotLease;

    struct Held {
        std::string peer;
        std::function<void()> cut;
        bool whole = false;
        bool kept = false;
    };

    // The slot a newcomer takes when all are taken, or the end when every slot is kept.
    std::map<std::uint64_t, Held>::iterator slot_to_cut();
    bool hold_whole(std::uint64_t id, bool kept);
    void give_back(std::uint64_t id);
    // Drops a held slot from the counts; the caller holds the lock.
    void forget(std::map<std::uint64_t, Held>::iterator held);

    std::mutex m_mutex;
    const unsigned m_total;
    const unsigned m_per_peer;
    // By order of taking, so of one address the first found has been held longest.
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

    // The request came whole: its slot goes to a newcomer only after the address's unfinished
    // ones, and never when `kept` (a paired device's). False when the connection was already cut
    // for a newcomer, and must not be answered.
    bool hold_whole(bool kept) { return m_slots && m_slots->hold_whole(m_id, kept); }

    void give_back() {
        if (auto slots = std::exchange(m_slots, nullptr)) slots->give_back(m_id);
    }

  private:
    std::shared_ptr<ConnectionSlots> m_slots;
    std::uint64_t m_id;
};

}  // namespace dafrel::lan
