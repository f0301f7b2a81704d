#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dafrel {

// What commands need of the windows: the kitchen window and events to pages. The web-view shell
// implements it; headless front ends (tests, the stdio driver) use a stand-in without windows.
class WindowHost {
  public:
    virtual ~WindowHost() = default;
    // Answers "open", "focused", "no_second_screen", "opened" or "second_screen".
    virtual std::string open_kitchen(bool automatic) = 0;
    virtual void kitchen_refocus() = 0;
    // Sends a host event to the page of one window; false when that window does not exist.
    virtual bool emit_to(std::string_view label, std::string_view event,
                         const nlohmann::json& payload) = 0;
};

}  // namespace dafrel
