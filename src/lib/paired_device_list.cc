#include "paired_device_list.hh"

#include <sqlite3.h>

#include <cstring>
#include <iostream>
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

// Every column under an alias of its own: SQLite names a bare column as the file declares it,
// and a file may spell its columns in another case.
constexpr const char* devices_sql =
    "SELECT rowid AS row_no, role AS role, token_hash AS token_hash, id AS id FROM lan_devices "
    "WHERE revoked_at IS NULL OR role = 'cashier'";

const nlohmann::json* text_member(const nlohmann::json& row, const char* name) {
    auto found = row.find(name);
    return found != row.end() && found->is_string() ? &*found : nullptr;
}

std::string shown(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "row <rowid>: its <member> is <value>".
std::string unreadable_row(const nlohmann::json& row, const char* member) {
    auto number = row.find("row_no");
    auto found = row.find(member);
    return "row " + (number == row.end() ? std::string("?") : shown(*number)) + ": its " + member +
           " is " + (found == row.end() ? std::string("missing") : shown(*found));
}

}  // namespace

void watch_paired_devices(DbConnection& connection, std::atomic<std::uint64_t>& changes) {
    sqlite3_update_hook(connection.handle(), note_device_write, &changes);
    sqlite3_rollback_hook(connection.handle(), note_rollback, &changes);
}

KnownDevices known_paired_devices(const std::string& rows_json) {
    KnownDevices known;
    auto rows = nlohmann::json::parse(rows_json, nullptr, false);
    if (!rows.is_array()) return known;
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        const auto* role = text_member(row, "role");
        const bool till = role && *role == "cashier";
        // A till is known by its id, a tablet by its token's hash.
        const char* key = till ? "id" : "token_hash";
        const auto* value = role ? text_member(row, key) : nullptr;
        if (!value) {
            known.unreadable.push_back(unreadable_row(row, role ? key : "role"));
            continue;
        }
        (till ? known.tills : known.tablets).insert(value->get<std::string>());
    }
    return known;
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

const std::optional<KnownDevices>& PairedDeviceList::current() {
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
            rows = m_db->connection->all(devices_sql, {});
        } catch (const CommandError&) {
            // No table yet, or a transaction SQLite ended waits for the page's ROLLBACK: read
            // again next time.
            m_known.reset();
            m_read_at.reset();
            return m_known;
        }
    }
    m_known = known_paired_devices(rows);
    for (const auto& skipped : m_known->unreadable) {
        // Named once: the table is read again after every write, a device's visit included.
        if (!m_named.insert(skipped).second) continue;
        std::cerr << "[dafrel] a paired device the shop network cannot read was skipped: "
                  << skipped << '\n';
    }
    m_read_at = changes;
    return m_known;
}

}  // namespace dafrel
