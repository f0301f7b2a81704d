// Writes small data files whose `lan_devices` is sound, hand-made or damaged, as the paired-device
// fuzzer's seed files.
#include <sqlite3.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> tables = {
    // As the program makes it.
    "CREATE TABLE lan_devices (id TEXT PRIMARY KEY, name TEXT, role TEXT NOT NULL, token_hash "
    "TEXT NOT NULL UNIQUE, created_at TEXT, revoked_at TEXT, device_no INTEGER, secret TEXT);"
    "INSERT INTO lan_devices (id, role, token_hash) VALUES ('D000000000001', 'waiter', 'h1'), "
    "('C00000000000A', 'cashier', 'h2');",
    // Made by hand: columns in capitals, ids that are NULL, a number or bytes.
    "CREATE TABLE lan_devices (ID, ROLE, TOKEN_HASH, REVOKED_AT);"
    "INSERT INTO lan_devices VALUES (NULL, 'cashier', 'h1', NULL), (12345, 'cashier', 'h2', "
    "NULL), (x'00ff', 'cashier', 'h3', NULL), ('D1', 'kitchen', NULL, NULL), ('D2', 7, 'h4', "
    "NULL), ('C00000000000A', 'cashier', 'h5', 'then');",
    // Columns missing, or a table of another kind.
    "CREATE TABLE lan_devices (id TEXT, role TEXT);"
    "INSERT INTO lan_devices VALUES ('C00000000000A', 'cashier'), ('D1', 'waiter');",
    "CREATE TABLE lan_devices (id TEXT PRIMARY KEY, role TEXT, token_hash TEXT, revoked_at TEXT) "
    "WITHOUT ROWID;"
    "INSERT INTO lan_devices VALUES ('C00000000000A', 'cashier', 'h1', NULL);",
    "CREATE VIEW lan_devices AS SELECT 1 AS id, 'cashier' AS role, NULL AS token_hash, NULL AS "
    "revoked_at;",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_paired_devices_seeds <folder>\n";
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int number = 0;
    for (const auto& table : tables) {
        auto path = folder / ("case-" + std::to_string(++number) + ".db");
        std::filesystem::remove(path);
        sqlite3* db = nullptr;
        // The smallest pages keep each seed near a kilobyte.
        std::string sql = "PRAGMA page_size = 512;" + table;
        bool made = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!made) {
            std::cerr << "seed " << number << " could not be made\n";
            return 1;
        }
    }
    return 0;
}
