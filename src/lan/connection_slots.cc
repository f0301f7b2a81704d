#include "connection_slots.hh"

namespace dafrel::lan {

bool ConnectionSlots::take(const std::string& peer) {
    std::lock_guard lock(m_mutex);
    if (m_live >= m_total) return false;
    unsigned& held = m_by_peer[peer];
    if (held >= m_per_peer) return false;
    ++held;
    ++m_live;
    return true;
}

void ConnectionSlots::give_back(const std::string& peer) {
    std::lock_guard lock(m_mutex);
    auto it = m_by_peer.find(peer);
    if (it == m_by_peer.end() || it->second == 0) return;
    --m_live;
    // A peer without connections leaves no entry, so the map stays as small as the live set.
    if (--it->second == 0) m_by_peer.erase(it);
}

}  // namespace dafrel::lan
