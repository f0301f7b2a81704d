#pragma once
// Starts a copy of the program (or the shell probe) in its own temporary folders, collects what
// it writes, and kills it with everything it started when the test ends.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dafrel::testing {

using namespace std::chrono_literals;

// A home, runtime folder and data folder of one's own; removed at the end.
class TempFolders {
  public:
    TempFolders();
    ~TempFolders();
    TempFolders(const TempFolders&) = delete;
    TempFolders& operator=(const TempFolders&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path runtime() const { return m_root / "runtime"; }
    // The variables that point the program at these folders.
    std::map<std::string, std::optional<std::string>> environment() const;

  private:
    std::filesystem::path m_root;
};

// Variables to set (a value) or to remove (nullopt) on top of the test's own environment.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

class RunningProgram {
  public:
    RunningProgram(const std::string& executable, const std::vector<std::string>& args,
                   const EnvChanges& env);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return m_pid; }

    // The first output line containing `needle`, waiting for it up to `timeout`.
    std::optional<std::string> wait_for_line(const std::string& needle,
                                             std::chrono::milliseconds timeout = 30s);

    // The JSON of the probe page's line "[probe] <name> <json>".
    std::optional<nlohmann::json> wait_for_report(const std::string& name,
                                                  std::chrono::milliseconds timeout = 30s);

    // The exit code (or minus the signal number) once the process has ended.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = 30s);
    bool has_exited();

    void send_signal(int signal_number);

    // Everything written to the standard output and error so far.
    std::string output();

  private:
    void read_output(int fd);
    void reap();

    pid_t m_pid = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_output;
    std::optional<int> m_exit;
    bool m_stop_reading = false;
    std::thread m_reader;
    std::thread m_reaper;
};

// Waits until some process holds the single-instance lock of that runtime folder.
bool wait_for_instance_lock(const std::filesystem::path& runtime_folder,
                            std::chrono::milliseconds timeout = 30s);

// What a shell command printed, without its last line breaks; empty when it could not start.
std::string run_command(const std::string& command);

}  // namespace dafrel::testing
