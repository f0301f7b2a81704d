/*
 * Tests the db_open, db_run, db_all, db_close and db_vacuum_into commands through a headless
 * CommandHost. Each fixture opens shop.db in a scratch folder and creates tables t and u, with one
 * row in u. Parameters go in as a JSON array and rows come back as objects keyed by column name.
 * The tables check conversions both ways, refused statement texts and parameter counts, and the
 * latch kept after SQLite ends a transaction by itself. Further tests show how close, a second or
 * failed open, file rights, the window check and threads act on the one shared connection.
 */
#include <gtest/gtest.h>

#include <thread>

#include "command_test_support.hh"

namespace dafrel {
namespace {

using namespace test_support;

// These are the exact error texts the host answers: for a database command from a window other
// than the main one, for a statement after close, and for every statement but ROLLBACK once SQLite
// has ended a transaction.
const std::string db_only = "قاعدة البيانات للنافذة الرئيسية فقط";
const std::string not_open = "قاعدة البيانات غير مفتوحة";
const std::string transaction_lost = "أُلغيت المعاملة بعد خطأ؛ أرسل ROLLBACK أولًا";

class DbCommands : public ::testing::Test {
  protected:
    // t has one untyped column so that typeof() shows the stored class. u has a unique key already
    // holding 'taken', so inserting 'taken' again fails on the constraint.
    void SetUp() override {
        open(folder.path("shop.db"));
        ok(run("CREATE TABLE t(v)"));
        ok(run("CREATE TABLE u(k TEXT PRIMARY KEY)"));
        ok(run("INSERT INTO u(k) VALUES ('taken')"));
    }

    void open(const std::string& path) { ok(host.call("db_open", {{"path", path}})); }
    CommandOutcome run(const std::string& sql, Json params = Json::array()) {
        return host.call("db_run", {{"sql", sql}, {"params", std::move(params)}});
    }
    CommandOutcome all(const std::string& sql, Json params = Json::array()) {
        return host.call("db_all", {{"sql", sql}, {"params", std::move(params)}});
    }
    // Parses value_json() rather than reading value, so checks see the JSON text the host answers.
    // After a recorded failure it gives a null Json.
    static Json ok(const CommandOutcome& outcome) {
        EXPECT_TRUE(outcome.ok) << outcome.error;
        return outcome.ok ? Json::parse(outcome.value_json()) : Json();
    }
    static std::string error(const CommandOutcome& outcome) {
        EXPECT_FALSE(outcome.ok) << "answered " << outcome.value.dump();
        return outcome.error;
    }
    // Counting goes through db_all, so it fails as well when the database is closed or the
    // transaction latch is set.
    std::int64_t count(const std::string& table) {
        Json rows = ok(all("SELECT COUNT(*) AS n FROM " + table));
        return rows.at(0).at("n").get<std::int64_t>();
    }

