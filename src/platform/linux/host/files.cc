/*
 * File-system helpers on POSIX calls that report each failure as OsError carrying errno, and turn
 * away paths holding a NUL byte through c_path. Durability is layered: write_all retries partial
 * writes, UniqueFd::close_checked surfaces late write errors, and sync_entry_of flushes the parent
 * folder after a name is created, renamed or removed. Whole-file writes go through TempBeside,
 * which creates a uniquely named .partial file in the target's folder and is filled through its
 * descriptor. It then fsyncs, closes, renames over the target and flushes the folder; if anything
 * throws first, its destructor unlinks the temp file. Reads open without blocking and accept
 * regular files only.
 */
#include "platform/files.hh"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>

#include "os_error.hh"

namespace dafrel::platform {
namespace {

// A path with a NUL byte would silently name a different file.
const char* c_path(const std::string& path) {
    if (path.find('\0') != std::string::npos) throw OsError(EINVAL);
    return path.c_str();
}

// Owns one descriptor, where a negative value means none, so a failed open can be wrapped first
// and checked through get() afterwards; it cannot be copied, so only one owner closes.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    // Closes now, so that a late write error is reported.
    void close_checked() {
        // m_fd is set to -1 before close, so the destructor never closes it a second time, even
        // when close fails and this throws.
        int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) throw OsError(errno);
    }

  private:
    int m_fd;
};

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};

// Reading a FIFO or a device could wait for ever on the one ordered worker, or never end.
void refuse_unless_regular(mode_t mode) {
    // A folder gets EISDIR; any other kind that is not a regular file, such as a FIFO, device or
    // socket, gets EINVAL.
    if (S_ISDIR(mode)) throw OsError(EISDIR);
    if (!S_ISREG(mode)) throw OsError(EINVAL);
}

// Opened without waiting (a FIFO's open waits for a writer) and refused unless a regular file.
// A failed open answers -1 with errno set, as open does.
int open_regular_for_reading(const std::string& path) {
    int fd = ::open(c_path(path), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fd;
    struct stat info {};
    // errno is saved before close, because close may overwrite it.
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        throw OsError(error);
    }
    // refuse_unless_regular always throws here, since the mode is known not to be regular; the
    // descriptor is closed first, so the throw leaks nothing.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        refuse_unless_regular(info.st_mode);
    }
    return fd;
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Trailing slashes are skipped, except a lone "/". "/a/b/" gives "/a", "/x" gives "/", "/" gives
// "/", and "file" or "" give "" (no parent text).
std::string parent_of(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write may take fewer bytes than asked, so the rest is written until none is left; EINTR repeats
// the same write.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw OsError(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// O_DIRECTORY makes the open fail when the path is not a folder; close_checked reports a close
// error instead of dropping it.
void fsync_folder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) throw OsError(errno);
    if (::fsync(fd.get()) != 0) throw OsError(errno);
    fd.close_checked();
}

// A created, renamed or deleted name survives a power cut only once its folder is flushed.
void sync_entry_of(const std::string& path) {
    std::string parent = parent_of(path);
    // A bare name such as "data.db" has no parent text, so the current folder is flushed.
    fsync_folder(parent.empty() ? "." : parent);
}

