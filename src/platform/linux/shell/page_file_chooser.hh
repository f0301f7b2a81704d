#pragma once
// The chooser a page's file input opens: ours, with Arabic words, in place of the engine's
// "Select File".
#include <webkit2/webkit2.h>

namespace dafrel::shell {

void use_own_file_chooser(WebKitWebView* view);

}  // namespace dafrel::shell
