// The page's boot in the real program: the database opened and migrated in the data folder, the
// bridge answering, the error screen for a data folder it cannot use, and the shutdown on close.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "program_run.hh"
#include "sqlite_handles.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Passed to the probe build as an init script; the tests that use it read the "boot" report from
// the program's output.
const std::string watch_script = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                                 "/tests/functional/init_scripts/boot_watch.js";

// Wrapping raw before checking rc makes db own the handle on both paths, since SQLite can return a
// handle even when the open fails. The default flags leave out SQLITE_OPEN_CREATE, so a missing
// file gives nullptr rather than a new empty database.
SqlitePtr open_database(const fs::path& path, int flags = SQLITE_OPEN_READWRITE) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) return nullptr;
    // A lock held by the running program then makes this process wait up to 5 s instead of failing
    // with SQLITE_BUSY at once.
    sqlite3_busy_timeout(db.get(), 5000);
    return db;
}

// Gives nullopt when the file does not open, when schema_version is missing, or when it has no
// row; otherwise it gives the first row's version.
std::optional<int> schema_version(const fs::path& path) {
    SqlitePtr db = open_database(path);
    if (!db) return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT version FROM schema_version", -1, &raw, nullptr) !=
        SQLITE_OK) {
        return std::nullopt;
    }
    StatementPtr statement(raw);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int(statement.get(), 0);
}

// A missing or unreadable file gives an empty string, which the unusable-data test treats as "no
// file to compare".
std::string file_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(WebBoot, TheProgramBootsOnAnEmptyDataFolderAndClosesItsDatabaseWhenTheWindowCloses) {
    TempFolders folders;
    const fs::path database = folders.root() / "data" / "dafrel.db";
    RunningProgram program(DAFREL_EXE, {}, folders.environment());
    ASSERT_TRUE(program.wait_for_line("[dafrel] boot finished")) << program.output();
    // Checked before any shutdown, so the migrations must already have run by the time the boot
    // line is printed.
    EXPECT_EQ(schema_version(database), 14);
    // The program's connection is open in WAL mode, so its log file stands beside the database.
    EXPECT_TRUE(fs::exists(database.string() + "-wal"));

    program.send_signal(SIGTERM);
    auto code = program.wait_exit(30s);
    ASSERT_TRUE(code.has_value()) << program.output();
    EXPECT_EQ(*code, 0) << program.output();
    // Only a closed last connection folds the log back and removes it; an exit alone leaves it.
    EXPECT_FALSE(fs::exists(database.string() + "-wal")) << program.output();
    EXPECT_EQ(schema_version(database), 14);
    // Any "failed" in the output fails the test, including a "[dafrel] boot failed" line or a
    // shutdown error.
    EXPECT_EQ(program.output().find("failed"), std::string::npos) << program.output();
}

// Keeps only names of the form dafrel-*.db, so a snapshot's "-wal" or "-shm" side file is never
// counted. The error code is ignored, so a backups folder that does not exist yet gives an empty
// set and the polling loop keeps waiting.
std::set<std::string> snapshot_names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("dafrel-") && name.ends_with(".db")) names.insert(name);
    }
    return names;
}

