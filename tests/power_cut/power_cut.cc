// A power cut for tests, preloaded into a process (LD_PRELOAD). Under the folder POWER_CUT_ROOT it
// records every change of a file's bytes since that file's last fsync/fdatasync, and every name
// created, renamed or deleted since the last fsync of its folder. A cut undoes all of them, as a
// machine losing power would, and kills the process at once.
//
//   POWER_CUT_ROOT    the folder watched (required; nothing happens without it)
//   POWER_CUT_STASH   an empty folder on the same file system for hard links it keeps (required)
//   POWER_CUT_REPORT  a file it writes: "armed" when counting starts, "events N" at the cut, and
//                     with POWER_CUT_TRACE set one line per counted event before it
//   POWER_CUT_AT      cut just before the N-th counted event
//   POWER_CUT_ARMED   count from the start; otherwise counting starts at SIGUSR1
// SIGUSR2 cuts at once.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Finds the next definition of a symbol after this library, which is libc's, so each wrapper can
// forward to the real call. The result is null when no such symbol exists.
template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using open_fn = int (*)(const char*, int, ...);
using openat_fn = int (*)(int, const char*, int, ...);
using write_fn = ssize_t (*)(int, const void*, size_t);
using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);
using ftruncate_fn = int (*)(int, off_t);
using sync_fn = int (*)(int);
using close_fn = int (*)(int);
using rename_fn = int (*)(const char*, const char*);
using renameat_fn = int (*)(int, const char*, int, const char*);
using renameat2_fn = int (*)(int, const char*, int, const char*, unsigned);
using unlink_fn = int (*)(const char*);
using unlinkat_fn = int (*)(int, const char*, int);
using mkdir_fn = int (*)(const char*, mode_t);
using mkdirat_fn = int (*)(int, const char*, mode_t);
using link_fn = int (*)(const char*, const char*);
using linkat_fn = int (*)(int, const char*, int, const char*, int);

// The real functions that every wrapper and the undo code call, so the library's own file work is
// never counted or recorded.
struct Real {
    open_fn open = real<open_fn>("open");
    open_fn open64 = real<open_fn>("open64");
    openat_fn openat = real<openat_fn>("openat");
    openat_fn openat64 = real<openat_fn>("openat64");
    write_fn write = real<write_fn>("write");
    pwrite_fn pwrite = real<pwrite_fn>("pwrite");
    pwrite_fn pwrite64 = real<pwrite_fn>("pwrite64");
    ftruncate_fn ftruncate = real<ftruncate_fn>("ftruncate");
    ftruncate_fn ftruncate64 = real<ftruncate_fn>("ftruncate64");
    sync_fn fsync = real<sync_fn>("fsync");
    sync_fn fdatasync = real<sync_fn>("fdatasync");
    close_fn close = real<close_fn>("close");
    rename_fn rename = real<rename_fn>("rename");
    renameat_fn renameat = real<renameat_fn>("renameat");
    renameat2_fn renameat2 = real<renameat2_fn>("renameat2");
    unlink_fn unlink = real<unlink_fn>("unlink");
    unlinkat_fn unlinkat = real<unlinkat_fn>("unlinkat");
    mkdir_fn mkdir = real<mkdir_fn>("mkdir");
    mkdirat_fn mkdirat = real<mkdirat_fn>("mkdirat");
    unlink_fn rmdir = real<unlink_fn>("rmdir");
    link_fn link = real<link_fn>("link");
    linkat_fn linkat = real<linkat_fn>("linkat");
};

// Built on first use, so each lookup happens once.
Real& sys() {
    static Real functions;
    return functions;
}

// The bytes that lay at offset just before one change.
struct Undo {
    off_t offset;
    std::string bytes;
};

// A file's bytes as they were at its last flush: the changes since, oldest first, to undo.
struct FileRecord {
    int handle = -1;  // keeps the file reachable after its last name is gone
    // The size at the file's last flush, or its size when the first change after that was seen. A
    // cut truncates the file to this size after undoing the writes.
    off_t durable_size = 0;
    // A cut replays these newest first. Example: a file holds "old", then a write of "newer" at 0
    // saves {0, "old"}. Replaying gives "older", and truncating to 3 bytes gives "old" again.
    std::vector<Undo> undo;
};

