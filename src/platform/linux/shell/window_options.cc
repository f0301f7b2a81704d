#include "window_options.hh"

namespace dafrel::shell {

WindowOptions main_window_options() {
    return {"main", std::string(config::product_name), config::main_window, "index.html", {}};
}

WindowOptions kitchen_window_options() {
    return {"kitchen",
            "Dafrel — شاشة المطبخ",
            config::kitchen_window,
            "index.html",
            {"window.__DAFREL_SCREEN__ = 'kitchen';"}};
}

}  // namespace dafrel::shell
