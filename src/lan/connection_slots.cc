#include "connection_slots.hh"

#include <string_view>

namespace dafrel::lan {

std::unique_ptr<SlotLease> ConnectionSlots::take(const std::string& peer,
                                                 std::function<void()> cut) {
    std::function<void()> cut_victim;
    std::unique_ptr<SlotLease> lease;
    {
        std::lock_guard lock(m_mutex);
        auto share = m_by_peer.find(peer);
        if (share != m_by_peer.end() && share->second >= m_per_peer) return nullptr;
        if (m_held.size() >= m_total) {
            auto victim = unfinished_to_cut();
            if (victim == m_held.end()) return nullptr;
            cut_victim = std::move(victim->second.cut);
            forget(victim);
        }
        std::uint64_t id = m_next++;
        m_held.emplace(id, Held{peer, std::move(cut), false});
        ++m_by_peer[peer];
        lease = std::make_unique<SlotLease>(shared_from_this(), id);
    }
    // Outside the lock: the victim's own thread may be giving its slot back meanwhile.
    if (cut_victim) cut_victim();
    return lease;
}

std::map<std::uint64_t, ConnectionSlots::Held>::iterator ConnectionSlots::unfinished_to_cut() {
    struct Unfinished {
        unsigned count = 0;
        std::map<std::uint64_t, Held>::iterator oldest;
    };
    std::map<std::string_view, Unfinished> by_peer;
    // In order of taking, so a peer's first entry is its oldest.
    for (auto held = m_held.begin(); held != m_held.end(); ++held) {
        if (held->second.whole) continue;
        auto& peer = by_peer[held->second.peer];
        if (peer.count++ == 0) peer.oldest = held;
    }
    auto victim = m_held.end();
    unsigned most = 0;
    for (const auto& [peer, unfinished] : by_peer) {
        bool older = victim == m_held.end() || unfinished.oldest->first < victim->first;
        if (unfinished.count > most || (unfinished.count == most && older)) {
            most = unfinished.count;
            victim = unfinished.oldest;
        }
    }
    return victim;
}

bool ConnectionSlots::hold_whole(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    auto held = m_held.find(id);
    if (held == m_held.end()) return false;
    held->second.whole = true;
    return true;
}

void ConnectionSlots::give_back(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    auto held = m_held.find(id);
    if (held != m_held.end()) forget(held);
}

void ConnectionSlots::forget(std::map<std::uint64_t, Held>::iterator held) {
    auto share = m_by_peer.find(held->second.peer);
    // A peer without connections leaves no entry, so the map stays as small as the live set.
    if (share != m_by_peer.end() && --share->second == 0) m_by_peer.erase(share);
    m_held.erase(held);
}

}  // namespace dafrel::lan
