#pragma once
// The paired devices as the shop-network server asks for them, read from the page's own table
// `lan_devices` through the host's connection. The list is read again only after the connection
// wrote to that table, rolled a transaction back, or was opened or closed, so a flood of unknown
// tokens costs a hash and a look-up, not a statement.
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db_state.hh"
#include "lan/paired_devices.hh"

namespace dafrel {

// Raises `changes` whenever the connection writes to `lan_devices` or rolls back.
void watch_paired_devices(DbConnection& connection, std::atomic<std::uint64_t>& changes);

// The devices the server lets in, as read from the rows of `lan_devices`.
struct KnownDevices {
    std::set<std::string, std::less<>> tablets;  // token hashes of unrevoked tablets
    std::set<std::string, std::less<>> tills;    // device ids, revoked ones too
    // Rows that name no device the server could let in (a till without a text id, a tablet
    // without a text hash, a row without a text role), each as "row <rowid>: why".
    std::vector<std::string> unreadable;
};

// Reads the JSON rows `db_all` answers for the devices' query; never throws, whatever the rows.
KnownDevices known_paired_devices(const std::string& rows_json);

class PairedDeviceList final : public lan::PairedDevices {
  public:
    explicit PairedDeviceList(std::shared_ptr<DbState> db) : m_db(std::move(db)) {}

    bool knows_tablet(const std::string& token_hash) override;
    bool knows_till(const std::string& device_id) override;

  private:
    // The list as of the latest change; nothing while it cannot be read (no database open, or
    // no table yet): then every request goes to the page, which knows better.
    // A row it cannot read is skipped and named in the log.
    const std::optional<KnownDevices>& current();

    std::shared_ptr<DbState> m_db;
    std::mutex m_mutex;
    std::optional<std::uint64_t> m_read_at;
    std::optional<KnownDevices> m_known;
    std::set<std::string, std::less<>> m_named;  // unreadable rows already in the log
};

}  // namespace dafrel
