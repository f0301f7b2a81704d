/*
 * Starts a child process under a merged environment, with its standard output and error piped into
 * one buffer by a reader thread while a reaper thread waits for its exit. Both threads share one
 * mutex and condition variable, so waits for a line, a report or the exit wake on either kind of
 * change. TempFolders supplies private folders through environment variables. The destructor kills
 * the process group, joins the reaper, then stops and joins the reader. Two helpers poll the
 * kernel lock table for the single-instance lock and capture a shell command's output.
 */
#include "program_run.hh"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace dafrel::testing {
namespace fs = std::filesystem;

TempFolders::TempFolders() {
    std::string pattern = (fs::temp_directory_path() / "dafrel-shell-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then names the folder it created.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    for (const char* folder : {"home", "runtime", "data", "xdg-data", "xdg-cache", "xdg-config"}) {
        fs::create_directories(m_root / folder);
    }
    // The runtime folder gets owner-only access, the mode a runtime folder is expected to have.
    fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
}

TempFolders::~TempFolders() {
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    fs::remove_all(m_root, ignored);
}

// A nullopt value means removal: the child runs without DAFREL_ALLOW_MULTI even if the test
// process has it.
std::map<std::string, std::optional<std::string>> TempFolders::environment() const {
    return {
        {"HOME", (m_root / "home").string()},
        {"XDG_RUNTIME_DIR", runtime().string()},
        {"DAFREL_USER_DATA", (m_root / "data").string()},
        {"XDG_DATA_HOME", (m_root / "xdg-data").string()},
        {"XDG_CACHE_HOME", (m_root / "xdg-cache").string()},
        {"XDG_CONFIG_HOME", (m_root / "xdg-config").string()},
        {"DAFREL_ALLOW_MULTI", std::nullopt},
        // No accessibility bus in the test session, and no session bus for the web process to
        // start one through: its helper daemons would outlive every test.
        {"NO_AT_BRIDGE", "1"},
        {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
    };
}

namespace {

// Example: environ holds "HOME=/root" and changes maps HOME to the temporary home, so the old
// entry is dropped and the new one appended; a nullopt change drops the entry and adds nothing.
std::vector<std::string> merged_environment(const EnvChanges& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        std::string name = text.substr(0, text.find('='));
        if (!changes.contains(name)) result.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) result.push_back(name + "=" + *value);
    }
    return result;
}

// The pointers point into texts, so texts must outlive them and stay unchanged; the final null
// ends the list as execve requires.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& executable, const std::vector<std::string>& args,
                               const EnvChanges& env) {
    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copies made by dup2 onto the
    // standard descriptors do not carry that flag and survive execve.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv_texts{executable};
    argv_texts.insert(argv_texts.end(), args.begin(), args.end());
    std::vector<std::string> env_texts = merged_environment(env);
    // Everything is built before fork, so the child only calls dup2, open, execve and _exit.
    auto argv = c_strings(argv_texts);
    auto envp = c_strings(env_texts);

    m_pid = fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        // Own process group, so the web processes it starts die with it.
        setpgid(0, 0);
        dup2(pipe_fds[1], STDOUT_FILENO);
        dup2(pipe_fds[1], STDERR_FILENO);
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, STDIN_FILENO);
        execve(executable.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; the reaper then records exit code 127.
        _exit(127);
    }
    // Parent and child both set the group, so it exists whichever runs first and the destructor's
    // group kill cannot miss it.
    setpgid(m_pid, m_pid);
    // With the parent's write end closed, the reader sees end of file once the child and
    // everything it started have closed theirs.
    close(pipe_fds[1]);
    m_reader = std::thread([this, fd = pipe_fds[0]] { read_output(fd); });
    m_reaper = std::thread([this] { reap(); });
}

