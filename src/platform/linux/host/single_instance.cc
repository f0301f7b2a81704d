/*
 * Lets only one running copy hold an exclusive flock on a lock file in the runtime folder. The
 * lock belongs to the open descriptor kept in FlockGuard; destroying the guard closes it and frees
 * the lock, as does the process ending. Any failure other than a lock held elsewhere answers
 * first, so the program then runs unguarded.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.hh"

namespace dafrel::platform {
namespace {

class FlockGuard : public SingleInstanceGuard {
  public:
    explicit FlockGuard(int fd) : m_fd(fd) {}
    ~FlockGuard() override { close(m_fd); }

  private:
    int m_fd;
};

std::string lock_folder(const std::string& app_id) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An absolute $XDG_RUNTIME_DIR comes first, then the app data folder, then /tmp.
    if (runtime && runtime[0] == '/') return runtime;
    auto data = known_app_data_folder(app_id);
    return data ? *data : std::string("/tmp");
}

}  // namespace

InstanceCheck acquire_single_instance(const std::string& app_id,
                                      std::unique_ptr<SingleInstanceGuard>& guard) {
    std::string folder = lock_folder(app_id);
    std::error_code ignored;
    // Errors are ignored here, since a missing folder shows up as the open failing below.
    std::filesystem::create_directories(folder, ignored);
    std::string path = folder + "/dafrel-pos-single-instance.lock";
    // Close-on-exec, so a browser started by the link opener never inherits the lock.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return InstanceCheck::first;  // no guard possible: run unguarded
    // LOCK_NB makes a lock held by another process fail at once with EWOULDBLOCK instead of
    // waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? InstanceCheck::another_runs : InstanceCheck::first;
    }
    guard = std::make_unique<FlockGuard>(fd);
    return InstanceCheck::first;
}

}  // namespace dafrel::platform
