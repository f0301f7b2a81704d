// Median times of database commands sent by a page through the shell's real bridge: the program's
// windows and dispatcher with a benchmark page in place of the application. Needs a display
// (xvfb-run). Prints the page's figures; asserts nothing.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/linux/shell/run_app.hh"

namespace {

constexpr std::string_view marker = "[bench] ";

// Prints only the page's "[bench]" lines; everything else only when the run failed.
int relay(int fd, pid_t child) {
    std::string all;
    char buffer[4096];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, count);
    int status = 0;
    waitpid(child, &status, 0);
    bool printed = false;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string_view line(all.data() + start, end - start);
        if (auto at = line.find(marker); at != std::string_view::npos) {
            std::printf("%.*s\n", static_cast<int>(line.size() - at - marker.size()),
                        line.data() + at + marker.size());
            printed = true;
        }
        start = end + 1;
    }
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && printed &&
              all.find("[bench] failed") == std::string::npos;
    if (!ok) std::fprintf(stderr, "benchmark failed:\n%s\n", all.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "dafrel-bridge-bench-XXXXXX");
    if (!mkdtemp(folder.data())) return 1;
    setenv("DAFREL_USER_DATA", folder.c_str(), 1);
    // Runs beside an open copy of the program.
    setenv("DAFREL_ALLOW_MULTI", "", 1);

    int fds[2];
    if (pipe(fds) != 0) return 1;
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        return dafrel::run_app();
    }
    close(fds[1]);
    int status = relay(fds[0], child);
    std::filesystem::remove_all(folder);
    return status;
}
