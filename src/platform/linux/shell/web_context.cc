/*
 * Builds the web context every window shares. Page storage goes in the per-user application
 * folders when the system names one, the cache model suits documents, and the application scheme
 * is served from the given asset lookup.
 */
#include "web_context.hh"

#include <string>

#include "app_scheme.hh"
#include "glib_handles.hh"
#include "lib/app_config.hh"
#include "platform/platform.hh"

namespace dafrel::shell {
namespace {

WebKitWebContext* new_context_with_storage() {
    std::string app_id(config::app_id);
    auto data_folder = platform::known_app_data_folder(app_id);
    // Without a known data folder, the context keeps WebKit's own default storage places.
    if (!data_folder) return webkit_web_context_new();
    // The cache goes under the user cache folder joined with the app id, apart from the data
    // folder.
    std::string cache_folder = std::string(g_get_user_cache_dir()) + "/" + app_id;
    GObjectPtr<WebKitWebsiteDataManager> storage(
        webkit_website_data_manager_new("base-data-directory", data_folder->c_str(),
                                        "base-cache-directory", cache_folder.c_str(), nullptr));
    return webkit_web_context_new_with_website_data_manager(storage.get());
}

}  // namespace

WebKitWebContext* new_app_web_context(AssetLookup lookup) {
    WebKitWebContext* context = new_context_with_storage();
    // Every page comes from memory: nothing is worth keeping in a network cache.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(context, std::move(lookup));
    return context;
}

}  // namespace dafrel::shell
