#include <ctime>

#include "platform/platform.hh"

namespace dafrel::platform {

std::int32_t local_offset_seconds(std::int64_t unix_seconds) {
    std::time_t at = static_cast<std::time_t>(unix_seconds);
    std::tm fields{};
    // localtime_r is what SQLite's 'localtime' calls: both read the same zone data.
    if (localtime_r(&at, &fields) == nullptr) return 0;
    return static_cast<std::int32_t>(fields.tm_gmtoff);
}

}  // namespace dafrel::platform