    // Fixes the umask for each test, so the file rights checked below do not depend on the
    // runner's setting.
    ScopedUmask umask_077{077};
    TempFolder folder;
    CommandHost host;
};

// --- parameters

struct ParamCase {
    std::string param_json;
    std::string type;
    std::string stored_json;
    friend void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.param_json; }
};

class DbParamConversion : public DbCommands, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(DbParamConversion, StoresTheSqlValueOfEachJsonValue) {
    const auto& c = GetParam();
    ok(run("INSERT INTO t(v) VALUES (?1)", Json::array({Json::parse(c.param_json)})));
    Json rows = ok(all("SELECT typeof(v) AS type, v AS value FROM t"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["type"], c.type);
    EXPECT_EQ(rows[0]["value"].dump(), c.stored_json);
}

// Booleans become 0 or 1. Integers outside the signed 64-bit range become reals, so 2^63 is stored
// as 9.223372036854776e+18. Arrays and objects are stored as compact JSON text with object keys
// sorted.
INSTANTIATE_TEST_SUITE_P(
    Table, DbParamConversion,
    ::testing::Values(ParamCase{"null", "null", "null"}, ParamCase{"true", "integer", "1"},
                      ParamCase{"false", "integer", "0"},
                      ParamCase{"9223372036854775807", "integer", "9223372036854775807"},
                      ParamCase{"-9223372036854775808", "integer", "-9223372036854775808"},
                      ParamCase{"9223372036854775808", "real", "9.223372036854776e+18"},
                      ParamCase{"18446744073709551615", "real", "1.8446744073709552e+19"},
                      ParamCase{"18446744073709551616", "real", "1.8446744073709552e+19"},
                      ParamCase{"2.5", "real", "2.5"}, ParamCase{"1e3", "real", "1000.0"},
                      ParamCase{"\"نص\"", "text", "\"نص\""}, ParamCase{"\"\"", "text", "\"\""},
                      ParamCase{"[1, \"a\", null]", "text", R"("[1,\"a\",null]")"},
                      ParamCase{R"({"b": 1, "a": {"d": 2, "c": 3}})", "text",
                                R"("{\"a\":{\"c\":3,\"d\":2},\"b\":1}")"}));

struct CountCase {
    std::string sql;
    Json params;
    std::string error;
    friend void PrintTo(const CountCase& c, std::ostream* os) {
        *os << c.sql << " " << c.params.dump();
    }
};

class DbParameterCount : public DbCommands, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DbParameterCount, RefusesAMismatchWithGotCappedAtOnePastNeeded) {
    const auto& c = GetParam();
    EXPECT_EQ(error(all(c.sql, c.params)), c.error);
    EXPECT_EQ(error(run(c.sql, c.params)), c.error);
}

// Needed is the highest placeholder number, so "?1, ?3" needs 3. Got is capped at needed plus one,
// so five values against ?1 reports 2. db_all and db_run answer the same text.
INSTANTIATE_TEST_SUITE_P(
    Table, DbParameterCount,
    ::testing::Values(
        CountCase{
            "SELECT ?1", {1, 2}, "Wrong number of parameters passed to query. Got 2, needed 1"},
        CountCase{"SELECT ?1",
                  {1, 2, 3, 4, 5},
                  "Wrong number of parameters passed to query. Got 2, needed 1"},
        CountCase{"SELECT ?1", Json::array(),
                  "Wrong number of parameters passed to query. Got 0, needed 1"},
        CountCase{
            "SELECT ?1, ?3", {1, 2}, "Wrong number of parameters passed to query. Got 2, needed 3"},
        CountCase{"SELECT 1", {7}, "Wrong number of parameters passed to query. Got 1, needed 0"}));

// A call with no values must fail rather than reuse the 5 bound before, and a later null must
// replace it. The two inserts share one statement text but store different values.
TEST_F(DbCommands, ACachedStatementNeverKeepsTheLastCallsValues) {
    EXPECT_EQ(ok(all("SELECT ?1 AS v", {5})).dump(), R"([{"v":5}])");
    EXPECT_EQ(error(all("SELECT ?1 AS v")),
              "Wrong number of parameters passed to query. Got 0, needed 1");
    EXPECT_EQ(ok(all("SELECT ?1 AS v", {nullptr})).dump(), R"([{"v":null}])");
    ok(run("INSERT INTO t(v) VALUES (?1)", {1}));
    ok(run("INSERT INTO t(v) VALUES (?1)", {2}));
    EXPECT_EQ(ok(all("SELECT v FROM t ORDER BY v")).dump(), R"([{"v":1},{"v":2}])");
}

// After ALTER TABLE the same SELECT * text answers the new column w as well.
TEST_F(DbCommands, ACachedStatementSeesLaterSchemaChanges) {
    ok(run("INSERT INTO t(v) VALUES (1)"));
    EXPECT_EQ(ok(all("SELECT * FROM t")).dump(), R"([{"v":1}])");
    ok(run("ALTER TABLE t ADD COLUMN w DEFAULT 'x'"));
    EXPECT_EQ(ok(all("SELECT * FROM t")).dump(), R"([{"v":1,"w":"x"}])");
}

// Each of the 300 texts is new, and the first one is run again at the end, after all the others
// have gone through the cache.
TEST_F(DbCommands, StatementsBeyondTheCacheCapacityStillRun) {
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(ok(all("SELECT " + std::to_string(i) + " AS n")).at(0).at("n"), i);
    }
    EXPECT_EQ(ok(all("SELECT 0 AS n")).at(0).at("n"), 0);
}

// --- rows

struct RowCase {
    std::string sql;
    std::string rows_json;
    friend void PrintTo(const RowCase& c, std::ostream* os) { *os << c.sql; }
};

class DbRowConversion : public DbCommands, public ::testing::WithParamInterface<RowCase> {};

TEST_P(DbRowConversion, AnswersRowObjectsAsJsonText) {
    CommandOutcome rows = all(GetParam().sql);
    ASSERT_TRUE(rows.ok) << rows.error;
    EXPECT_EQ(rows.value_json(), GetParam().rows_json);
}

// Keys come out sorted, and a repeated column name keeps the later value. Infinities become null
// and blobs become a size placeholder. Invalid UTF-8 becomes the replacement character. Reals keep
// a decimal point ("3.0"). Control characters below 0x20 are escaped but 0x7F is not. An unnamed
// expression uses its own text as the key.
INSTANTIATE_TEST_SUITE_P(
    Table, DbRowConversion,
    ::testing::Values(
        RowCase{"SELECT 1 AS b, 2 AS a", R"([{"a":2,"b":1}])"},
        RowCase{"SELECT 1 AS x, 2 AS x", R"([{"x":2}])"},
        RowCase{"SELECT 1e999 AS pos, -1e999 AS neg", R"([{"neg":null,"pos":null}])"},
        RowCase{"SELECT x'0102' AS v, x'' AS e",
                R"([{"e":"<blob 0 bytes>","v":"<blob 2 bytes>"}])"},
        RowCase{"SELECT CAST(x'C328' AS TEXT) AS v", "[{\"v\":\"\xEF\xBF\xBD(\"}]"},
        RowCase{"SELECT CAST(x'F09F98' AS TEXT) AS v", "[{\"v\":\"\xEF\xBF\xBD\"}]"},
        RowCase{"SELECT 9223372036854775807 AS big, -9223372036854775808 AS small",
                R"([{"big":9223372036854775807,"small":-9223372036854775808}])"},
        RowCase{"SELECT 0.1 AS r, NULL AS n, 'دفتر' AS s", R"([{"n":null,"r":0.1,"s":"دفتر"}])"},
        RowCase{"SELECT 1 + 1", R"([{"1 + 1":2}])"},
        RowCase{"SELECT 3.0 AS r, 1.5e300 AS e", R"([{"e":1.5e+300,"r":3.0}])"},
        RowCase{"SELECT 'a\"b\\c' || char(10, 9, 1, 127) AS v",
                "[{\"v\":\"a\\\"b\\\\c\\n\\t\\u0001\x7F\"}]"},
        RowCase{"SELECT 1 AS \"ب\", 2 AS z, 3 AS \"q\"\"x\"", "[{\"q\\\"x\":3,\"z\":2,\"ب\":1}]"},
        RowCase{"SELECT 1 AS v WHERE 0", "[]"},
        RowCase{"SELECT k FROM u UNION ALL SELECT 'more' ORDER BY 1",
                R"([{"k":"more"},{"k":"taken"}])"}));

// db_all also runs a statement that yields no rows: it answers [] and the change is still applied.
TEST_F(DbCommands, AllExecutesAStatementWithoutRowsAndAnswersAnEmptyArray) {
    EXPECT_EQ(ok(all("INSERT INTO t(v) VALUES (1)")), Json::array());
    EXPECT_EQ(count("t"), 1);
}

// --- statement texts

struct StatementErrorCase {
    std::string sql;
    std::string error;
    friend void PrintTo(const StatementErrorCase& c, std::ostream* os) {
        *os << Json(c.sql).dump();
    }
};

class DbStatementErrors : public DbCommands,
                          public ::testing::WithParamInterface<StatementErrorCase> {};

TEST_P(DbStatementErrors, AnswersTheErrorAndChangesNothing) {
    // The trigger makes any delete from u fail with its own message. After every refused text, t
    // must still be empty and u must keep its row, so nothing of a refused text may have run.
    ok(run(R"(CREATE TRIGGER keep BEFORE DELETE ON u
              BEGIN SELECT RAISE(ABORT, 'invoices are never deleted; void them'); END)"));
    EXPECT_EQ(error(run(GetParam().sql)), GetParam().error);
    EXPECT_EQ(count("t"), 0);
    EXPECT_EQ(count("u"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DbStatementErrors,
    ::testing::Values(
        StatementErrorCase{"SELECT 1", "Execute returned results - did you mean to call query?"},
        StatementErrorCase{"PRAGMA foreign_keys",
                           "Execute returned results - did you mean to call query?"},
        StatementErrorCase{"INSERT INTO t(v) VALUES (1); DELETE FROM u",
                           "Multiple statements provided"},
        StatementErrorCase{"INSERT INTO t(v) VALUES (1);\nINSERT INTO t(v) VALUES (2);",
                           "Multiple statements provided"},
        StatementErrorCase{"INSERT INTO t(v) VALUES (1); SELEC 2", "near \"SELEC\": syntax error"},
        StatementErrorCase{"SELEC 1", "near \"SELEC\": syntax error"},
        StatementErrorCase{"INSERT INTO missing VALUES (1)", "no such table: missing"},
        StatementErrorCase{"INSERT INTO u(k) VALUES ('taken')", "UNIQUE constraint failed: u.k"},
        StatementErrorCase{"DELETE FROM u", "invoices are never deleted; void them"}));

class DbAcceptedTexts : public DbCommands, public ::testing::WithParamInterface<std::string> {};

TEST_P(DbAcceptedTexts, RunsOneStatementWithTrailingBlanksOrComments) {
    EXPECT_EQ(ok(run(GetParam())), nullptr);
    EXPECT_EQ(count("t"), 1);
}

// Blanks, comments and empty statements after the semicolon, and comments before the statement, do
// not count as a second statement.
INSTANTIATE_TEST_SUITE_P(Table, DbAcceptedTexts,
                         ::testing::Values("INSERT INTO t(v) VALUES (1)",
                                           "INSERT INTO t(v) VALUES (1);   \n\t",
                                           "INSERT INTO t(v) VALUES (1); -- the first sale\n",
                                           "INSERT INTO t(v) VALUES (1); /* note */ ;",
                                           "  -- lead\nINSERT INTO t(v) VALUES (1)"));

TEST_F(DbCommands, RunAnswersNullForAPragmaWithoutARow) {
    EXPECT_EQ(ok(run("PRAGMA user_version = 7")), nullptr);
    EXPECT_EQ(ok(all("PRAGMA user_version")).dump(), R"([{"user_version":7}])");
}

TEST_F(DbCommands, TheConnectionRunsWithForeignKeysWalFullSyncAndABusyTimeout) {
    // busy_timeout reports its value under the column name timeout, and synchronous 2 is FULL.
    EXPECT_EQ(ok(all("PRAGMA foreign_keys")).dump(), R"([{"foreign_keys":1}])");
    EXPECT_EQ(ok(all("PRAGMA journal_mode")).dump(), R"([{"journal_mode":"wal"}])");
    EXPECT_EQ(ok(all("PRAGMA synchronous")).dump(), R"([{"synchronous":2}])");
    EXPECT_EQ(ok(all("PRAGMA busy_timeout")).dump(), R"([{"timeout":5000}])");
}

// --- transactions SQLite ends on its own

class DbLostTransaction : public DbCommands, public ::testing::WithParamInterface<std::string> {};

TEST_P(DbLostTransaction, RefusesEveryStatementButRollbackUntilTheBackendRollsBack) {
    // Both cases make SQLite roll back the whole transaction and return to autocommit.
    // RAISE(ROLLBACK) in the trigger does it for one case, and INSERT OR ROLLBACK on the duplicate
    // key for the other.
    ok(
        run("CREATE TRIGGER give_up BEFORE INSERT ON t WHEN NEW.v = 'give up' "
            "BEGIN SELECT RAISE(ROLLBACK, 'given up'); END"));
    ok(run("BEGIN IMMEDIATE"));
    ok(run("INSERT INTO t(v) VALUES ('kept until the failure')"));
    EXPECT_FALSE(run(GetParam()).ok);

    // Without the latch these would each commit on their own.
    EXPECT_EQ(error(run("INSERT INTO t(v) VALUES ('after')")), transaction_lost);
    EXPECT_EQ(error(all("SELECT * FROM t")), transaction_lost);
    EXPECT_EQ(error(run("COMMIT")), transaction_lost);

    // Only ROLLBACK clears the latch, and it answers null even though SQLite itself has no
    // transaction open any more.
    EXPECT_EQ(ok(run("ROLLBACK")), nullptr);
    // The row inserted before the failure went with the rolled-back transaction.
    EXPECT_EQ(count("t"), 0);
    ok(run("INSERT INTO t(v) VALUES ('next')"));
    EXPECT_EQ(count("t"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, DbLostTransaction,
                         ::testing::Values("INSERT OR ROLLBACK INTO u(k) VALUES ('taken')",
                                           "INSERT INTO t(v) VALUES ('give up')"));

TEST_F(DbCommands, AnOrdinaryFailureLeavesTheTransactionOpenForTheBackendToDecide) {
    // A plain constraint failure aborts only its own statement, so no latch is set and the inserts
    // before and after it both commit.
    ok(run("BEGIN IMMEDIATE"));
    ok(run("INSERT INTO t(v) VALUES (1)"));
    EXPECT_EQ(error(run("INSERT INTO u(k) VALUES ('taken')")), "UNIQUE constraint failed: u.k");
    ok(run("INSERT INTO t(v) VALUES (2)"));
    ok(run("COMMIT"));
    EXPECT_EQ(count("t"), 2);
}

TEST_F(DbCommands, ARollbackFailureOutsideATransactionSetsNoLatch) {
    // Without BEGIN there is no transaction to lose, so the next insert runs, and ROLLBACK reaches
    // SQLite and fails with SQLite's own text.
    EXPECT_FALSE(run("INSERT OR ROLLBACK INTO u(k) VALUES ('taken')").ok);
    ok(run("INSERT INTO t(v) VALUES (1)"));
    EXPECT_EQ(error(run("ROLLBACK")), "cannot rollback - no transaction is active");
}

// --- connection lifecycle

TEST_F(DbCommands, CloseTwiceAnswersNullAndLaterStatementsFindNoDatabase) {
    // Closing an already closed database is not an error: both calls answer null.
    EXPECT_EQ(ok(host.call("db_close", Json::object())), nullptr);
    EXPECT_EQ(ok(host.call("db_close", Json::object())), nullptr);
    EXPECT_EQ(error(run("SELECT 1")), not_open);
    EXPECT_EQ(error(all("SELECT 1")), not_open);
    EXPECT_EQ(error(host.call("db_vacuum_into", {{"path", folder.path("copy.db")}})), not_open);
}

TEST_F(DbCommands, ASecondOpenSwitchesEveryLaterStatementToTheNewFile) {
    ok(run("INSERT INTO t(v) VALUES ('first file')"));
    // The second open replaces the connection and creates the missing folder other/. Reopening
    // shop.db shows that the first file's row was kept and that the second file's table is absent
    // there.
    open(folder.path("other/second.db"));
    EXPECT_EQ(error(all("SELECT * FROM t")), "no such table: t");
    ok(run("CREATE TABLE s(v)"));
    open(folder.path("shop.db"));
    EXPECT_EQ(count("t"), 1);
    EXPECT_EQ(error(all("SELECT * FROM s")), "no such table: s");
}

struct FailedOpenCase {
    std::string relative_path;
    std::string error;
    friend void PrintTo(const FailedOpenCase& c, std::ostream* os) { *os << c.relative_path; }
};

class DbFailedOpen : public DbCommands, public ::testing::WithParamInterface<FailedOpenCase> {};

TEST_P(DbFailedOpen, KeepsThePreviousConnectionInUse) {
    write_raw_file(folder.path("note.txt"), std::string(4096, 'x'));
    std::filesystem::create_directory(folder.path("a-folder"));
    ok(run("INSERT INTO t(v) VALUES (1)"));
    // Each failed open answers its own error and leaves shop.db connected, so the next insert
    // lands there. The third case fails because a folder would have to be made where note.txt, a
    // file, stands.
    EXPECT_EQ(error(host.call("db_open", {{"path", folder.path(GetParam().relative_path)}})),
              GetParam().error);
    ok(run("INSERT INTO t(v) VALUES (2)"));
    EXPECT_EQ(count("t"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DbFailedOpen,
    ::testing::Values(FailedOpenCase{"note.txt", "file is not a database"},
                      FailedOpenCase{"a-folder", "unable to open database file"},
                      FailedOpenCase{"note.txt/inside.db", "File exists (os error 17)"}));

TEST_F(DbCommands, DatabaseFilesAndNewFoldersAreTheOwnersOnly) {
    open(folder.path("data/shop.db"));
    ok(run("CREATE TABLE t(v)"));
    ok(run("INSERT INTO t(v) VALUES (1)"));
    // New folders get 0700, while the database, its -wal and -shm files and the vacuum copy all
    // get 0600.
    EXPECT_EQ(permission_bits(folder.path("data")), 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        EXPECT_EQ(permission_bits(folder.path("data/shop.db") + suffix), 0600u) << suffix;
    }
    ok(host.call("db_vacuum_into", {{"path", folder.path("data/backup.db")}}));
    EXPECT_EQ(permission_bits(folder.path("data/backup.db")), 0600u);
}

// A database copied in or made under a wider umask, and a log a crash left, are narrowed at the
// next start's open; other files in the folder are not touched.
TEST_F(DbCommands, AnOpenTakesTheWiderRightsOffAnExistingDatabaseAndItsLogs) {
    std::filesystem::create_directory(folder.path("data"));
    for (const char* name : {"shop.db", "shop.db-wal", "shop.db-shm", "notes.txt"}) {
        write_raw_file(folder.path("data/") + name, "");
        ASSERT_EQ(chmod(folder.path(std::string("data/") + name).c_str(), 0644), 0);
    }
    // The -shm file is made wider still and must be narrowed just the same. notes.txt keeps 0644
    // because only the database and its two log files are narrowed.
    ASSERT_EQ(chmod(folder.path("data/shop.db-shm").c_str(), 0666), 0);
    open(folder.path("data/shop.db"));
    ok(run("CREATE TABLE t(v)"));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        EXPECT_EQ(permission_bits(folder.path("data/shop.db") + suffix), 0600u) << suffix;
    }
    EXPECT_EQ(permission_bits(folder.path("data/notes.txt")), 0644u);
}

TEST_F(DbCommands, VacuumIntoWritesACopyAndRefusesAFileThatHasContents) {
    ok(run("INSERT INTO t(v) VALUES ('sold')"));
    ok(host.call("db_vacuum_into", {{"path", folder.path("snapshot.db")}}));
    open(folder.path("snapshot.db"));
    EXPECT_EQ(ok(all("SELECT v FROM t")).dump(), R"([{"v":"sold"}])");
    // shop.db already has contents, so VACUUM INTO refuses it with SQLite's text.
    EXPECT_EQ(error(host.call("db_vacuum_into", {{"path", folder.path("shop.db")}})),
              "output file already exists");
}

// The snapshot reads on a connection of its own: what is committed, never a transaction still
// open on the sales' connection, which goes on and commits after it.
TEST_F(DbCommands, VacuumIntoCopiesWhatIsCommittedBesideAnOpenWriteTransaction) {
    ok(run("INSERT INTO t(v) VALUES ('sold')"));
    ok(run("BEGIN IMMEDIATE"));
    ok(run("INSERT INTO t(v) VALUES ('still being sold')"));
    // The copy runs while the sales connection holds an uncommitted insert, and must neither block
    // on it nor include it.
    ok(host.call("db_vacuum_into", {{"path", folder.path("snapshot.db")}}));
    ok(run("COMMIT"));
    EXPECT_EQ(count("t"), 2);
    open(folder.path("snapshot.db"));
    EXPECT_EQ(ok(all("SELECT v FROM t")).dump(), R"([{"v":"sold"}])");
}

TEST_F(DbCommands, EveryDatabaseCommandRefusesTheKitchenWindow) {
    // Every database command answers the same refusal from the kitchen window before acting: no
    // kitchen.db appears, and u keeps its row despite the DELETE.
    for (auto [name, args] : std::vector<std::pair<std::string, Json>>{
             {"db_open", {{"path", folder.path("kitchen.db")}}},
             {"db_run", {{"sql", "DELETE FROM u"}, {"params", Json::array()}}},
             {"db_all", {{"sql", "SELECT 1"}, {"params", Json::array()}}},
             {"db_close", Json::object()},
             {"db_vacuum_into", {{"path", folder.path("kitchen-copy.db")}}}}) {
        EXPECT_EQ(error(host.call(name, args, "kitchen")), db_only) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path("kitchen.db")));
    EXPECT_EQ(count("u"), 1);
}

TEST_F(DbCommands, StatementsFromSeveralThreadsAreSerialisedByTheLock) {
    std::vector<std::thread> threads;
    // Four threads each insert 100 distinct values and count between inserts. With every call
    // serialised, 4 × 100 gives 400 rows at the end.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 100; ++i) {
                auto outcome = run("INSERT INTO t(v) VALUES (?1)", {t * 1000 + i});
                EXPECT_TRUE(outcome.ok) << outcome.error;
                EXPECT_TRUE(all("SELECT COUNT(*) FROM t").ok);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(count("t"), 400);
}

}  // namespace
}  // namespace dafrel
