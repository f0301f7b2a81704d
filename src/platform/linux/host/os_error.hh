#pragma once
#include <string>
#include <string_view>

namespace dafrel::platform {

// The system's description of an errno value, as the page shows it: Arabic for the failures a
// shop meets (network, missing files, permissions, a full disk), else the system's own words;
// the code always follows as " (os error N)".
std::string os_error_text(int code);

// The Arabic description of an errno value, or empty when it has none.
std::string_view arabic_os_description(int code);

}  // namespace dafrel::platform
