#pragma once
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "lib/asset_resolver.hh"

namespace dafrel::shell {

// Serves the embedded pages under the program's own scheme, registered as a secure context
// (crypto.subtle, camera) with the content security policy on every page.
void register_app_scheme(WebKitWebContext* context, AssetLookup lookup);

// The address of a page of the application, e.g. "dafrel://app/index.html".
std::string app_page_uri(std::string_view page);

// True only for addresses on the application's own origin.
bool is_app_uri(const char* uri);

}  // namespace dafrel::shell
