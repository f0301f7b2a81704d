/*
 * Gives the main and kitchen window specs in aggregate order: label, title, geometry, page and
 * init scripts.
 */
#include "window_spec.hh"

namespace dafrel::shell {

WindowSpec main_window_spec() {
    return {"main", std::string(config::product_name), config::main_window, "index.html", {}};
}

WindowSpec kitchen_window_spec() {
    return {"kitchen",
            "Dafrel — شاشة المطبخ",
            config::kitchen_window,
            "index.html",
            {"window.__DAFREL_SCREEN__ = 'kitchen';"}};
}

}  // namespace dafrel::shell
