/*
 * Builds the LAN server's HTTP responses: response_head turns an HttpResponse into the status line
 * and header block, and the other functions make ready responses for refusals, JSON errors,
 * forwarded JSON replies, the redirect to the waiter page and served files. Every head states
 * Connection: close, the body's length and two fixed safety headers. The factory functions differ
 * only in status, content type, body and extra headers such as caching rules.
 */
#include "http_response.hh"

#include <nlohmann/json.hpp>

#include "request_routing.hh"

namespace dafrel::lan {

// Any status not listed, such as 500 or 418, gets "Internal Server Error" as its phrase but keeps
// its own number.
std::string_view reason_phrase(std::uint16_t status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 421:
            return "Misdirected Request";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Internal Server Error";
    }
}

// Content-Length counts the body's bytes. Extra headers follow the fixed ones as given, and the
// final CRLF ends the head.
std::string response_head(const HttpResponse& response) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
    head += reason_phrase(response.status);
    head += "\r\nContent-Type: " + response.content_type;
    head += "\r\nContent-Length: " + std::to_string(response.body.size());
    head +=
        "\r\nConnection: close\r\nX-Content-Type-Options: nosniff\r\n"
        "Referrer-Policy: no-referrer\r\n";
    for (const auto& [name, value] : response.extra_headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    return head;
}

// An empty body, so the head says Content-Length: 0.
HttpResponse plain_refusal(std::uint16_t status) {
    return {status, std::string(plain_text_type), {}, {}};
}

// dump() quotes and escapes both texts; code "x" with message a"b gives
// {"code":"x","message":"a\"b"}.
HttpResponse json_error(std::uint16_t status, std::string_view code, std::string_view message) {
    // Key order fixed, non-ASCII written as UTF-8.
    std::string body = R"({"code":)" + nlohmann::json(code).dump() + R"(,"message":)" +
                       nlohmann::json(message).dump() + "}";
    return {status, std::string(json_type), std::move(body), {{"Cache-Control", "no-store"}}};
}

HttpResponse forwarded_reply(std::uint16_t status, std::string body) {
    return {status, std::string(json_type), std::move(body), {{"Cache-Control", "no-store"}}};
}

HttpResponse redirect_to_waiter() {
    return {302, std::string(plain_text_type), {}, {{"Location", std::string(waiter_location)}}};
}

// index.html gets the content policy, DENY framing and no-cache so it is revalidated on each load.
// Every other file may be cached for a year (31536000 seconds) as immutable. The status is always
// 200.
HttpResponse served_file(std::string_view requested_name, std::string body, std::string mime_type) {
    HeaderList headers;
    if (requested_name == "index.html") {
        headers = {{"Content-Security-Policy",
                    "default-src 'self'; img-src 'self' data: blob:; style-src 'self' "
                    "'unsafe-inline'; font-src 'self' data:; script-src 'self'; connect-src "
                    "'self'; frame-ancestors 'none'"},
                   {"X-Frame-Options", "DENY"},
                   {"Cache-Control", "no-cache"}};
    } else {
        headers = {{"Cache-Control", "public, max-age=31536000, immutable"}};
    }
    return {200, std::move(mime_type), std::move(body), std::move(headers)};
}

}  // namespace dafrel::lan