// A new file beside the target; removed again unless it was renamed into place.
class TempBeside {
  public:
    // Up to 100 random names are tried. O_EXCL makes creation fail with EEXIST on a name already
    // taken, which moves on to the next attempt, while any other error throws at once; after 100
    // taken names this throws EEXIST.
    explicit TempBeside(const std::string& target) {
        std::string parent = parent_of(target);
        m_folder = parent.empty() ? "." : parent;
        std::random_device entropy;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[32];
            // Ends in ".partial", so a start after a power cut knows it for a leftover.
            std::snprintf(name, sizeof name, "/.dafrel-write-%08x.partial", entropy());
            m_path = m_folder + name;
            // The umask decides the mode, as for any file the program creates.
            int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_fd = std::make_unique<UniqueFd>(fd);
                return;
            }
            if (errno != EEXIST) throw OsError(errno);
        }
        throw OsError(EEXIST);
    }
    ~TempBeside() {
        // Until m_placed is set the temp file is removed, so a throw while writing, flushing or
        // renaming leaves no partial file behind; a failed unlink is ignored.
        if (!m_placed) ::unlink(m_path.c_str());
    }
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    int fd() const { return m_fd->get(); }

    // Flushes the contents, renames the file over `target` and flushes the folder entry.
    void place_as(const std::string& target) {
        // The data is flushed before the rename, so a crash cannot leave the target name on
        // unwritten data; the folder flush afterwards makes the rename itself durable.
        if (::fsync(fd()) != 0) throw OsError(errno);
        m_fd->close_checked();
        if (::rename(m_path.c_str(), target.c_str()) != 0) throw OsError(errno);
        // Set right after the rename, because the temp name no longer exists then, and a later
        // folder-flush failure must not unlink anything.
        m_placed = true;
        fsync_folder(m_folder);
    }

    // The same, but a refused flush only makes the answer false: the file is placed anyway.
    bool place_kept_as(const std::string& target) {
        // Only the close and the rename throw here; a failed fsync of the file or the folder, or a
        // folder that cannot be opened, just makes the answer false.
        bool flushed = ::fsync(fd()) == 0;
        m_fd->close_checked();
        if (::rename(m_path.c_str(), target.c_str()) != 0) throw OsError(errno);
        m_placed = true;
        UniqueFd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return flushed && folder.get() >= 0 && ::fsync(folder.get()) == 0;
    }

  private:
    std::string m_folder;
    std::string m_path;
    std::unique_ptr<UniqueFd> m_fd;
    bool m_placed = false;
};

}  // namespace

bool is_absolute_path(std::string_view path) { return path.starts_with('/'); }

bool path_exists(const std::string& path) {
    struct stat info {};
    // A path holding a NUL answers false rather than throwing.
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

// Creates missing ancestors first, as needed. For "a/b/c" with only "." present, mkdir fails with
// ENOENT, so "a/b" is made, which in turn makes "a". "c" is then made on the retry, and each new
// folder's entry is flushed.
void make_folders(const std::string& path, unsigned mode) {
    if (path.empty()) return;
    const char* c = c_path(path);
    if (::mkdir(c, mode) == 0) return sync_entry_of(path);
    int error = errno;
    // mkdir failed but a folder is there, for example EEXIST or another process made it meanwhile,
    // so this counts as success.
    if (is_directory(path)) return;
    if (error != ENOENT) throw OsError(error);
    std::string parent = parent_of(path);
    // parent == path stops the recursion at "/", whose parent is itself.
    if (parent.empty() || parent == path) throw OsError(error);
    make_folders(parent, mode);
    // With the parents now present, mkdir is tried once more.
    if (::mkdir(c, mode) == 0) return sync_entry_of(path);
    error = errno;
    if (is_directory(path)) return;
    throw OsError(error);
}

void make_parent_folders(const std::string& file_path, unsigned mode) {
    // Called only for its NUL check; the returned pointer is not used.
    c_path(file_path);
    if (file_path.empty()) throw OsError(ENOENT);
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    std::string_view name = std::string_view(file_path).substr(file_path.rfind('/') + 1);
    // A path ending in "/", "." or ".." names a folder, not a file.
    if (name.empty() || name == "." || name == "..") throw OsError(EISDIR);
    make_folders(parent_of(file_path), mode);
}

void restrict_to_owner(const std::string& path) {
    struct stat info {};
    if (::stat(c_path(path), &info) != 0) {
        if (errno == ENOENT) return;
        throw OsError(errno);
    }
    // No group or other bits are set, so no chmod is made.
    if ((info.st_mode & 077) == 0) return;
    // Masking with 07700 keeps the owner bits and the setuid, setgid and sticky bits, and clears
    // group and other: 0644 becomes 0600, 0755 becomes 0700.
    if (::chmod(path.c_str(), info.st_mode & 07700) != 0) throw OsError(errno);
}

std::vector<std::string> list_folder(const std::string& path) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(c_path(path)));
    if (!dir) throw OsError(errno);
    std::vector<std::string> names;
    for (;;) {
        // readdir answers nullptr both at the end and on failure, so errno is cleared first and
        // only a non-zero errno means failure.
        errno = 0;
        dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) throw OsError(errno);
            break;
        }
        std::string_view name = entry->d_name;
        // Names come in readdir's order, which is not sorted.
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    return names;
}

