// Median round-trip times of database commands through the stdio driver process: one db_run
// INSERT, and one db_all answering 1,000 rows. Prints figures; asserts nothing.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Runs the driver as a child whose stdin and stdout are pipes; each request is one JSON line and
// each answer is read back as one line.
class DriverProcess {
  public:
    explicit DriverProcess(const std::string& program) {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            // _exit(127) if exec fails, so the child skips the parent's destructors and buffered
            // output.
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent closes the child's pipe ends, so fgetc sees EOF once the driver exits instead
        // of waiting forever.
        close(to_child[0]);
        close(from_child[1]);
        m_in = fdopen(to_child[1], "w");
        m_out = fdopen(from_child[0], "r");
    }
    // Closing m_in first gives the driver end of input before waitpid waits for it.
    ~DriverProcess() {
        fclose(m_in);
        fclose(m_out);
        waitpid(m_pid, nullptr, 0);
    }

    // Blocks for one newline-ended answer such as {"ok":true,"value":[...]}, returns its "value",
    // and throws with the "error" text when "ok" is false.
    Json call(const Json& request) {
        std::string line = request.dump() + "\n";
        fwrite(line.data(), 1, line.size(), m_in);
        fflush(m_in);
        std::string answer;
        // EOF also ends the read, so a driver that died gives a partial or empty line that
        // Json::parse rejects by throwing.
        for (int c; (c = fgetc(m_out)) != EOF && c != '\n';) answer.push_back(static_cast<char>(c));
        Json parsed = Json::parse(answer);
        if (!parsed.at("ok").get<bool>()) {
            throw std::runtime_error(parsed.at("error").get<std::string>());
        }
        return parsed.at("value");
    }

  private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
};

// Builds {"cmd": command, "args": {"sql": sql, "params": params}}; params default to an empty
// array.
Json db(const char* command, const std::string& sql, Json params = Json::array()) {
    return {{"cmd", command}, {"args", {{"sql", sql}, {"params", std::move(params)}}}};
}

// Upper median of a copy: with 1000 samples it is the sorted element at index 500. Needs at least
// one sample.
double median_microseconds(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <typename Work>
std::vector<double> time_each(int count, Work work) {
    std::vector<double> samples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        work(i);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument names the driver; otherwise the path built into the program is used.
    std::string program = argc > 1 ? argv[1] : DAFREL_STDIO_PATH;
    std::string folder_pattern =
        (std::filesystem::temp_directory_path() / "dafrel-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer with a fresh folder name.
    if (!mkdtemp(folder_pattern.data())) return 1;
    std::string database = folder_pattern + "/bench.db";

    int status = 0;
    try {
        DriverProcess driver(program);
        driver.call({{"cmd", "db_open"}, {"args", {{"path", database}}}});
        driver.call(db("db_run",
                       "CREATE TABLE items(id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                       "price_minor INTEGER NOT NULL, qty_milli INTEGER NOT NULL, "
                       "note TEXT, ratio REAL)"));
        driver.call(db("db_run",
                       "CREATE TABLE sales(id INTEGER PRIMARY KEY, total_minor INTEGER, "
                       "created_at TEXT)"));

        const int inserts = 1000;
        // Each INSERT runs outside a transaction, so each timed call also pays its own commit.
        auto insert_samples = time_each(inserts, [&](int i) {
            driver.call(db("db_run", "INSERT INTO sales(total_minor, created_at) VALUES (?1, ?2)",
                           {i * 125, "2025-01-01T10:00:00.000Z"}));
        });

        // The 1000 item rows are loaded in one transaction and are not timed. Row i=3, for
        // example, gets id "P-3", price 750, qty 1003, a note (every third row) and ratio 3/7.
        driver.call(db("db_run", "BEGIN IMMEDIATE"));
        for (int i = 0; i < 1000; ++i) {
            driver.call(db("db_run", "INSERT INTO items VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           {"P-" + std::to_string(i), "صنف رقم " + std::to_string(i), 250 * i,
                            1000 + i, i % 3 ? Json(nullptr) : Json("ملاحظة"), i / 7.0}));
        }
        driver.call(db("db_run", "COMMIT"));

        const int queries = 200;
        auto query_samples = time_each(queries, [&](int) {
            Json rows = driver.call(db("db_all", "SELECT * FROM items ORDER BY id"));
            // A wrong row count throws, which ends the run with status 1.
            if (rows.size() != 1000) throw std::runtime_error("expected 1000 rows");
        });

        std::printf("stdio driver, synchronous FULL, WAL, file in %s\n",
                    std::filesystem::temp_directory_path().c_str());
        std::printf("db_run INSERT (autocommit)   median %9.1f us  over %d calls\n",
                    median_microseconds(insert_samples), inserts);
        std::printf("db_all 1000 rows x 6 columns median %9.1f us  over %d calls\n",
                    median_microseconds(query_samples), queries);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        status = 1;
    }
    // The folder goes whether the run succeeded or failed; the driver was already destroyed at the
    // end of the try block.
    std::filesystem::remove_all(folder_pattern);
    return status;
}