// A folder's names as they were at its last flush; each file kept alive by a hard link.
struct FolderRecord {
    // folder marks a subfolder, which is only recreated, empty, if it is missing. Otherwise stash
    // is the hard link holding the file as the folder knew it.
    struct Entry {
        bool folder;
        std::string stash;
    };
    std::map<std::string, Entry> entries;
};

// All of the library's state. Every wrapper holds mutex while it reads or changes these fields.
struct State {
    std::recursive_mutex mutex;
    // Normalized. While it is empty, every wrapper passes straight through.
    std::string root;
    std::string stash;
    std::string report;
    bool trace = false;
    // 0 means no counted cut; only SIGUSR2 cuts.
    long cut_at = 0;
    bool armed = false;
    // Changes counted since arming. A cut reports this number.
    long events = 0;
    long stash_count = 0;
    // Filled by opened() and cleared by close(). bytes_change and file_flushed ignore descriptors
    // that are not in it.
    std::map<int, std::string> paths;  // open descriptors under the root
    // Keyed by device and inode, so all names and descriptors of one file share a single record.
    // file_flushed clears a record but leaves it in the map.
    std::map<std::pair<dev_t, ino_t>, FileRecord> files;
    // Ordered by path, so a folder always sorts before the folders inside it ("/r" < "/r/x"). cut
    // depends on this order.
    std::map<std::string, FolderRecord> folders;
};

State& state() {
    static State* s = new State;  // never destroyed: calls may come during exit
    return *s;
}

// True only once start() has found both required variables.
bool enabled() { return !state().root.empty(); }

