#pragma once
#include <string>

namespace dafrel::shell {

// The renderer string of the machine's GL through GDK, or empty when GDK can make no GL context.
// Needs GTK initialised; costs one hidden window and one context.
std::string gl_renderer_text();

}  // namespace dafrel::shell
