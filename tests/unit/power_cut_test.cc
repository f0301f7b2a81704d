// The power-cut library on a tiny program: what was flushed survives a cut, what was not is undone.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "command_test_support.hh"

extern char** environ;

namespace dafrel {
namespace {

using namespace test_support;

struct ProbeRun {
    std::vector<std::string> lines;  // what the probe said was done
    bool cut = false;                // ended by the library's SIGKILL
    long events = -1;                // counted before the cut
};

// Runs the probe on `folder/data` with the library preloaded; `cut_at` 0 cuts when it is done.
ProbeRun run_probe(const TempFolder& folder, const std::string& scenario, long cut_at = 0) {
    // Both folders must exist before the probe starts. The report is removed so that events stays
    // -1 unless this run writes a report of its own.
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("stash"));
    std::string report = folder.path("report");
    std::filesystem::remove(report);
    // This is the child's whole environment: the library preloaded through LD_PRELOAD plus the
    // POWER_CUT_ settings. Nothing from the parent's environment is passed on.
    std::vector<std::string> env = {"LD_PRELOAD=" POWER_CUT_LIB,
                                    "POWER_CUT_ROOT=" + folder.path("data"),
                                    "POWER_CUT_STASH=" + folder.path("stash"),
                                    "POWER_CUT_REPORT=" + report, "POWER_CUT_ARMED=1"};
    // Only a positive cut_at is passed on, so 0 or a negative value both leave the cut at the end.
    if (cut_at > 0) env.push_back("POWER_CUT_AT=" + std::to_string(cut_at));
    // envp and argv point into env, data and scenario, which must outlive posix_spawn. Each list
    // ends with the null the call needs.
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string data = folder.path("data");
    std::vector<char*> argv = {const_cast<char*>(CUT_PROBE_EXE), data.data(),
                               const_cast<char*>(scenario.c_str()), nullptr};

    // The probe's stdout goes into a pipe: the child gets the write end as fd 1 and closes its
    // copy of the read end.
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, CUT_PROBE_EXE, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading, so read returns 0 once the child's end
    // closes, whether the child exits or is killed.
    close(out[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
    close(out[0]);
    int status = 0;
    // Waiting only after the pipe is drained keeps a chatty probe from blocking on a full pipe.
    waitpid(pid, &status, 0);

    ProbeRun run;
    // Only a death by SIGKILL counts as a cut. A normal exit or any other signal leaves cut false.
    run.cut = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    // The report is read word by word, and the number after the word events becomes run.events. A
    // missing report leaves -1.
    std::istringstream reported(read_raw_file(report).value_or(""));
    for (std::string word; reported >> word;) {
        if (word == "events") reported >> run.events;
    }
    return run;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so that the comparison does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

struct FileCase {
    std::string scenario;
    std::string survives;
};

class PowerCutOnFiles : public ::testing::TestWithParam<FileCase> {};

// The test passes only if the run ends in a cut, the probe prints the single line end, and a is
// the only file in data, with the content the case names.
TEST_P(PowerCutOnFiles, KeepsOnlyWhatWasFlushed) {
    TempFolder folder;
    ProbeRun run = run_probe(folder, GetParam().scenario);
    ASSERT_TRUE(run.cut);
    EXPECT_EQ(run.lines, std::vector<std::string>{"end"});
    EXPECT_EQ(names_in(folder.path("data")), std::vector<std::string>{"a"});
    EXPECT_EQ(read_raw_file(folder.path("data/a")).value_or("(missing)"), GetParam().survives);
}

// Unsynced writes and renames are undone by the cut and leave old; with fsync, the new content
// survives.
INSTANTIATE_TEST_SUITE_P(Table, PowerCutOnFiles,
                         ::testing::Values(FileCase{"write", "old"}, FileCase{"write-fsync", "new"},
                                           FileCase{"rename", "old"},
                                           FileCase{"rename-fsync", "new"}),
                         [](const auto& info) {
                             // Test names allow no hyphen, so write-fsync becomes write_fsync.
                             std::string name = info.param.scenario;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

struct Stored {
    std::string integrity;
    std::set<int> ids;
};

// Opens the database left after the run and collects the integrity_check answer and each id in
// sales. The callbacks fill the Stored passed as their user pointer.
Stored read_sales(const std::string& path) {
    Stored stored;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            // A null first column is stored as an empty string, which then fails the check against
            // "ok".
            static_cast<Stored*>(out)->integrity = values[0] ? values[0] : "";
            return 0;
        },
        &stored, nullptr);
    sqlite3_exec(
        db, "SELECT id FROM sales",
        [](void* out, int, char** values, char**) {
            static_cast<Stored*>(out)->ids.insert(std::atoi(values[0]));
            return 0;
        },
        &stored, nullptr);
    sqlite3_close(db);
    return stored;
}

std::set<int> committed(const ProbeRun& run) {
    std::set<int> ids;
    for (const auto& line : run.lines) {
        // A line such as "committed 7" gives 7; the prefix is 10 characters long.
        if (line.rfind("committed ", 0) == 0) ids.insert(std::stoi(line.substr(10)));
    }
    return ids;
}

// Eight commits are acknowledged, yet fewer than eight rows are in the file, which shows the
// library does drop data that was never synced.
TEST(PowerCut, LosesCommittedRowsOfSqliteWithoutSync) {
    TempFolder folder;
    ProbeRun run = run_probe(folder, "sqlite-off");
    ASSERT_TRUE(run.cut);
    EXPECT_EQ(committed(run).size(), 8u);
    EXPECT_LT(read_sales(folder.path("data/shop.db")).ids.size(), 8u);
}

// A dry run first counts the events. Then each cut point from 1 to that count gets a fresh folder
// and a run of its own.
TEST(PowerCut, SqliteInWalWithFullSyncKeepsEveryCommittedRowAtEveryCut) {
    TempFolder dry;
    ProbeRun whole = run_probe(dry, "sqlite-full");
    ASSERT_TRUE(whole.cut);
    ASSERT_EQ(committed(whole).size(), 8u);
    // Requiring more than 20 events makes sure the sweep cuts at many points inside the commits.
    ASSERT_GT(whole.events, 20);

    for (long at = 1; at <= whole.events; ++at) {
        TempFolder folder;
        ProbeRun run = run_probe(folder, "sqlite-full", at);
        ASSERT_TRUE(run.cut) << "cut at " << at;
        std::set<int> acknowledged = committed(run);
        // A cut that comes before the database file exists is accepted only if nothing had been
        // reported committed.
        if (!std::filesystem::exists(folder.path("data/shop.db"))) {
            EXPECT_TRUE(acknowledged.empty()) << "cut at " << at;
            continue;
        }
        Stored stored = read_sales(folder.path("data/shop.db"));
        EXPECT_EQ(stored.integrity, "ok") << "cut at " << at;
        // Every acknowledged id must be stored. Extra stored ids are allowed, such as a commit cut
        // before its line was printed.
        EXPECT_TRUE(std::includes(stored.ids.begin(), stored.ids.end(), acknowledged.begin(),
                                  acknowledged.end()))
            << "cut at " << at << ": " << acknowledged.size() << " committed, " << stored.ids.size()
            << " stored";
    }
}

}  // namespace
}  // namespace dafrel