// Works on the text alone, without resolving links. Example: "/a/./b/../c//d" gives "/a/c/d". A
// ".." at the top is dropped ("/../x" gives "/x"), and an empty result gives "/".
std::string normal(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t next = path.find('/', at);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(at, next - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = next + 1;
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

// The path the kernel shows for the descriptor, or an empty string if it cannot be read.
std::string fd_path(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, n) : std::string();
}

// A null path gives an empty string, which is never watched. A relative path is resolved against
// the working folder, or against the folder dirfd names.
std::string absolute(int dirfd, const char* path) {
    if (!path) return {};
    if (path[0] == '/') return normal(path);
    std::string base;
    if (dirfd == AT_FDCWD) {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return {};
        base = cwd;
    } else {
        base = fd_path(dirfd);
    }
    return normal(base + "/" + path);
}

// Only paths strictly below the root. With root "/t/r": "/t/r/a" is watched, but "/t/r" and
// "/t/rx" are not.
bool watched(const std::string& path) {
    const std::string& root = state().root;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// The root itself is one of the folders whose names are watched.
bool inside(const std::string& path) { return path == state().root || watched(path); }

// Expects a normalized absolute path: "/a/b" gives "/a", and "/a" gives "/".
std::string parent(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The report is opened and closed for each line through the real functions. So no report text
// stays buffered in the process when the cut kills it, and the report is never itself counted.
void write_report(const std::string& line) {
    State& s = state();
    if (s.report.empty()) return;
    int fd = sys().open(s.report.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string text = line + "\n";
    sys().write(fd, text.data(), text.size());
    sys().close(fd);
}

// Uses lstat, so a symbolic link is removed rather than followed. The real rmdir and unlink are
// used, so nothing here is counted.
void remove_tree(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        if (DIR* dir = opendir(path.c_str())) {
            std::vector<std::string> names;
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(dir);
            for (const auto& name : names) remove_tree(path + "/" + name);
        }
        sys().rmdir(path.c_str());
    } else {
        sys().unlink(path.c_str());
    }
}

// Returns no names if the folder cannot be opened.
std::vector<std::string> list(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Undoes every change not made durable and ends the process as a power cut would.
[[noreturn]] void cut() {
    State& s = state();
    // File contents are restored first, through each record's own read-write handle.
    for (auto& [key, file] : s.files) {
        // Newest first: when two changes overlap, the bytes saved by the older change are written
        // last, and those are the flushed bytes.
        for (auto undo = file.undo.rbegin(); undo != file.undo.rend(); ++undo) {
            sys().pwrite(file.handle, undo->bytes.data(), undo->bytes.size(), undo->offset);
        }
        // Removes bytes written past the flushed end, as well as any length the replay itself
        // added.
        sys().ftruncate(file.handle, file.durable_size);
    }
    // Outer folders first: a folder that did not survive takes its own record with it.
    for (auto& [folder, record] : s.folders) {
        struct stat info {};
        // This folder may already be gone because a cut of an outer folder removed it.
        if (stat(folder.c_str(), &info) != 0) continue;
        // Names that appeared since the folder's last flush are removed.
        for (const auto& name : list(folder)) {
            if (!record.entries.count(name)) remove_tree(folder + "/" + name);
        }
        for (const auto& [name, entry] : record.entries) {
            std::string path = folder + "/" + name;
            struct stat now {
            }, kept{};
            bool present = lstat(path.c_str(), &now) == 0;
            // A subfolder is only recreated. Its contents come from its own record, if it has one.
            if (entry.folder) {
                if (!present) sys().mkdir(path.c_str(), 0700);
                continue;
            }
            // The name still points at the same inode as the stashed link, so it already holds the
            // flushed file. Its bytes were restored above.
            if (present && lstat(entry.stash.c_str(), &kept) == 0 && now.st_ino == kept.st_ino &&
                now.st_dev == kept.st_dev) {
                continue;
            }
            // Otherwise the name is deleted or was renamed over. The stashed inode is linked back
            // in under that name.
            if (present) remove_tree(path);
            sys().link(entry.stash.c_str(), path.c_str());
        }
    }
    write_report("events " + std::to_string(s.events));
    // SIGKILL runs no handlers, exit hooks or stdio flushes, much as losing power would.
    kill(getpid(), SIGKILL);
    for (;;) pause();
}

// Counts one change; cuts instead when it is the chosen one.
void event(const char* kind, const std::string& path) {
    State& s = state();
    // Before arming, nothing is counted and no cut happens.
    if (!s.armed) return;
    ++s.events;
    if (s.trace) write_report(std::to_string(s.events) + " " + kind + " " + path);
    // Every caller counts before doing its change, so the chosen event never happens. Events is
    // lowered so the report gives the changes that did happen: with POWER_CUT_AT=3, two changes
    // run, and the report says "events 2".
    if (s.cut_at > 0 && s.events == s.cut_at) {
        s.events -= 1;
        cut();
    }
}

// Remembers the folder's names before its first change since it was last flushed.
void folder_changes(const std::string& folder) {
    State& s = state();
    // Only the root and the folders below it are recorded.
    if (!inside(folder)) return;
    // A record made since the last flush is kept, so it still shows the names as they were at that
    // flush.
    if (s.folders.count(folder)) return;
    FolderRecord record;
    // Subfolders are recorded by name. Regular files are hard-linked into the stash, so their
    // inodes survive a later unlink or rename. Other kinds of entry are not recorded, so a cut
    // removes them.
    for (const auto& name : list(folder)) {
        std::string path = folder + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            record.entries[name] = {true, {}};
        } else if (S_ISREG(info.st_mode)) {
            // A counter that only grows makes each stash name unique within the process.
            std::string stash = s.stash + "/" + std::to_string(++s.stash_count);
            if (sys().link(path.c_str(), stash.c_str()) == 0) record.entries[name] = {false, stash};
        }
    }
    s.folders[folder] = std::move(record);
}

// Once a folder is flushed its names are durable. Its stash links and its record are dropped, and
// the next change takes a fresh record.
void folder_flushed(const std::string& folder) {
    State& s = state();
    auto found = s.folders.find(folder);
    if (found == s.folders.end()) return;
    for (const auto& [name, entry] : found->second.entries) {
        if (!entry.folder) sys().unlink(entry.stash.c_str());
    }
    s.folders.erase(found);
}

// Creates the record on the file's first change, taking the current size as durable. The file is
// reopened read-write through /proc, so undo works even when the caller's descriptor is write-only
// or appends. Returns null for anything that is not a regular file, or if that reopen fails.
FileRecord* file_of(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    State& s = state();
    auto key = std::make_pair(info.st_dev, info.st_ino);
    auto found = s.files.find(key);
    if (found != s.files.end()) return &found->second;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    FileRecord record;
    record.handle = sys().open(link, O_RDWR | O_CLOEXEC);
    if (record.handle < 0) return nullptr;
    record.durable_size = info.st_size;
    // The map keeps element addresses stable, so the returned pointer stays valid while other
    // records are added.
    return &(s.files[key] = std::move(record));
}

// Saves the bytes a change of [offset, offset + length) will overwrite.
void bytes_change(int fd, off_t offset, size_t length, const char* kind) {
    State& s = state();
    // Only descriptors opened under the root are tracked.
    auto path = s.paths.find(fd);
    if (path == s.paths.end()) return;
    // SQLite's shared-memory index is written through a mapping and rebuilt after a crash.
    if (path->second.size() > 4 && path->second.compare(path->second.size() - 4, 4, "-shm") == 0) {
        return;
    }
    // Counted, and possibly cut, before anything is saved, because the change itself has not
    // happened yet.
    event(kind, path->second);
    FileRecord* file = file_of(fd);
    if (!file) return;
    std::string old(length, '\0');
    // Reads through the record's own handle. Bytes past the current end are not saved, because the
    // truncation to durable_size removes them. A length of 0, as for an extend, saves nothing but
    // still creates the record.
    ssize_t got = pread(file->handle, old.data(), length, offset);
    if (got > 0) {
        old.resize(static_cast<std::size_t>(got));
        file->undo.push_back({offset, std::move(old)});
    }
}

void file_flushed(int fd) {
    State& s = state();
    auto path = s.paths.find(fd);
    if (path == s.paths.end()) return;
    struct stat info {};
    if (fstat(fd, &info) != 0) return;
    // An fsync of a folder makes its names durable, not any file's bytes.
    if (S_ISDIR(info.st_mode)) {
        folder_flushed(path->second);
        return;
    }
    // No record means no change since the last flush.
    auto found = s.files.find({info.st_dev, info.st_ino});
    if (found == s.files.end()) return;
    // Everything written up to now becomes durable, and the current size becomes the size a cut
    // restores.
    found->second.undo.clear();
    found->second.durable_size = info.st_size;
}

// A name about to be created or removed in its folder.
void name_changes(const char* kind, const std::string& path) {
    // The root itself is not a name in any watched folder.
    if (!watched(path)) return;
    // The change is counted before the folder is recorded. A cut on this event therefore happens
    // before the folder has changed.
    event(kind, path);
    folder_changes(parent(path));
}

// Records a successful open of the root or of anything below it. The root's descriptor is needed
// so that an fsync of the root folder is seen.
int opened(int fd, const std::string& path) {
    if (fd >= 0 && inside(path)) state().paths[fd] = path;
    return fd;
}

int open_any(int dirfd, const char* raw_path, int flags, mode_t mode,
             int (*call)(int, const char*, int, mode_t)) {
    if (!enabled()) return call(dirfd, raw_path, flags, mode);
    std::lock_guard lock(state().mutex);
    std::string path = absolute(dirfd, raw_path);
    if (watched(path)) {
        struct stat info {};
        bool exists = stat(path.c_str(), &info) == 0;
        // Creating a new name changes the folder it lives in.
        if (!exists && (flags & O_CREAT)) name_changes("create", path);
        // A truncating open shortens the file inside the kernel, without calling ftruncate. So the
        // whole old content is saved through a short-lived read-only descriptor, registered only
        // for that call.
        if (exists && (flags & O_TRUNC) && S_ISREG(info.st_mode) && info.st_size > 0) {
            int probe = sys().open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (probe >= 0) {
                state().paths[probe] = path;
                bytes_change(probe, 0, static_cast<size_t>(info.st_size), "truncate");
                state().paths.erase(probe);
                sys().close(probe);
            }
        }
    }
    // The real open runs after the file's old state has been recorded.
    return opened(call(dirfd, raw_path, flags, mode), path);
}

// Each arming restarts the count from zero.
void arm() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.armed = true;
    s.events = 0;
    write_report("armed");
}

// Runs on its own thread and takes SIGUSR1 and SIGUSR2 with sigwait, because start() blocked both
// signals.
void* watch_signals(void*) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        if (signal == SIGUSR1) {
            arm();
        } else {
            // The mutex is taken and never released. Other threads stop at their next wrapper, so
            // no change can run during the restore, and cut never returns.
            state().mutex.lock();
            cut();
        }
    }
    return nullptr;
}

