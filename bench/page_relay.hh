// What the benchmarks that run the program's windows share: the page's "[bench]" lines relayed.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace dafrel::bench {

inline constexpr std::string_view marker = "[bench] ";

// Prints only the page's "[bench]" lines; everything else only when the run failed.
inline int relay_page_lines(int fd, pid_t child) {
    std::string all;
    char buffer[4096];
    bool printed = false;
    std::size_t start = 0;
    // Each line as it comes, so a run that hangs still shows how far it got.
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) {
        all.append(buffer, count);
        for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string_view line(all.data() + start, end - start);
            if (auto at = line.find(marker); at != std::string_view::npos) {
                std::printf("%.*s\n", static_cast<int>(line.size() - at - marker.size()),
                            line.data() + at + marker.size());
                std::fflush(stdout);
                printed = true;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && printed &&
              all.find("[bench] failed") == std::string::npos;
    if (!ok) std::fprintf(stderr, "benchmark failed:\n%s\n", all.c_str());
    return ok ? 0 : 1;
}

}  // namespace dafrel::bench
