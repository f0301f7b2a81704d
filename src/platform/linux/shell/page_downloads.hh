#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace dafrel::shell {

inline constexpr std::string_view download_failed_event = "download:failed";

// A blob URL the application's own page made ("blob:" followed by the application origin).
bool is_app_blob_uri(const char* uri);

// The page's own blob downloads (a CSV export) are saved into DAFREL_SAVE_DIR when it is set,
// else where a save dialog over the page's window points, offering the suggested name and asking
// before replacing a file. Any other download is cancelled. A failed write is handed to
// `on_failed` with its text.
void accept_page_downloads(WebKitWebContext* context,
                           std::function<void(const std::string& text)> on_failed);

}  // namespace dafrel::shell
