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
            auto victim = slot_to_cut();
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

std::map<std::uint64_t, ConnectionSlots::Held>::iterator ConnectionSlots::slot_to_cut() {
    // Per address, its oldest unfinished slot and its oldest whole one that is not kept; in order
    // of taking, so the first found is the oldest.
    struct Candidates {
        std::map<std::uint64_t, Held>::iterator unfinished;
        std::map<std::uint64_t, Held>::iterator whole;
    };
    std::map<std::string_view, Candidates> by_peer;
    for (auto held = m_held.begin(); held != m_held.end(); ++held) {
        if (held->second.kept) continue;
        auto [found, added] = by_peer.try_emplace(held->second.peer, m_held.end(), m_held.end());
        auto& slot = held->second.whole ? found->second.whole : found->second.unfinished;
        if (slot == m_held.end()) slot = held;
    }
    auto victim = m_held.end();
    unsigned most = 0;
    for (const auto& [peer, candidates] : by_peer) {
        auto candidate =
            candidates.unfinished != m_held.end() ? candidates.unfinished : candidates.whole;
        unsigned holding = m_by_peer.find(peer)->second;
        bool older = victim == m_held.end() || candidate->first < victim->first;
        if (holding > most || (holding == most && older)) {
            most = holding;
            victim = candidate;
        }
    }
    return victim;
}

bool ConnectionSlots::hold_whole(std::uint64_t id, bool kept) {
    std::lock_guard lock(m_mutex);
    auto held = m_held.find(id);
    if (held == m_held.end()) return false;
    held->second.whole = true;
    held->second.kept = kept;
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