std::uint64_t file_size(const std::string& path) {
    struct stat info {};
    if (::stat(c_path(path), &info) != 0) throw OsError(errno);
    return static_cast<std::uint64_t>(info.st_size);
}

void rename_path(const std::string& from, const std::string& to) {
    if (::rename(c_path(from), c_path(to)) != 0) throw OsError(errno);
    sync_entry_of(to);
    // A move between folders changes two folder entries, so both are flushed; within one folder a
    // single flush covers both.
    if (parent_of(from) != parent_of(to)) sync_entry_of(from);
}

SpaceOnDisk free_space(const std::string& path) {
    struct statvfs space;
    if (::statvfs(c_path(path), &space) != 0) throw OsError(errno);
    struct stat info;
    if (::stat(c_path(path), &info) != 0) throw OsError(errno);
    // f_bavail counts the blocks free to unprivileged users, in f_frsize units: 1000 blocks of
    // 4096 bytes give 4096000 bytes. The device number is returned with it, so paths on the same
    // device can be compared.
    return {static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize,
            static_cast<std::uint64_t>(info.st_dev)};
}

void remove_file(const std::string& path) {
    if (::unlink(c_path(path)) != 0) {
        int error = errno;
        // A missing file counts as removed, and no folder flush is made.
        if (error == ENOENT) return;
        // A read-only file system refuses even a name it does not hold; nothing was there to
        // delete.
        struct stat info;
        if (error == EROFS && ::lstat(c_path(path), &info) != 0 && errno == ENOENT) return;
        throw OsError(error);
    }
    sync_entry_of(path);
}

void sync_file(const std::string& path) {
    // Flushes an existing file's data, then its folder entry.
    UniqueFd fd(::open(c_path(path), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw OsError(errno);
    if (::fsync(fd.get()) != 0) throw OsError(errno);
    fd.close_checked();
    sync_entry_of(path);
}

void sync_folder_entry(const std::string& path) {
    c_path(path);
    sync_entry_of(path);
}

void require_regular_file(const std::string& path) {
    struct stat info {};
    // A missing path or a failed stat passes silently; only an existing path that is not a regular
    // file throws.
    if (::stat(c_path(path), &info) != 0) return;
    refuse_unless_regular(info.st_mode);
}

std::optional<std::string> read_file(const std::string& path) {
    // errno still holds the open's error here, since UniqueFd's constructor does not touch it.
    UniqueFd fd(open_regular_for_reading(path));
    if (fd.get() < 0) {
        // A missing file answers nullopt; every other failure throws.
        if (errno == ENOENT) return std::nullopt;
        throw OsError(errno);
    }
    std::string contents;
    // The file is read in 64 KiB pieces until read returns 0, and EINTR retries.
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw OsError(errno);
        }
        if (got == 0) break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

void append_to_file(const std::string& path, std::string_view bytes) {
    // O_APPEND puts each write at the end; a new file gets mode 0666 less the umask. Neither the
    // data nor the folder entry is fsynced here.
    UniqueFd fd(::open(c_path(path), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0) throw OsError(errno);
    write_all(fd.get(), bytes);
    fd.close_checked();
}

void write_file_atomically(const std::string& path, std::string_view bytes) {
    // The NUL check runs before a temp file exists, so a bad path leaves nothing behind.
    c_path(path);
    TempBeside temp(path);
    write_all(temp.fd(), bytes);
    temp.place_as(path);
}

bool write_file_kept(const std::string& path, std::string_view bytes) {
    c_path(path);
    TempBeside temp(path);
    write_all(temp.fd(), bytes);
    return temp.place_kept_as(path);
}

void copy_file_durably(const std::string& from, const std::string& to) {
    // Unlike read_file, a missing source throws.
    UniqueFd source(open_regular_for_reading(from));
    if (source.get() < 0) throw OsError(errno);
    c_path(to);
    TempBeside temp(to);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            throw OsError(errno);
        }
        if (got == 0) break;
        // Each chunk of up to 256 KiB is written out in full before the next read.
        write_all(temp.fd(), {buffer.data(), static_cast<std::size_t>(got)});
    }
    temp.place_as(to);
}

}  // namespace dafrel::platform
