#pragma once
#include <webkit2/webkit2.h>

namespace dafrel::shell {

// Settings every page gets: camera for scanning, console lines on the standard output, and no
// GPU compositing where the machine has only a software rasterizer.
WebKitSettings* new_page_settings(bool mock_cameras);

// Keeps a web view on the application: navigation elsewhere and new windows are refused, the
// context menu has no reload, only the application's pages may use the camera, and a file input
// opens the program's own Arabic chooser.
void apply_page_policies(WebKitWebView* view);

}  // namespace dafrel::shell
