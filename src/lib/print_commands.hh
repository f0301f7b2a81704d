#pragma once
#include <cstddef>
#include <string_view>

namespace dafrel {

// The largest raw job the printer commands pass on; a receipt is well under 1 MiB.
inline constexpr std::size_t max_print_bytes = 8 * 1024 * 1024;
inline constexpr std::string_view print_too_large_text = "مهمة الطباعة أكبر من 8 ميغابايت";

}  // namespace dafrel