// Runs when the library is loaded, before main.
__attribute__((constructor)) void start() {
    const char* root = std::getenv("POWER_CUT_ROOT");
    const char* stash = std::getenv("POWER_CUT_STASH");
    // Without both variables the library stays inactive.
    if (!root || !stash) return;
    State& s = state();
    s.stash = normal(stash);
    if (const char* report = std::getenv("POWER_CUT_REPORT")) s.report = report;
    // A value that is not a number gives 0, meaning no counted cut.
    if (const char* at = std::getenv("POWER_CUT_AT")) s.cut_at = std::atol(at);
    s.trace = std::getenv("POWER_CUT_TRACE") != nullptr;
    s.root = normal(root);
    // Threads started later inherit the mask, so only the watcher takes these signals.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    // Blocks the signals in the loading thread.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_t watcher;
    pthread_create(&watcher, nullptr, watch_signals, nullptr);
    pthread_detach(watcher);
    // Only the variable's presence matters, not its value.
    if (std::getenv("POWER_CUT_ARMED")) arm();
}

int call_openat(int dirfd, const char* path, int flags, mode_t mode) {
    return sys().openat(dirfd, path, flags, mode);
}

int call_openat64(int dirfd, const char* path, int flags, mode_t mode) {
    // Falls back to openat when libc has no openat64.
    return (sys().openat64 ? sys().openat64 : sys().openat)(dirfd, path, flags, mode);
}

