#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "db_connection.hh"

namespace dafrel {

// The managed database state: one lock around an optional open connection. Whoever touches
// the connection holds the lock for exactly one statement.
class DbState {
  public:
    std::mutex mutex;
    std::unique_ptr<DbConnection> connection;  // guarded by mutex; empty until db_open
    // Raised whenever the paired devices may have changed (paired_device_list.hh).
    std::atomic<std::uint64_t> device_changes = 0;
};

}  // namespace dafrel
