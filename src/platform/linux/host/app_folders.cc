/*
 * Answers host locations: the per-app data folder under $XDG_DATA_HOME when it is absolute, else
 * under ~/.local/share, and nullopt when neither variable holds an absolute path; the running
 * executable's path read from /proc/self/exe; and '/' as the path separator.
 */
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/platform.hh"

namespace dafrel::platform {

std::optional<std::string> known_app_data_folder(const std::string& app_id) {
    // XDG data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + app_id;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/" + app_id;
    return std::nullopt;
}

std::optional<std::string> executable_path() {
    char buffer[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the returned length and not
    // from the buffer's contents.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

char path_separator() { return '/'; }

}  // namespace dafrel::platform
