/*
 * Serves the program's embedded assets to WebKit under its own scheme and builds and checks
 * addresses on the app origin. register_app_scheme gives WebKit a heap copy of the lookup, which
 * WebKit deletes through the destroy callback, and sends each request to serve_asset. serve_asset
 * resolves the path and ends in one of two ways: a not-found error when resolution throws or finds
 * nothing, or a 200 response. That response streams the asset body without copying it and carries
 * Content-Type plus, when the asset asks for it, the content security policy.
 */
#include "app_scheme.hh"

#include <libsoup/soup.h>

#include <exception>
#include <iostream>
#include <optional>

#include "glib_handles.hh"
#include "lib/app_config.hh"

namespace dafrel::shell {
namespace {

// Every failure, including a thrown resolution error, reaches the page as G_IO_ERROR_NOT_FOUND
// with the reason as its message, and is also logged with the request's address.
void fail_request(WebKitURISchemeRequest* request, const std::string& why) {
    std::cerr << "[dafrel] " << webkit_uri_scheme_request_get_uri(request) << ": " << why << '\n';
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto& lookup = *static_cast<const AssetLookup*>(data);
    // A null path is passed on as an empty string, so resolve_asset always gets a string.
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<ResolvedAsset> asset;
    try {
        asset = resolve_asset(lookup, path ? path : "");
    } catch (const std::exception& error) {
        fail_request(request, error.what());
        return;
    }
    if (!asset) {
        fail_request(request, "asset not found");
        return;
    }

    // The stream reads the decompressed body in place; GBytes frees it with the stream.
    auto* body = new std::string(std::move(asset->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
        body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    // The length is read before our reference to the bytes is dropped; after that the stream's own
    // reference keeps them alive.
    gint64 length = static_cast<gint64>(g_bytes_get_size(bytes));
    g_bytes_unref(bytes);

    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
    // The header list replaces the response's own, so it repeats the content type for fetch().
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", asset->mime_type.c_str());
    // Only assets flagged with_csp get the policy header; other assets go out with Content-Type
    // alone.
    if (asset->with_csp) {
        std::string policy(config::content_security_policy);
        soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, AssetLookup lookup) {
    // Copied into a std::string so the registration calls get a NUL-terminated name.
    std::string scheme(config::app_scheme);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), serve_asset, new AssetLookup(std::move(lookup)),
        [](gpointer owned) { delete static_cast<AssetLookup*>(owned); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // The scheme is marked secure and CORS-enabled on the same context that serves it.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

// The page is appended as given, with no encoding or checks.
std::string app_page_uri(std::string_view page) {
    std::string uri(config::app_origin);
    uri += '/';
    uri += page;
    return uri;
}

bool is_app_uri(const char* uri) {
    if (!uri) return false;
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return false;
    std::string origin = std::string(g_uri_get_scheme(parsed)) + "://" +
                         (g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "");
    bool own = origin == config::app_origin && g_uri_get_port(parsed) == -1 &&
               g_uri_get_userinfo(parsed) == nullptr;
    g_uri_unref(parsed);
    return own;
}

}  // namespace dafrel::shell
