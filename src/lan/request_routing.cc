/*
 * Decides what the LAN server does with a parsed request. route_request checks the Host header
 * first. It then sends API paths to forwarding, a GET of "/" to a redirect or to index.html, and
 * other GETs to a file name with the leading slashes stripped. api_caller and
 * has_tablet_token_shape give the caller rule and the token form that the page's router applies.
 */
#include "request_routing.hh"

#include "platform/sockets.hh"

namespace dafrel::lan {
namespace {

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool is_dotted_ipv4(std::string_view text) {
    if (text.size() > 15) return false;
    int parts = 0;
    for (;;) {
        auto dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || ++parts > 4) return false;
        if (dot == std::string_view::npos) return parts == 4;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

bool is_allowed_host(std::string_view host) {
    if (host.starts_with('[')) {
        std::string_view inside = host.substr(1);
        inside = inside.substr(0, inside.find(']'));
        auto address = platform::standard_address_text(std::string(inside));
        return address && address->find(':') != std::string::npos;
    }
    // The port is cut at the first colon: "Shop.Local:8080" becomes "shop.local" and is accepted.
    std::string name = ascii_lower(host.substr(0, host.find(':')));
    if (name.empty()) return false;
    return is_dotted_ipv4(name) || name == "localhost" || name.ends_with(".local");
}

Route route_request(const HttpRequest& request) {
    using enum Route::Kind;
    if (!is_allowed_host(request.host)) return {refuse, 421, {}};
    if (request.path.starts_with("/lan/api/")) {
        if (request.method == "GET" || request.method == "POST") return {forward, 0, {}};
        return {method_refused, 405, {}};
    }
    if (request.method != "GET") return {refuse, 405, {}};
    if (request.path == "/") {
        // A bare "/" is redirected to waiter_location, "/?screen=waiter". That target has a query,
        // so it gets index.html and is not redirected again.
        if (request.query.empty()) return {redirect, 302, {}};
        return {file, 0, "index.html"};
    }
    std::string_view name = request.path;
    while (name.starts_with('/')) name.remove_prefix(1);
    // A name containing ".." or a backslash is answered with 404.
    if (name.find("..") != std::string_view::npos || name.find('\\') != std::string_view::npos) {
        return {refuse, 404, {}};
    }
    return {file, 0, std::string(name)};
}

ApiCaller api_caller(const HttpRequest& request) {
    if (request.method == "POST") {
        // Only POST opens these routes to anyone. A GET to the same path falls through to the
        // tablet rule.
        if (request.path == "/lan/api/pair" || request.path == "/lan/api/cashier/pair") {
            return ApiCaller::anyone;
        }
        if (request.path == "/lan/api/cashier") return ApiCaller::till;
    }
    return ApiCaller::tablet;
}

bool has_tablet_token_shape(std::string_view token) {
    if (token.size() != 64) return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace dafrel::lan
