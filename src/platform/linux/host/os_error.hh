#pragma once
#include <cstring>
#include <string>

namespace dafrel::platform {

// The system's description of an errno value, as the page shows it.
inline std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace dafrel::platform
