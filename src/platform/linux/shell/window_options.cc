#include "window_options.hh"

namespace dafrel::shell {

WindowOptions main_window_options() {
    WindowOptions options{
        "main", std::string(config::product_name), config::main_window, "index.html", {}};
    options.centred_on_pointer_monitor = true;
    return options;
}

WindowOptions kitchen_window_options() {
    return {"kitchen",
            "Dafrel — شاشة المطبخ",
            config::kitchen_window,
            "index.html",
            {"window.__DAFREL_SCREEN__ = 'kitchen';"}};
}

}  // namespace dafrel::shell
