/*
 * Builds host event statements in which the event name, the payload and the source label each pass
 * through script_literal, so none of them can end its argument early.
 */
#include "script_text.hh"

namespace dafrel::shell {

std::string script_literal(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string host_event_script(std::string_view event, const nlohmann::json& payload,
                              std::string_view source_label) {
    return "window.__dafrelHostEvent(" + script_literal(std::string(event)) + "," +
           script_literal(payload) + "," + script_literal(std::string(source_label)) + ");";
}

}  // namespace dafrel::shell
