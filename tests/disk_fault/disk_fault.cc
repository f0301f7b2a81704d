// A failing or slow disk for tests and benches, preloaded into a process (LD_PRELOAD). It acts
// only on files under the folder DISK_FAULT_ROOT (found through /proc/self/fd at each call).
//
//   DISK_FAULT_ROOT      the folder watched (required; nothing happens without it)
//   DISK_FAULT_SWITCH    a file: while it exists, fsync/fdatasync fail with EIO (after doing
//                        nothing), and with DISK_FAULT_WRITES set write/pwrite fail with EIO too
//   DISK_FAULT_DELAY_MS  every fsync/fdatasync takes this much longer (a slow card)
//   DISK_FAULT_TRACE     a file it appends one line per fsync/fdatasync to: "<file name> <ok|EIO>"
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using write_fn = ssize_t (*)(int, const void*, size_t);
using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);
using sync_fn = int (*)(int);

struct Settings {
    std::string root;
    std::string switch_file;
    bool writes = false;
    long delay_ms = 0;
    std::string trace;
};

const Settings& settings() {
    static const Settings read = [] {
        Settings s;
        if (const char* root = std::getenv("DISK_FAULT_ROOT")) s.root = root;
        while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
        if (const char* file = std::getenv("DISK_FAULT_SWITCH")) s.switch_file = file;
        s.writes = std::getenv("DISK_FAULT_WRITES") != nullptr;
        if (const char* delay = std::getenv("DISK_FAULT_DELAY_MS")) s.delay_ms = std::atol(delay);
        if (const char* trace = std::getenv("DISK_FAULT_TRACE")) s.trace = trace;
        return s;
    }();
    return read;
}

// The file behind a descriptor when it lies under the root, else an empty text.
std::string watched_path(int fd) {
    const Settings& s = settings();
    if (s.root.empty()) return {};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0) return {};
    std::string path(target, static_cast<std::size_t>(length));
    if (path.compare(0, s.root.size(), s.root) != 0) return {};
    if (path.size() > s.root.size() && path[s.root.size()] != '/') return {};
    return path;
}

bool failing() {
    const Settings& s = settings();
    return !s.switch_file.empty() && ::access(s.switch_file.c_str(), F_OK) == 0;
}

pthread_mutex_t trace_lock = PTHREAD_MUTEX_INITIALIZER;

void trace(const std::string& path, bool failed) {
    const Settings& s = settings();
    if (s.trace.empty()) return;
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string line = name + (failed ? " EIO\n" : " ok\n");
    pthread_mutex_lock(&trace_lock);
    int fd = ::open(s.trace.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        static const write_fn raw_write = real<write_fn>("write");
        raw_write(fd, line.data(), line.size());
        ::close(fd);
    }
    pthread_mutex_unlock(&trace_lock);
}

int flush(sync_fn inner, int fd) {
    std::string path = watched_path(fd);
    if (path.empty()) return inner(fd);
    if (failing()) {
        trace(path, true);
        errno = EIO;
        return -1;
    }
    int rc = inner(fd);
    long delay = settings().delay_ms;
    if (delay > 0) {
        timespec wait{delay / 1000, (delay % 1000) * 1'000'000};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    trace(path, false);
    return rc;
}

bool refuse_write(int fd) {
    if (!settings().writes || !failing()) return false;
    if (watched_path(fd).empty()) return false;
    errno = EIO;
    return true;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static const sync_fn inner = real<sync_fn>("fsync");
    return flush(inner, fd);
}

int fdatasync(int fd) {
    static const sync_fn inner = real<sync_fn>("fdatasync");
    return flush(inner, fd);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static const write_fn inner = real<write_fn>("write");
    if (refuse_write(fd)) return -1;
    return inner(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const pwrite_fn inner = real<pwrite_fn>("pwrite");
    if (refuse_write(fd)) return -1;
    return inner(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    static const pwrite_fn inner = real<pwrite_fn>("pwrite64");
    if (refuse_write(fd)) return -1;
    return inner(fd, buffer, count, offset);
}

}  // extern "C"