std::optional<std::string> setting_in(const fs::path& database, const std::string& key) {
    SqlitePtr db = open_database(database, SQLITE_OPEN_READONLY);
    if (!db) return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT value_json FROM settings WHERE key = ?1", -1, &raw,
                           nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    StatementPtr statement(raw);
    // SQLITE_TRANSIENT makes SQLite copy the key, so it does not depend on key's buffer after the
    // bind.
    sqlite3_bind_text(statement.get(), 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // A key with no row gives nullopt, which lets the test tell "marker absent" apart from any
    // stored value.
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
    return reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
}

// The close request a signal makes runs the page's shutdown: one more snapshot, taken after
// everything written so far, then the database closed so nothing but the file stays beside it.
TEST(WebBoot, SigtermTakesTheExitSnapshotAndLeavesNoLogBesideTheDatabase) {
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    const fs::path database = data / "dafrel.db";
    RunningProgram program(DAFREL_EXE, {}, folders.environment());
    ASSERT_TRUE(program.wait_for_line("[dafrel] boot finished")) << program.output();
    // The start's own snapshot first, so the one counted below is the exit's.
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (snapshot_names(data / "backups").empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
    }
    std::set<std::string> before = snapshot_names(data / "backups");
    ASSERT_EQ(before.size(), 1u) << program.output();
    {
        // The connection is scoped to this block, so it closes before SIGTERM and the
        // autocommitted marker row is already in the database the exit snapshot copies.
        SqlitePtr db = open_database(database);
        ASSERT_TRUE(db);
        ASSERT_EQ(sqlite3_exec(db.get(),
                               "INSERT INTO settings(key, value_json) VALUES ('exit_marker', '1')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db.get());
    }

    program.send_signal(SIGTERM);
    auto code = program.wait_exit(60s);
    ASSERT_TRUE(code.has_value()) << program.output();
    EXPECT_EQ(*code, 0) << program.output();

    std::set<std::string> after = snapshot_names(data / "backups");
    std::vector<std::string> taken;
    // Both sets are sorted, as set_difference needs, so taken holds only the names that appeared
    // during shutdown.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(taken));
    ASSERT_EQ(taken.size(), 1u) << program.output();
    const fs::path snapshot = data / "backups" / taken.front();
    EXPECT_EQ(schema_version(snapshot), 14);
    // The marker is in the new snapshot but not in the start snapshot, which shows the exit
    // snapshot was taken after the write.
    EXPECT_EQ(setting_in(snapshot, "exit_marker"), "1");
    EXPECT_EQ(setting_in(data / "backups" / *before.begin(), "exit_marker"), std::nullopt);
    // Neither the live database nor the new snapshot may keep a WAL or shared-memory file beside
    // it.
    for (const char* suffix : {"-wal", "-shm"}) {
        EXPECT_FALSE(fs::exists(database.string() + suffix)) << suffix;
        EXPECT_FALSE(fs::exists(snapshot.string() + suffix)) << suffix;
    }
}

TEST(WebBoot, AuthStatusAnswersThroughTheBridgeAndLaterSubsystemsAnswerAPlainFailure) {
    TempFolders folders;
    EnvChanges env = folders.environment();
    // Read back as install_kind in auth_status, so the value set here must come through the bridge
    // unchanged.
    env["DAFREL_INSTALL_KIND"] = "shop";
    RunningProgram app(SHELL_PROBE_APP_EXE, {watch_script}, env);
    auto report = app.wait_for_report("boot", 60s);
    ASSERT_TRUE(report.has_value()) << app.output();
    const json& r = *report;

    // An empty data folder has no setup yet, so the page stops at setup rather than sign-in.
    EXPECT_EQ(r["state"], "setup") << r.dump();
    // Three objects on a good boot, compared with three "undefined" values on the error screen in
    // expect_error_screen.
    EXPECT_EQ(r["globals"], json::array({"object", "object", "object"}));
    EXPECT_EQ(r["auth_status"], (json{{"ok", true},
                                      {"data",
                                       {{"setup_done", false},
                                        {"user", nullptr},
                                        {"users", json::array()},
                                        {"linked", nullptr},
                                        {"install_kind", "shop"}}}}));
    EXPECT_EQ(
        r["unknown_op"],
        (json{{"ok", false}, {"code", "UNKNOWN_OP"}, {"message", "عملية غير معروفة: no.such.op"}}));
    // One monitor: the automatic opening leaves the kitchen window closed.
    EXPECT_EQ(r["kitchen_open"], (json{{"ok", true}, {"value", "no_second_screen"}}));
    // The shop network is off until the shop switches it on.
    EXPECT_EQ(r["lan_info"],
              (json{{"ok", true},
                    {"value", {{"running", false}, {"port", 0}, {"addresses", json::array()}}}}));

    app.send_signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(), 0) << app.output();
}

struct UnusableDataCase {
    const char* name;
    // Spoils the data folder under the test's root; answers the DAFREL_USER_DATA to use.
    fs::path (*spoil)(const fs::path& root);
    // A substring the error screen must contain: the SQLite or OS message for this case.
    const char* reason;
    // When false, the screen is expected to show the fixed "not known" text in place of the folder
    // path.
    bool folder_known;
};

void PrintTo(const UnusableDataCase& c, std::ostream* out) { *out << c.name; }

class UnusableData : public ::testing::TestWithParam<UnusableDataCase> {};

// Matches by substring, so the screen may wrap the heading, reason and folder in other text.
void expect_error_screen(const json& r, const std::string& reason, const std::string& folder) {
    EXPECT_EQ(r["state"], "failed") << r.dump();
    EXPECT_EQ(r["globals"], json::array({"undefined", "undefined", "undefined"}));
    const std::string text = r["text"];
    EXPECT_NE(text.find("تعذّر فتح بيانات البرنامج"), std::string::npos) << text;
    EXPECT_NE(text.find(reason), std::string::npos) << text;
    EXPECT_NE(text.find(folder), std::string::npos) << text;
}

// No sign-in is offered: the page shows why the data did not open and where it is.
TEST_P(UnusableData, ShowsTheErrorScreenWithTheReasonAndLeavesTheFileAlone) {
    const auto& param = GetParam();
    TempFolders folders;
    fs::path data = param.spoil(folders.root());
    const fs::path database = data / "dafrel.db";
    // Only a regular file is snapshotted. For the folder and cannot-be-made cases before stays
    // empty, and the byte comparison at the end is skipped.
    const std::string before = fs::is_regular_file(database) ? file_bytes(database) : "";
    EnvChanges env = folders.environment();
    env["DAFREL_USER_DATA"] = data.string();

    RunningProgram app(SHELL_PROBE_APP_EXE, {watch_script}, env);
    auto report = app.wait_for_report("boot", 60s);
    ASSERT_TRUE(report.has_value()) << app.output();
    // The folder path is expected only when the case could name it; otherwise the placeholder text
    // is expected.
    expect_error_screen(*report, param.reason, param.folder_known ? data.string() : "لم يُعرف");
    EXPECT_NE(app.output().find("[dafrel] boot failed"), std::string::npos) << app.output();

    app.send_signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(), 0) << app.output();
    if (!before.empty()) {
        // A failed boot must not rewrite, truncate or migrate the spoiled file.
        EXPECT_EQ(file_bytes(database), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableData,
    ::testing::Values(UnusableDataCase{"DatabaseIsAFolder",
                                       [](const fs::path& root) {
                                           // A directory stands where the database file belongs,
                                           // so SQLite cannot open it as a file.
                                           fs::create_directories(root / "data" / "dafrel.db");
                                           return root / "data";
                                       },
                                       "unable to open database file", true},
                      UnusableDataCase{
                          "DatabaseIsNotADatabase",
                          [](const fs::path& root) {
                              // 8192 copies of one byte and no SQLite header, so the first read
                              // reports that the file is not a database.
                              std::ofstream(root / "data" / "dafrel.db", std::ios::binary)
                                  << std::string(8192, '\x5a');
                              return root / "data";
                          },
                          "file is not a database", true},
                      UnusableDataCase{"DataFolderCannotBeMade",
                                       [](const fs::path& root) {
                                           // A regular file takes the place of a parent folder, so
                                           // creating occupied/data fails with ENOTDIR and no
                                           // folder exists to show.
                                           std::ofstream(root / "occupied")
                                               << "a file, not a folder";
                                           return root / "occupied" / "data";
                                       },
                                       "Not a directory (os error 20)", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebBoot, ADatabaseLockedByAnotherProgramShowsTheErrorScreen) {
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    // SQLITE_OPEN_CREATE makes the database here, before the program ever runs.
    SqlitePtr holder =
        open_database(data / "dafrel.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(holder);
    ASSERT_EQ(
        sqlite3_exec(holder.get(), "CREATE TABLE t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);

    RunningProgram app(SHELL_PROBE_APP_EXE, {watch_script}, folders.environment());
    auto report = app.wait_for_report("boot", 60s);
    ASSERT_TRUE(report.has_value()) << app.output();
    expect_error_screen(*report, "database is locked", data.string());

    app.send_signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(), 0) << app.output();
}

}  // namespace
}  // namespace dafrel::testing
