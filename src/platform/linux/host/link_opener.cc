#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "platform/platform.hh"
#include "platform/system_error.hh"

extern char** environ;

namespace dafrel::platform {
namespace {

// Runs xdg-open directly (no shell), so the link is one argument whatever it holds.
class XdgLinkOpener : public LinkOpener {
  public:
    void open(const std::string& url) override {
        std::string program = "xdg-open";
        char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
        if (error != 0) throw OsError(error);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

}  // namespace

std::unique_ptr<LinkOpener> make_system_link_opener() { return std::make_unique<XdgLinkOpener>(); }

}  // namespace dafrel::platform
