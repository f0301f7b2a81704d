#include "paired_device_list.hh"

#include <sqlite3.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "command_error.hh"

namespace dafrel {
namespace {

void note_device_write(void* changes, int, const char*, const char* table, sqlite3_int64) {
    if (std::strcmp(table, "lan_devices") == 0) {
        ++*static_cast<std::atomic<std::uint64_t>*>(changes);
    }
}

void note_rollback(void* changes) { ++*static_cast<std::atomic<std::uint64_t>*>(changes); }

}  // namespace

void watch_paired_devices(DbConnection& connection, std::atomic<std::uint64_t>& changes) {
    sqlite3_update_hook(connection.handle(), note_device_write, &changes);
    sqlite3_rollback_hook(connection.handle(), note_rollback, &changes);
}

bool PairedDeviceList::knows_tablet(const std::string& token_hash) {
    std::lock_guard lock(m_mutex);
    const auto& known = current();
    return !known || known->tablets.contains(token_hash);
}

bool PairedDeviceList::knows_till(const std::string& device_id) {
    std::lock_guard lock(m_mutex);
    const auto& known = current();
    return !known || known->tills.contains(device_id);
}

const std::optional<PairedDeviceList::Known>& PairedDeviceList::current() {
    std::uint64_t changes = m_db->device_changes.load();
    if (m_read_at == changes) return m_known;
    std::string rows;
    {
        std::lock_guard lock(m_db->mutex);
        // Counted again under the lock: a change made before it is in what is read now.
        changes = m_db->device_changes.load();
        if (!m_db->connection) {
            m_known.reset();
            m_read_at = changes;
            return m_known;
        }
        try {
            rows = m_db->connection->all(
                "SELECT role, token_hash, id FROM lan_devices "
                "WHERE revoked_at IS NULL OR role = 'cashier'",
                {});
        } catch (const CommandError&) {
            // No table yet, or a transaction SQLite ended waits for the page's ROLLBACK: read
            // again next time.
            m_known.reset();
            m_read_at.reset();
            return m_known;
        }
    }
    Known known;
    for (const auto& row : nlohmann::json::parse(rows)) {
        if (row["role"] == "cashier") {
            known.tills.insert(row["id"].get<std::string>());
        } else if (row["token_hash"].is_string()) {
            known.tablets.insert(row["token_hash"].get<std::string>());
        }
    }
    m_known = std::move(known);
    m_read_at = changes;
    return m_known;
}

}  // namespace dafrel
