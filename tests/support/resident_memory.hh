#pragma once
// What this test process holds in memory, as the system counts it.
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace dafrel::testing {

inline std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace dafrel::testing
