#include "connection_slots.hh"

#include <algorithm>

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
            auto victim =
                std::ranges::find_if(m_held, [](const auto& held) { return !held.second.whole; });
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
