/*
 * Turns raw request bytes into one short outcome string and holds the table of cases that pairs
 * each request with the outcome expected of it. request_outcome feeds the bytes to a
 * lan::RequestReader in pieces and closes its input. A refused read gives the reader's status, and
 * otherwise lan::route_request decides. get, post_api and head_of_size build the byte strings, and
 * lan_request_cases lists every case as a RequestCase whose expected field uses request_outcome's
 * strings.
 */
#pragma once
// Requests as they come off the wire and what the shop-network server makes of them: shared by
// the reader's tests and the fuzzer's seeds.
#include <string>
#include <string_view>
#include <vector>

#include "lan/request_reader.hh"
#include "lan/request_routing.hh"

namespace dafrel::testing {

// "forward", "302", "file:<name>", "405 json", or the status of a plain refusal ("400" …).
inline std::string request_outcome(std::string_view raw, std::size_t piece = 0) {
    lan::RequestReader reader;
    // A piece of 0 means one feed of the whole input: raw.size() + 1 is wider than raw, so the
    // loop runs once. Empty input never calls feed at all. With 10 bytes and piece 3, the feeds
    // are 3, 3, 3 and 1 bytes, since substr clamps the last one.
    if (piece == 0) piece = raw.size() + 1;
    for (std::size_t at = 0; at < raw.size(); at += piece) reader.feed(raw.substr(at, piece));
    // Closes the input after the last piece so that a head or body still incomplete can be judged.
    // The cases "head cut off before its blank line" and "body shorter than announced" expect 400
    // from here.
    reader.end_of_input();
    // A refused read returns the reader's own status, such as 431 or 413, and routing never sees
    // the request.
    if (reader.state() == lan::RequestReader::State::refused) {
        return std::to_string(reader.refusal());
    }
    lan::Route route = lan::route_request(reader.request());
    switch (route.kind) {
        case lan::Route::Kind::forward:
            return "forward";
        case lan::Route::Kind::redirect:
            return "302";
        case lan::Route::Kind::file:
            return "file:" + route.file;
        case lan::Route::Kind::method_refused:
            return "405 json";
        case lan::Route::Kind::refuse:
            // Plain refusals from routing report only their number, for example "421" for a
            // foreign host or "404" for a dot-dot path.
            return std::to_string(route.status);
    }
    // Reached only when route.kind holds none of the listed kinds, so such a route shows as a
    // mismatch against any expected string.
    return "?";
}

// One table entry: name labels it in test output, raw is sent byte for byte, and expected is
// written in request_outcome's form.
struct RequestCase {
    std::string name;
    std::string raw;
    std::string expected;
};

// Builds a complete head with no body. get("/") gives "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n",
// and passing "" as headers leaves out Host altogether. Each header passed must end in its own
// CRLF.
inline std::string get(std::string_view target, std::string_view headers = "Host: localhost\r\n") {
    return "GET " + std::string(target) + " HTTP/1.1\r\n" + std::string(headers) + "\r\n";
}

// Sets a fixed API target and an IPv4 host with port. It adds no Content-Length itself, so each
// case controls the announced length. The extra CRLF closes the head and the body follows as
// given.
inline std::string post_api(std::string_view headers, std::string_view body = "") {
    return "POST /lan/api/table/send HTTP/1.1\r\nHost: 192.168.1.20:8765\r\n" +
           std::string(headers) + "\r\n" + std::string(body);
}

// A GET of "/" whose head, blank line included, is `size` bytes long.
inline std::string head_of_size(std::size_t size) {
    std::string start = "GET / HTTP/1.1\r\nHost: localhost\r\nX-Pad: ";
    // The 4 bytes are the two CRLFs appended after the padding. start is 40 bytes, so
    // head_of_size(16384) pads with 16384 - 40 - 4 = 16340 letters.
    std::size_t pad = size - start.size() - 4;
    return start + std::string(pad, 'a') + "\r\n\r\n";
}

inline std::vector<RequestCase> lan_request_cases() {
    // Exactly the body size that must still be forwarded. The 262145 case only announces its
    // length and sends no body, since the refusal comes from the announcement.
    const std::string full_body(262144, 'x');
    return {
        // Head limits and reading.
        {"head of exactly 16384 bytes", head_of_size(16384), "302"},
        {"head of 16385 bytes", head_of_size(16385), "431"},
        {"one endless head line", "GET /" + std::string(20000, 'a'), "431"},
        {"head cut off before its blank line", "GET / HTTP/1.1\r\nHost: localhost\r\n", "400"},
        {"nothing at all", "", "400"},
        {"blank line first", "\r\nGET / HTTP/1.1\r\n\r\n", "400"},
        {"head line that is not UTF-8", "GET / HTTP/1.1\r\nHost: localhost\r\nX: \xff\r\n\r\n",
         "400"},
        {"bare line feeds end lines", "GET / HTTP/1.1\nHost: localhost\n\n", "302"},
        // Body limits.
        {"body of exactly 262144 bytes", post_api("Content-Length: 262144\r\n", full_body),
         "forward"},
        {"announced body of 262145 bytes", post_api("Content-Length: 262145\r\n"), "413"},
        {"body shorter than announced", post_api("Content-Length: 10\r\n", "{}"), "400"},
        {"body that is not UTF-8", post_api("Content-Length: 2\r\n", "\xc3\x28"), "400"},
        // Content-Length forms.
        {"length with a plus sign", post_api("Content-Length: +2\r\n", "{}"), "forward"},
        {"length with spaces around it", post_api("Content-Length:   2  \r\n", "{}"), "forward"},
        {"length with a minus sign", post_api("Content-Length: -2\r\n", "{}"), "400"},
        {"length of a lone plus", post_api("Content-Length: +\r\n"), "400"},
        {"length with a trailing letter", post_api("Content-Length: 2a\r\n", "{}"), "400"},
        {"empty length", post_api("Content-Length:\r\n"), "400"},
        {"length past 64 bits", post_api("Content-Length: 18446744073709551616\r\n"), "400"},
        {"length of the 64-bit maximum", post_api("Content-Length: 18446744073709551615\r\n"),
         "413"},
        {"later length replaces earlier",
         post_api("Content-Length: 9\r\nContent-Length: 2\r\n", "{}"), "forward"},
        // Transfer-Encoding.
        {"chunked body", post_api("Transfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n"), "400"},
        {"transfer-encoding beside a valid length",
         post_api("Content-Length: 2\r\ntransfer-ENCODING: identity\r\n", "{}"), "400"},
        // Request lines.
        {"HTTP/1.0", "GET / HTTP/1.0\r\nHost: localhost\r\n\r\n", "302"},
        {"any version starting HTTP/1.", "GET / HTTP/1.\r\nHost: localhost\r\n\r\n", "302"},
        {"words after the version", "GET / HTTP/1.1 more\r\nHost: localhost\r\n\r\n", "302"},
        {"no version", "GET /\r\nHost: localhost\r\n\r\n", "400"},
        {"HTTP/2", "GET / HTTP/2\r\nHost: localhost\r\n\r\n", "400"},
        {"no space at all", "GET\r\nHost: localhost\r\n\r\n", "400"},
        {"two spaces before the target", "GET  / HTTP/1.1\r\nHost: localhost\r\n\r\n", "400"},
        {"absolute target", "GET http://till.local/ HTTP/1.1\r\nHost: till.local\r\n\r\n", "400"},
        {"header line without a colon is skipped", get("/", "Host: localhost\r\nnonsense\r\n"),
         "302"},
        // Host values.
        {"IPv4 host", get("/", "Host: 192.168.1.20\r\n"), "302"},
        {"IPv4 host with port", get("/", "Host: 192.168.1.20:8765\r\n"), "302"},
        {"localhost in capitals with port", get("/", "HOST: LocalHost:8765\r\n"), "302"},
        {"a .local name", get("/", "Host: Till.Local\r\n"), "302"},
        {".local alone", get("/", "Host: .local\r\n"), "302"},
        {"bracketed IPv6 with port", get("/", "Host: [fe80::1]:8765\r\n"), "302"},
        {"bracketed IPv6 without its closing bracket", get("/", "Host: [::1\r\n"), "302"},
        {"another name", get("/", "Host: example.com\r\n"), "421"},
        {"a .local look-alike", get("/", "Host: till.localhost.example\r\n"), "421"},
        {"bare IPv6", get("/", "Host: ::1\r\n"), "421"},
        {"empty host", get("/", "Host:\r\n"), "421"},
        {"no host", get("/", ""), "421"},
        {"brackets around a name", get("/", "Host: [till.local]:80\r\n"), "421"},
        {"IPv4 part past 255", get("/", "Host: 192.168.1.256\r\n"), "421"},
        {"three IPv4 parts", get("/", "Host: 192.168.1\r\n"), "421"},
        {"a body that is not UTF-8 goes before the host",
         "POST /lan/api/x HTTP/1.1\r\nHost: example.com\r\nContent-Length: 2\r\n\r\n\xff\xff",
         "400"},
        {"a body too long goes before the host",
         "POST /lan/api/x HTTP/1.1\r\nHost: example.com\r\nContent-Length: 262145\r\n\r\n", "413"},
        // Routing.
        {"lower-case method under the API", "get /lan/api/menu HTTP/1.1\r\nHost: localhost\r\n\r\n",
         "405 json"},
        {"DELETE under the API", "DELETE /lan/api/menu HTTP/1.1\r\nHost: localhost\r\n\r\n",
         "405 json"},
        {"GET under the API", get("/lan/api/menu?since=4"), "forward"},
        {"HEAD of a file", "HEAD /app.js HTTP/1.1\r\nHost: localhost\r\n\r\n", "405"},
        {"POST to a file", "POST /index.html HTTP/1.1\r\nHost: localhost\r\n\r\n", "405"},
        {"API path without its last slash", get("/lan/api"), "file:lan/api"},
        {"bare path", get("/"), "302"},
        {"bare path with an empty query", get("/?"), "302"},
        {"bare path with a query", get("/?screen=waiter"), "file:index.html"},
        {"two slashes before index.html", get("//index.html"), "file:index.html"},
        {"an asset", get("/assets/app-1.js?v=2"), "file:assets/app-1.js"},
        {"dot-dot in a file path", get("/assets/../secret"), "404"},
        {"backslash in a file path", get("/assets\\app.js"), "404"},
    };
}

}  // namespace dafrel::testing
