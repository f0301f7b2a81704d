#pragma once
// What the server does with a request it has read: the Host check, then the route by path.
#include <cstdint>
#include <string>
#include <string_view>

#include "http_request.hh"

namespace dafrel::lan {

// An IPv4 address, "localhost" or a ".local" name (any port), or a bracketed IPv6 address.
// Anything else (another name, a bare IPv6 address, nothing) is refused with 421: a page of
// another site that a DNS trick points at this till cannot reach it.
bool is_allowed_host(std::string_view host);

struct Route {
    enum class Kind {
        forward,         // to the main window's page
        redirect,        // 302 to the waiter screen
        file,            // serve `file`
        refuse,          // `status`, empty text body
        method_refused,  // the JSON 405 of the API
    };
    Kind kind;
    std::uint16_t status = 0;  // for refuse
    std::string file;          // for file: the name as requested
};

// The Host check and the route of a whole request.
Route route_request(const HttpRequest& request);

// Who an API request must come from, as the page's router reads it: the pairing routes are open
// to anyone, the till's route names the till by its device id, every other route needs a tablet.
enum class ApiCaller { anyone, tablet, till };
ApiCaller api_caller(const HttpRequest& request);

// A tablet's token is 64 lower-case hexadecimal digits; the page refuses any other.
bool has_tablet_token_shape(std::string_view token);

inline constexpr std::string_view waiter_location = "/?screen=waiter";

}  // namespace dafrel::lan
