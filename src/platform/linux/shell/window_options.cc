#include "window_options.hh"

namespace dafrel::shell {

WindowOptions main_window_options() {
    WindowOptions options{
        "main", std::string(config::product_name), config::main_window, "index.html", {}};
    options.centred_on_pointer_monitor = true;
    return options;
}

WindowOptions kitchen_window_options() {
    WindowOptions options{"kitchen",
                          "Dafrel — شاشة المطبخ",
                          config::kitchen_window,
                          "index.html",
                          {"window.__DAFREL_SCREEN__ = 'kitchen';"}};
    // The cashier keeps typing in the main window while the kitchen window appears.
    options.shown_when_built = false;
    options.takes_focus_on_map = false;
    // Nobody touches the kitchen window before the first ticket has to chime.
    options.autoplay = true;
    return options;
}

}  // namespace dafrel::shell
