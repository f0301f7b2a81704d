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

#include "db_state.hh"
#include "lan/paired_devices.hh"

namespace dafrel {

// Raises `changes` whenever the connection writes to `lan_devices` or rolls back.
void watch_paired_devices(DbConnection& connection, std::atomic<std::uint64_t>& changes);

class PairedDeviceList final : public lan::PairedDevices {
  public:
    explicit PairedDeviceList(std::shared_ptr<DbState> db) : m_db(std::move(db)) {}

    bool knows_tablet(const std::string& token_hash) override;
    bool knows_till(const std::string& device_id) override;

  private:
    struct Known {
        std::set<std::string, std::less<>> tablets;  // token hashes of unrevoked tablets
        std::set<std::string, std::less<>> tills;    // device ids, revoked ones too
    };
    // The list as of the latest change; nothing while it cannot be read (no database open, or
    // no table yet): then every request goes to the page, which knows better.
    const std::optional<Known>& current();

    std::shared_ptr<DbState> m_db;
    std::mutex m_mutex;
    std::optional<std::uint64_t> m_read_at;
    std::optional<Known> m_known;
};

}  // namespace dafrel