// The mode is read only when the call carries one, that is O_CREAT or the full O_TMPFILE mask. It
// is read as an int because a variadic mode_t is promoted.
mode_t mode_arg(int flags, va_list args) {
    bool takes_mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    return takes_mode ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

ssize_t write_at_position(int fd, const void* data, size_t length) {
    if (enabled()) {
        std::lock_guard lock(state().mutex);
        if (state().paths.count(fd)) {
            off_t offset =
                (fcntl(fd, F_GETFL) & O_APPEND) ? lseek(fd, 0, SEEK_END) : lseek(fd, 0, SEEK_CUR);
            bytes_change(fd, offset, length, "write");
        }
        return sys().write(fd, data, length);
    }
    return sys().write(fd, data, length);
}

// bytes_change ignores untracked descriptors, so this needs no check of its own.
ssize_t write_at(pwrite_fn call, int fd, const void* data, size_t length, off_t offset) {
    if (!enabled()) return call(fd, data, length, offset);
    std::lock_guard lock(state().mutex);
    bytes_change(fd, offset, length, "write");
    return call(fd, data, length, offset);
}

int truncate_to(ftruncate_fn call, int fd, off_t length) {
    if (!enabled()) return call(fd, length);
    std::lock_guard lock(state().mutex);
    struct stat info {};
    if (state().paths.count(fd) && fstat(fd, &info) == 0) {
        // Shrinking saves the tail that will be cut off.
        if (length < info.st_size) {
            bytes_change(fd, length, static_cast<size_t>(info.st_size - length), "truncate");
        } else if (length > info.st_size) {
            // Growing saves no bytes but is counted, and the record's durable_size lets a cut
            // shrink the file back. Setting the same length counts nothing.
            bytes_change(fd, info.st_size, 0, "extend");
        }
    }
    return call(fd, length);
}

int flush(sync_fn call, int fd) {
    if (!enabled()) return call(fd);
    std::lock_guard lock(state().mutex);
    int result = call(fd);
    // Only a successful flush makes changes durable. After a failed one they stay undoable.
    if (result == 0) file_flushed(fd);
    return result;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_arg(flags, args);
    va_end(args);
    return open_any(AT_FDCWD, path, flags, mode, call_openat);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_arg(flags, args);
    va_end(args);
    return open_any(AT_FDCWD, path, flags, mode, call_openat64);
}

// glibc's checked variant of open, which takes no mode argument.
int __open_2(const char* path, int flags) {
    return open_any(AT_FDCWD, path, flags, 0, call_openat);
}
int __open64_2(const char* path, int flags) {
    return open_any(AT_FDCWD, path, flags, 0, call_openat64);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_arg(flags, args);
    va_end(args);
    return open_any(dirfd, path, flags, mode, call_openat);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_arg(flags, args);
    va_end(args);
    return open_any(dirfd, path, flags, mode, call_openat64);
}

// creat is open with O_CREAT, O_WRONLY and O_TRUNC, so it follows the same path, including saving
// the old content.
int creat(const char* path, mode_t mode) {
    return open_any(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, call_openat);
}

int creat64(const char* path, mode_t mode) {
    return open_any(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, call_openat64);
}

int close(int fd) {
    if (enabled()) {
        std::lock_guard lock(state().mutex);
        // A descriptor number may be reused for another file, so its path is forgotten. The
        // inode's record stays.
        state().paths.erase(fd);
    }
    return sys().close(fd);
}

ssize_t write(int fd, const void* data, size_t length) {
    return write_at_position(fd, data, length);
}

ssize_t pwrite(int fd, const void* data, size_t length, off_t offset) {
    return write_at(sys().pwrite, fd, data, length, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t length, off_t offset) {
    return write_at(sys().pwrite64, fd, data, length, offset);
}

int ftruncate(int fd, off_t length) { return truncate_to(sys().ftruncate, fd, length); }
int ftruncate64(int fd, off_t length) { return truncate_to(sys().ftruncate64, fd, length); }

int fsync(int fd) { return flush(sys().fsync, fd); }
int fdatasync(int fd) { return flush(sys().fdatasync, fd); }

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    if (!enabled()) return sys().renameat2(from_dir, from, to_dir, to, flags);
    std::lock_guard lock(state().mutex);
    std::string source = absolute(from_dir, from);
    std::string target = absolute(to_dir, to);
    // The rename is counted once if either side is under the root. Both parent folders are
    // recorded, and folder_changes ignores one outside the root.
    if (watched(source) || watched(target)) {
        event("rename", source + " -> " + target);
        folder_changes(parent(source));
        folder_changes(parent(target));
    }
    return sys().renameat2(from_dir, from, to_dir, to, flags);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    // rename and renameat go through this library's renameat2, so all three are watched the same
    // way.
    return renameat2(from_dir, from, to_dir, to, 0);
}

int rename(const char* from, const char* to) { return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0); }

