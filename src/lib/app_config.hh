#pragma once
#include <string_view>

namespace dafrel::config {

inline constexpr std::string_view product_name = "Dafrel";
inline constexpr std::string_view version = "1.5.0";
inline constexpr std::string_view app_id = "com.dafrel.pos";
inline constexpr std::string_view description = "Dafrel — كاشير يعمل دون إنترنت";

// The program's own URI scheme for the embedded pages.
inline constexpr std::string_view app_scheme = "dafrel";
inline constexpr std::string_view app_origin = "dafrel://app";

struct WindowGeometry {
    int width;
    int height;
    int min_width;
    int min_height;
};

inline constexpr WindowGeometry main_window{1280, 800, 900, 600};
inline constexpr WindowGeometry kitchen_window{1100, 720, 640, 480};

// The pages reach the host only through the script-message bridge, which no policy governs;
// connect-src stays on the program's own scheme so a page cannot reach any network address.
inline constexpr std::string_view content_security_policy =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; script-src 'self'; connect-src 'self'";

// Events only the host may send; a page that emits one is refused.
bool is_host_only_event(std::string_view event);

}  // namespace dafrel::config
