#pragma once
#include <string_view>

namespace dafrel {

// Links may leave the program only as https and as one clean argument: no white space, no double
// quote, and no control character (a NUL would cut the argument, so another link would open
// than the one checked).
bool is_allowed_link(std::string_view url);

inline constexpr std::string_view link_refused_text = "رابط غير مسموح";
// Followed by the opener's end in the system's words.
inline constexpr std::string_view link_not_opened_text =
    "لم يُفتح الرابط: لم يجد الجهاز متصفحًا يفتحه";

}  // namespace dafrel
