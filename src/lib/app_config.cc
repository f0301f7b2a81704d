#include "app_config.hh"

namespace dafrel::config {

const std::set<std::string, std::less<>>& window_grants(std::string_view label) {
    static const std::set<std::string, std::less<>> main = {
        "event.emit",        "event.emit_to",       "event.listen",   "event.unlisten",
        "window.is_fullscreen", "window.destroy",   "window.close",   "window.set_title",
        "dialog.open",       "dialog.save",
    };
    // The kitchen page only talks to the main window and may toggle its own full screen.
    static const std::set<std::string, std::less<>> kitchen = {
        "event.emit",           "event.emit_to",         "event.listen", "event.unlisten",
        "window.is_fullscreen", "window.set_fullscreen",
    };
    static const std::set<std::string, std::less<>> none;
    if (label == "main") return main;
    if (label == "kitchen") return kitchen;
    return none;
}

bool is_granted(std::string_view label, std::string_view shell_command) {
    return window_grants(label).contains(shell_command);
}

bool is_host_only_event(std::string_view event) { return event == "lan:request"; }

}  // namespace dafrel::config
