#pragma once
#include <webkit2/webkit2.h>

#include "lib/asset_resolver.hh"

namespace dafrel::shell {

// The one web context of all windows: the embedded pages under the application scheme, and the
// page storage (local storage, caches) in the per-user application folders.
WebKitWebContext* new_app_web_context(AssetLookup lookup);

}  // namespace dafrel::shell
