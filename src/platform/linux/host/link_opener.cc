#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "platform/platform.hh"
#include "platform/system_error.hh"

extern char** environ;

namespace dafrel::platform {
namespace {

void reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Runs xdg-open directly (no shell), so the link is one argument whatever it holds. An xdg-open
// that runs the browser itself returns only when the browser closes, so a thread of its own waits
// for it and the command does not.
class XdgLinkOpener : public LinkOpener {
  public:
    void open(const std::string& url) override {
        std::string program = "xdg-open";
        char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
        if (error != 0) throw OsError(error);
        try {
            std::thread(reap, pid).detach();
        } catch (const std::system_error&) {
            reap(pid);  // no thread to spare: waiting beats leaving a zombie
        }
    }
};

}  // namespace

std::unique_ptr<LinkOpener> make_system_link_opener() { return std::make_unique<XdgLinkOpener>(); }

}  // namespace dafrel::platform
