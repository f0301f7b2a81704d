// The floor of a 5-line cash sale: the rows the posting path writes (invoice, lines, stock,
// movements, audit row, counter), written by C in one transaction with prepared statements and
// the program's connection settings (foreign keys, WAL, synchronous FULL). Prints the median and
// p99 of one sale.
//   large_shop_floor <database file> <sales>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Owns one prepared statement and finalizes it on destruction; copies are deleted so it is never
// finalized twice. The constructor throws with SQLite's message.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

void check(sqlite3* db, int rc) {
    // ROW and DONE count as success besides OK because step results pass through here too.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

void exec(sqlite3* db, const char* sql) {
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// Steps a statement to its end after binding, then resets it for the next sale.
void run(sqlite3* db, Statement& statement) {
    int rc;
    // Steps past any result rows, discarding them; the SELECT's rows are never read.
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    }
    check(db, rc);
    // Reset and then clear, so each sale starts with every parameter NULL until bound again.
    sqlite3_reset(statement.handle);
    sqlite3_clear_bindings(statement.handle);
}

void text(Statement& s, int i, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, since the caller's string is often a temporary
    // that ends right after this call.
    sqlite3_bind_text(s.handle, i, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// The current UTC second, with the milliseconds always written as ".000".
std::string iso_now() {
    std::time_t seconds = std::time(nullptr);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&seconds));
    return buffer;
}

// Nearest-rank quantile: index ceil(q*n)-1, clamped to the last element. With n=100, q=0.5 picks
// index 49 and q=0.99 picks index 98. Needs at least one sample.
double quantile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    auto index = static_cast<std::size_t>(std::ceil(q * samples.size()));
    return samples[std::min(samples.size() - 1, index == 0 ? 0 : index - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database> <sales>\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    // Without a create flag the file must already exist with its tables; NOMUTEX fits the single
    // thread that uses the connection.
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    try {
        // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db, 5000);
        // With synchronous FULL each COMMIT is synced to disk, so every timed sale includes that
        // sync.
        exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
        Statement costs(
            db,
            "SELECT id, cost_minor, track_stock FROM products WHERE id IN (?1, ?2, ?3, ?4, ?5)");
        Statement counter(
            db, "UPDATE counters SET value = value + 1 WHERE name = 'invoice' RETURNING value");
        Statement invoice(
            db,
            "INSERT INTO invoices (id, number, status, payment, sub_total_minor, discount_minor, "
            "vat_rate_pct, vat_minor, rounding_step_minor, rounding_minor, total_minor, "
            "profit_minor, "
            "created_by, created_at, extra_json) VALUES (?1, ?2, 'posted', 'cash', 15000, 0, 0, 0, "
            "0, 0, "
            "15000, 5000, 'U-OWNER', ?3, '{}')");
        Statement line(
            db,
            "INSERT INTO invoice_lines (id, invoice_id, position, product_id, name, code, unit, "
            "modifiers_json, qty_milli, returned_qty_milli, unit_price_minor, unit_cost_minor) "
            "VALUES "
            "(?1, ?2, ?3, ?4, 'صنف', NULL, 'قطعة', '[]', ?5, 0, 1000, 600)");
        Statement stock(db, "UPDATE products SET qty_milli = qty_milli - ?1 WHERE id = ?2");
        Statement movement(
            db,
            "INSERT INTO stock_movements (product_id, delta_milli, reason, invoice_id, line_id, "
            "created_by, created_at) VALUES (?1, ?2, 'sale', ?3, ?4, 'U-OWNER', ?5)");
        Statement audit(
            db,
            "INSERT INTO audit_log (action, entity, entity_id, user_id, detail_json, created_at) "
            "VALUES ('sale', 'invoice', ?1, 'U-OWNER', ?2, ?3)");

        // std::stoi throws on a non-number, which the catch below reports as "floor failed".
        const int sales = std::stoi(argv[2]);
        // The first five sales run but are not recorded, keeping first-use costs out of the
        // figures.
        const int warm_up = 5;
        std::vector<double> times;
        for (int n = 0; n < warm_up + sales; ++n) {
            auto start = std::chrono::steady_clock::now();
            std::string now = iso_now();
            // System-clock ticks plus n keep invoice ids distinct within a run and across runs on
            // the same database.
            std::string id =
                "FLOOR-" +
                std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "-" +
                std::to_string(n);
            // IMMEDIATE takes the write lock at the start, so the sale cannot fail midway while
            // upgrading a read lock.
            exec(db, "BEGIN IMMEDIATE");
            for (int p = 1; p <= 5; ++p) text(costs, p, "P0000" + std::to_string(p));
            run(db, costs);
            // Reads the RETURNING value after one step and before run() resets the statement,
            // since the reset discards the row.
            check(db, sqlite3_step(counter.handle));
            sqlite3_int64 number = sqlite3_column_int64(counter.handle, 0);
            run(db, counter);
            text(invoice, 1, id);
            // The stored invoice number is the counter value plus 50,000,000; the audit detail
            // below keeps the value without that addition.
            sqlite3_bind_int64(invoice.handle, 2, number + 50'000'000);
            text(invoice, 3, now);
            run(db, invoice);
            // Line p sells 1000*p milli-units at position p-1: for p=3, qty 3000, stock lowered by
            // 3000, and movement delta -3000.
            for (int p = 1; p <= 5; ++p) {
                std::string line_id = id + "/" + std::to_string(p);
                std::string product = "P0000" + std::to_string(p);
                text(line, 1, line_id);
                text(line, 2, id);
                sqlite3_bind_int(line.handle, 3, p - 1);
                text(line, 4, product);
                sqlite3_bind_int(line.handle, 5, 1000 * p);
                run(db, line);
                sqlite3_bind_int(stock.handle, 1, 1000 * p);
                text(stock, 2, product);
                run(db, stock);
                text(movement, 1, product);
                sqlite3_bind_int(movement.handle, 2, -1000 * p);
                text(movement, 3, id);
                text(movement, 4, line_id);
                text(movement, 5, now);
                run(db, movement);
            }
            text(audit, 1, id);
            text(audit, 2,
                 "{\"number\":" + std::to_string(number) +
                     ",\"total_minor\":15000,\"payment\":\"cash\"}");
            text(audit, 3, now);
            run(db, audit);
            exec(db, "COMMIT");
            // Measured after COMMIT, so each sample includes the commit's sync.
            std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            if (n >= warm_up) times.push_back(took.count());
        }
        // n is the number of recorded sales; warm-up sales are not counted.
        std::printf(
            "%-48s median %8.1f ms  p99 %8.1f ms  (n=%d)  one transaction, prepared statements\n",
            "floor: the same sale's rows written in C", quantile(times, 0.5), quantile(times, 0.99),
            sales);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "floor failed: %s\n", error.what());
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}
