#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <future>
#include <string>
#include <system_error>
#include <thread>

#include "platform/platform.hh"
#include "platform/system_error.hh"

extern char** environ;

namespace dafrel::platform {
namespace {

constexpr const char* opener_program = "xdg-open";

int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;  // reaped elsewhere: nothing is known against it
    }
    return status;
}

// The opener's end in the system's words; empty when it ended well.
std::string failure_words(int status) {
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return {};
        return std::string(opener_program) + " exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string(opener_program) + " ended by signal " + std::to_string(WTERMSIG(status));
    }
    return {};
}

void throw_when_failed(int status) {
    std::string words = failure_words(status);
    if (!words.empty()) throw LinkNotOpened(words);
}

// Runs xdg-open directly (no shell), so the link is one argument whatever it holds. Without a
// browser it ends at once with a failure, so the command watches it for a moment; an xdg-open
// that runs the browser itself returns only when the browser closes, so a thread of its own waits
// for it and the command does not wait longer than that moment.
class XdgLinkOpener : public LinkOpener {
  public:
    explicit XdgLinkOpener(std::chrono::milliseconds moment) : m_moment(moment) {}

    void open(const std::string& url) override {
        std::string program = opener_program;
        char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
        if (error != 0) throw OsError(error);

        std::promise<int> ended;
        std::future<int> status = ended.get_future();
        try {
            std::thread([pid, ended = std::move(ended)]() mutable {
                ended.set_value(reap(pid));
            }).detach();
        } catch (const std::system_error&) {
            throw_when_failed(reap(pid));  // no thread to spare: waiting beats leaving a zombie
            return;
        }
        if (status.wait_for(m_moment) == std::future_status::ready) throw_when_failed(status.get());
    }

  private:
    std::chrono::milliseconds m_moment;
};

}  // namespace

std::unique_ptr<LinkOpener> make_system_link_opener(std::chrono::milliseconds moment) {
    return std::make_unique<XdgLinkOpener>(moment);
}

}  // namespace dafrel::platform
