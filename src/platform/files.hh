#pragma once
// File operations of the host commands: the system's own errors, and writes that are durable
// and never leave a half-written file under the target's name.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "system_error.hh"

namespace dafrel::platform {

// True when the path names its file from the root, so it does not depend on the folder the
// program was started from.
bool is_absolute_path(std::string_view path);

// True when the path's metadata (links followed) can be read.
bool path_exists(const std::string& path);

// Every change of a folder's names below (create, rename, delete) is flushed to disk with the
// folder before the call returns, so what a caller was told survives a power cut.

// Creates the folder and every missing folder above it with `mode` (before the umask); an
// existing folder is fine.
void make_folders(const std::string& path, unsigned mode);

// Creates the folders above a file about to be written, as make_folders does. A path that names
// no file (empty, or ending in "/", "." or "..") is refused first, so the write it would fail
// leaves no new folder behind.
void make_parent_folders(const std::string& file_path, unsigned mode);

// Takes the group's and others' rights off an existing file or folder (links followed); a
// missing path is fine.
void restrict_to_owner(const std::string& path);

// Entry names of a folder in the system's order, without "." and "..".
std::vector<std::string> list_folder(const std::string& path);

// Size in bytes (links followed).
std::uint64_t file_size(const std::string& path);

// The file system holding a path: the bytes a program without special rights may still write on
// it, and an id telling it from the others mounted now.
struct SpaceOnDisk {
    std::uint64_t free = 0;
    std::uint64_t volume = 0;
};
SpaceOnDisk free_space(const std::string& path);

// Moves or renames, replacing a file at `to`.
void rename_path(const std::string& from, const std::string& to);

// Deletes a file; a path that does not exist is fine.
void remove_file(const std::string& path);

// Flushes a file someone else wrote (SQLite's VACUUM INTO does not) and its folder entry.
void sync_file(const std::string& path);

// Flushes the folder entry of a file someone else created.
void sync_folder_entry(const std::string& path);

// Refuses a path naming anything but a regular file (links followed): a folder with the
// folder's error, a FIFO, device or socket with EINVAL. A missing path passes, for the caller's
// own open to report.
void require_regular_file(const std::string& path);

// The whole file; nullopt when it does not exist; only a regular file is read.
std::optional<std::string> read_file(const std::string& path);

// Writes a temporary file beside `path`, flushes it to disk, renames it over `path` and flushes
// the folder. The folder must exist.
void write_file_atomically(const std::string& path, std::string_view bytes);

// As write_file_atomically, but a flush the disk refuses still leaves the new file in place: it
// survives the program being killed, not a power cut. Answers whether both flushes succeeded.
bool write_file_kept(const std::string& path, std::string_view bytes);

// Appends the bytes to a file, created when missing; not flushed to disk (a log, not a record).
void append_to_file(const std::string& path, std::string_view bytes);

// Copies `from`'s contents to `to` the same way as write_file_atomically; `from` must be a
// regular file.
void copy_file_durably(const std::string& from, const std::string& to);

}  // namespace dafrel::platform
