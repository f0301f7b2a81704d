// Median times of database commands sent by a page through the shell's real bridge: the program's
// windows and dispatcher with a benchmark page in place of the application. Needs a display
// (xvfb-run). Prints the page's figures; asserts nothing.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "page_relay.hh"
#include "platform/linux/shell/run_app.hh"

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
    int status = dafrel::bench::relay_page_lines(fds[0], child);
    std::filesystem::remove_all(folder);
    return status;
}