RunningProgram::~RunningProgram() {
    // The group outlives the program while its web processes run; the pid itself only until
    // it was reaped.
    kill(-m_pid, SIGKILL);
    // Once the child is reaped its pid may belong to another process, so it is signalled only
    // while still unreaped.
    if (!has_exited()) kill(m_pid, SIGKILL);
    m_reaper.join();
    {
        std::lock_guard lock(m_mutex);
        m_stop_reading = true;
    }
    // The reader checks the stop flag at least every 100 ms, so this join returns even if a
    // leftover process keeps the pipe open.
    m_reader.join();
}

void RunningProgram::read_output(int fd) {
    char buffer[4096];
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop_reading) break;
        }
        pollfd waiting{fd, POLLIN, 0};
        // Timeouts and poll errors loop back to the stop check instead of blocking in read.
        if (poll(&waiting, 1, 100) <= 0) continue;
        ssize_t count = read(fd, buffer, sizeof buffer);
        // Zero means every write end is closed.
        if (count <= 0) break;
        std::lock_guard lock(m_mutex);
        m_output.append(buffer, static_cast<std::size_t>(count));
        m_changed.notify_all();
    }
    close(fd);
}

void RunningProgram::reap() {
    int status = 0;
    // Only EINTR is retried; any other failure leaves status at 0 and records exit code 0.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(m_mutex);
    // Example: a SIGKILL leaves m_exit at -9.
    m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    m_changed.notify_all();
}

std::optional<std::string> RunningProgram::wait_for_line(const std::string& needle,
                                                         std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    std::size_t found = std::string::npos;
    m_changed.wait_for(lock, timeout, [&] {
        found = m_output.find(needle);
        // A match counts only once its line is complete, so a half-written line is never returned.
        return found != std::string::npos && m_output.find('\n', found) != std::string::npos;
    });
    if (found == std::string::npos) return std::nullopt;
    std::size_t start = m_output.rfind('\n', found);
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t end = m_output.find('\n', found);
    // On timeout the needle may be present without its line break, which also gives nullopt.
    if (end == std::string::npos) return std::nullopt;
    return m_output.substr(start, end - start);
}

std::optional<nlohmann::json> RunningProgram::wait_for_report(const std::string& name,
                                                              std::chrono::milliseconds timeout) {
    std::string marker = "[probe] " + name + " ";
    auto line = wait_for_line(marker, timeout);
    if (!line) return std::nullopt;
    // nlohmann::json::parse throws if the rest of the line is not valid JSON.
    return nlohmann::json::parse(line->substr(line->find(marker) + marker.size()));
}

std::optional<int> RunningProgram::wait_exit(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] { return m_exit.has_value(); });
    // Still nullopt if the process has not ended within the timeout.
    return m_exit;
}

bool RunningProgram::has_exited() {
    std::lock_guard lock(m_mutex);
    return m_exit.has_value();
}

// Signals the child only, not the processes it started.
void RunningProgram::send_signal(int signal_number) { kill(m_pid, signal_number); }

std::string RunningProgram::output() {
    std::lock_guard lock(m_mutex);
    return m_output;
}

bool wait_for_instance_lock(const fs::path& runtime_folder, std::chrono::milliseconds timeout) {
    fs::path lock_file = runtime_folder / "dafrel-pos-single-instance.lock";
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat info {};
        if (stat(lock_file.c_str(), &info) == 0) {
            // /proc/locks lists "... FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> ..."
            std::string inode = ":" + std::to_string(info.st_ino) + " ";
            std::ifstream locks("/proc/locks");
            std::string line;
            while (std::getline(locks, line)) {
                if (line.find("FLOCK") != std::string::npos &&
                    line.find(inode) != std::string::npos) {
                    return true;
                }
            }
        }
        std::this_thread::sleep_for(20ms);  // nothing to wait on: the lock table is polled
    }
    return false;
}

std::string run_command(const std::string& command) {
    // pclose as the deleter closes the pipe and waits for the shell.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    for (int c; (c = fgetc(pipe.get())) != EOF;) out += static_cast<char>(c);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace dafrel::testing