int unlinkat(int dirfd, const char* path, int flags) {
    if (!enabled()) return sys().unlinkat(dirfd, path, flags);
    std::lock_guard lock(state().mutex);
    std::string target = absolute(dirfd, path);
    struct stat info {};
    // Only a name that exists is counted, so an unlink that will fail is neither counted nor
    // recorded.
    if (lstat(target.c_str(), &info) == 0) name_changes("unlink", target);
    return sys().unlinkat(dirfd, path, flags);
}

int unlink(const char* path) { return unlinkat(AT_FDCWD, path, 0); }
// rmdir is the folder form of unlinkat, so a removed folder is recorded the same way.
int rmdir(const char* path) { return unlinkat(AT_FDCWD, path, AT_REMOVEDIR); }

int mkdirat(int dirfd, const char* path, mode_t mode) {
    if (!enabled()) return sys().mkdirat(dirfd, path, mode);
    std::lock_guard lock(state().mutex);
    std::string target = absolute(dirfd, path);
    struct stat info {};
    // Only a name that does not exist yet is counted.
    if (lstat(target.c_str(), &info) != 0) name_changes("mkdir", target);
    return sys().mkdirat(dirfd, path, mode);
}

int mkdir(const char* path, mode_t mode) { return mkdirat(AT_FDCWD, path, mode); }

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    if (!enabled()) return sys().linkat(from_dir, from, to_dir, to, flags);
    std::lock_guard lock(state().mutex);
    // Counted whether or not the new link succeeds.
    name_changes("link", absolute(to_dir, to));
    return sys().linkat(from_dir, from, to_dir, to, flags);
}

int link(const char* from, const char* to) { return linkat(AT_FDCWD, from, AT_FDCWD, to, 0); }

}  // extern "C"
