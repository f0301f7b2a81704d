// The real program (its own pages and backend) on the data folder in $DAFREL_USER_DATA, with the
// large-shop page script run in the main window before the page's own scripts: it signs in
// through the PIN pad and times the program as the cashier meets it. Needs a display (xvfb-run).
// Prints the page's figures; asserts nothing.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "page_relay.hh"
#include "platform/linux/shell/run_app.hh"

int main() {
    if (!getenv("DAFREL_USER_DATA")) {
        std::fprintf(stderr, "set DAFREL_USER_DATA to the large shop's data folder\n");
        return 2;
    }
    // Runs beside an open copy of the program.
    setenv("DAFREL_ALLOW_MULTI", "", 1);
    std::ifstream file(LARGE_SHOP_PAGE_SCRIPT);
    std::ostringstream script;
    // The run's settings, read by the page script.
    const char* runs = getenv("DAFREL_BENCH_RUNS");
    const char* pin = getenv("DAFREL_BENCH_PIN");
    const char* presses = getenv("DAFREL_BENCH_PRESSES");
    const char* every = getenv("DAFREL_BENCH_EVERY");
    // "presses": only the sales screen's presses, as the two-core run asks; "day": a long day of
    // presses (long-day.mjs); "paced": sales paced and back to back (slow-disk.mjs).
    const char* mode = getenv("DAFREL_BENCH_MODE");
    // "1": the long day opens the owner's pages at each mark.
    const char* pages = getenv("DAFREL_BENCH_PAGES");
    bool only_presses = mode && std::string_view(mode) == "presses";
    std::string_view page_mode =
        mode && (std::string_view(mode) == "day" || std::string_view(mode) == "paced") ? mode : "";
    script << "globalThis.__DAFREL_BENCH__ = {runs: " << (runs ? atoi(runs) : 20) << ", pin: \""
           << (pin ? pin : "1234") << "\", presses: " << (presses ? atoi(presses) : 30)
           << ", onlyPresses: " << (only_presses ? "true" : "false") << ", mode: \"" << page_mode
           << "\", every: " << (every ? atoi(every) : 500)
           << ", pages: " << (pages && std::string_view(pages) == "1" ? "true" : "false") << "};\n";
    script << file.rdbuf();
    if (!file) {
        std::fprintf(stderr, "cannot read the page script\n");
        return 1;
    }

    int fds[2];
    if (pipe(fds) != 0) return 1;
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        dafrel::AppOptions options;
        options.main_init_scripts.push_back(script.str());
        return dafrel::run_app(options);
    }
    close(fds[1]);
    return dafrel::bench::relay_page_lines(fds[0], child);
}
