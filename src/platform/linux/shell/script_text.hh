#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dafrel::shell {

// The one way a host value enters JavaScript: JSON with every non-ASCII character escaped (so
// U+2028 and U+2029 stay inside their string) and invalid UTF-8 replaced.
std::string script_literal(const nlohmann::json& value);

// The statement that hands one host event to the page's client (web/boot/host.ts).
std::string host_event_script(std::string_view event, const nlohmann::json& payload,
                              std::string_view source_label);

}  // namespace dafrel::shell
