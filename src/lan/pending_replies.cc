/*
 * Keeps one promise per forwarded request id. add hands out the promise's future, deliver fulfils
 * the promise and drops it, and remove drops it without a value.
 */
#include "pending_replies.hh"

namespace dafrel::lan {

std::future<LanReply> PendingReplies::add(std::uint64_t id) {
    std::promise<LanReply> reply;
    auto future = reply.get_future();
    // The future is taken before locking, because only the map needs the mutex.
    std::lock_guard lock(m_mutex);
    // A repeated id replaces the earlier promise. Destroying that promise breaks its future.
    m_waiting[id] = std::move(reply);
    return future;
}

void PendingReplies::deliver(std::uint64_t id, LanReply reply) {
    std::lock_guard lock(m_mutex);
    auto it = m_waiting.find(id);
    if (it == m_waiting.end()) return;
    it->second.set_value(std::move(reply));
    m_waiting.erase(it);
}

void PendingReplies::remove(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    m_waiting.erase(id);
}

}  // namespace dafrel::lan
