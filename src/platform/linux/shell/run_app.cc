#include "run_app.hh"

#include <iostream>

namespace dafrel {

int run_app() {
    std::cerr << "the web-view shell is not built yet\n";
    return 1;
}

}  // namespace dafrel
