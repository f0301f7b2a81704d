/*
 * Runs a CUPS scheduler for a test and points the test's environment at it. find_program locates
 * the binaries, spawn starts them with posix_spawn, and run_program waits for their exit code. The
 * PrivateCupsd constructor makes a temporary folder, writes cupsd.conf and cups-files.conf into
 * it, sets the environment, starts cupsd in the foreground and polls its socket until a connect
 * succeeds. The environment must be set before spawning so the child inherits it. On destruction,
 * stop kills and reaps the scheduler and deletes the folder, then the ScopedEnvironment member
 * restores the old variables.
 */
#pragma once
// A CUPS scheduler of the test's own: every folder under a temporary folder, reachable only
// through a Unix socket named by CUPS_SERVER, stopped and removed when the owner goes.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn so each child gets the current environment, including what
// ScopedEnvironment has set.
extern char** environ;

namespace dafrel::testing {

// Full path of a program from PATH or the system folders where Debian keeps cupsd and lpadmin.
inline std::optional<std::string> find_program(const std::string& name) {
    // getenv is checked before use because PATH may be unset; the system folders are appended
    // after it, so PATH entries are searched first.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/usr/local/sbin:/sbin";
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Skips the empty entries that "::" or a leading colon produce.
        if (folder.empty()) continue;
        std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// posix_spawn does no PATH search, so command[0] must be a full path such as find_program returns.
// argv points into command's strings and is only used during the call. The pid is returned without
// waiting, and a failed start throws.
inline pid_t spawn(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    return pid;
}

// Runs a program to its end; its exit status, or -1 when it did not exit normally.
inline int run_program(const std::vector<std::string>& command) {
    int status = 0;
    ::waitpid(spawn(command), &status, 0);
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sets variables for the owner's lifetime and puts the old values back afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, old] : m_saved) {
            if (old) {
                ::setenv(name.c_str(), old->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first set of a name records its old value. If HOME was /home/u and is set to A,
        // then B, the destructor still puts /home/u back.
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name.c_str());
            // An unset variable is saved as nullopt, so the destructor unsets it rather than
            // setting it to empty.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

class PrivateCupsd {
  public:
    explicit PrivateCupsd(const std::string& cupsd) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "dafrel-cups-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in pattern's own buffer, so pattern holds the created path
        // afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_dir = pattern;
        // The backends run as the scheduler's own user and must reach the spooled files.
        fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        for (const char* folder : {"conf/ppd", "spool", "cache", "state", "log"}) {
            fs::create_directories(m_dir / folder);
        }
        // The scheduler listens only on the socket inside the folder.
        std::ofstream(m_dir / "conf/cupsd.conf") << "Listen " << socket_path() << "\n"
                                                 << "LogLevel warn\n"
                                                 << "WebInterface No\n"
                                                 << "<Location />\n  Order allow,deny\n"
                                                 << "  Allow all\n</Location>\n"
                                                 << "<Policy default>\n  <Limit All>\n"
                                                 << "    Order deny,allow\n  </Limit>\n"
                                                 << "</Policy>\n";
        std::ofstream(m_dir / "conf/cups-files.conf")
            << "ServerRoot " << (m_dir / "conf").string() << "\n"
            << "RequestRoot " << (m_dir / "spool").string() << "\n"
            << "CacheDir " << (m_dir / "cache").string() << "\n"
            << "StateDir " << (m_dir / "state").string() << "\n"
            << "TempDir " << (m_dir / "spool").string() << "\n"
            << "ErrorLog " << (m_dir / "log/error_log").string() << "\n"
            << "AccessLog " << (m_dir / "log/access_log").string() << "\n"
            << "PageLog " << (m_dir / "log/page_log").string() << "\n"
            << "FileDevice Yes\nSandboxing Relaxed\n";

        // Clients of this process and of the programs it starts find only this scheduler, and
        // no default from the user's own settings.
        m_environment.set("CUPS_SERVER", socket_path());
        // HOME is moved into the folder; LPDEST and PRINTER are removed below.
        m_environment.set("HOME", m_dir.string());
        m_environment.set("LPDEST", std::nullopt);
        m_environment.set("PRINTER", std::nullopt);

        // A throwing constructor gets no destructor call, so the catch stops any started child and
        // removes the folder before rethrowing.
        try {
            m_pid = spawn({cupsd, "-f", "-c", (m_dir / "conf/cupsd.conf").string(), "-s",
                           (m_dir / "conf/cups-files.conf").string()});
            wait_until_answering();
        } catch (...) {
            stop();
            throw;
        }
    }

    ~PrivateCupsd() { stop(); }
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    std::string socket_path() const { return (m_dir / "cups.sock").string(); }

    // Returns an empty string when the log file does not exist.
    std::string error_log() const {
        std::ifstream log(m_dir / "log/error_log");
        return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    }

  private:
    // m_pid becomes -1 after reaping, so a second call sends no signal. Errors while removing the
    // folder are ignored.
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    void wait_until_answering() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // A child that has already exited is reaped here; m_pid is cleared so stop does not
            // signal a reaped pid.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                throw std::runtime_error("cupsd stopped at start:\n" + error_log());
            }
            int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Copies at most sizeof sun_path - 1 bytes, so the zero-initialised address keeps its
            // terminating zero.
            socket_path().copy(address.sun_path, sizeof address.sun_path - 1);
            bool up = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(probe);
            if (up) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("cupsd did not answer within 20 s:\n" + error_log());
    }

    std::filesystem::path m_dir;
    ScopedEnvironment m_environment;
    // -1 means no child to stop.
    pid_t m_pid = -1;
};

}  // namespace dafrel::testing
