#pragma once

namespace dafrel {

// The program's entry: single-instance guard, configuration check, windows, event loop.
int run_app();

}  // namespace dafrel
