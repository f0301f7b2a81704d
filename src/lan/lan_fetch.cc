/*
 * Sends one POST to another till's shop-network API and returns its status and body.
 * lan_fetch_refusal first allows only a dotted IPv4 address in a private, loopback or link-local
 * range, and an API path with no line breaks or spaces. lan_fetch_request repeats that check,
 * connects, writes the head and body, reads until the peer closes and splits the reply at its
 * first blank line. One StepClock bounds every connect, write and read.
 */
#include "lan_fetch.hh"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

#include "lib/utf8_text.hh"
#include "platform/sockets.hh"

namespace dafrel::lan {
namespace {

using namespace std::chrono_literals;

// Dotted-decimal IPv4 only: inet_pton refuses names, spaces and inet_aton's short forms.
std::optional<std::uint32_t> parse_ipv4(const std::string& host) {
    if (host.find('\0') != std::string::npos) return std::nullopt;
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

bool is_shop_address(std::uint32_t address) {
    unsigned first = address >> 24;
    unsigned second = (address >> 16) & 0xff;
    return first == 10 || first == 127 || (first == 172 && second >= 16 && second <= 31) ||
           (first == 192 && second == 168) || (first == 169 && second == 254);
}

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool is_api_path(std::string_view path) {
    // The path goes verbatim into the request line, so a space would split that line and a CR or
    // LF would start a new header.
    return path.starts_with("/lan/api/") && !has_line_break(path) &&
           path.find(' ') == std::string_view::npos;
}

std::string request_head(const std::string& host, std::uint16_t port, const std::string& path,
                         const std::string& token, std::size_t body_length) {
    // Connection: close makes the peer end the stream after its reply, which is how read_to_end
    // knows the reply is complete.
    return "POST " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\nAuthorization: Bearer " + token +
           "\r\nContent-Length: " + std::to_string(body_length) + "\r\nConnection: close\r\n\r\n";
}

// Each step waits at most the time-out, and never past the end of the whole exchange.
class StepClock {
  public:
    StepClock(std::chrono::milliseconds step, std::chrono::milliseconds exchange)
        : m_step(step), m_end(platform::deadline_in(exchange)) {}
    // Recomputed at each call: with a 5 s step and a 60 s exchange, a step starting 58 s in waits
    // only until the 60 s end.
    platform::Deadline next() const { return std::min(platform::deadline_in(m_step), m_end); }

  private:
    std::chrono::milliseconds m_step;
    platform::Deadline m_end;
};

void send_every_byte(platform::Connection& connection, std::string_view text,
                     const StepClock& clock) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                        text.size());
    while (!bytes.empty()) {
        std::size_t sent = connection.send_some(bytes, clock.next());
        // A write that moved nothing counts as a failure, and lan_fetch_request gives it the
        // not-sent prefix.
        if (sent == 0) throw LanFetchError("failed to write whole buffer");
        bytes = bytes.subspan(sent);
    }
}

std::string read_to_end(platform::Connection& connection, const StepClock& clock,
                        std::size_t max_bytes) {
    std::string received;
    std::uint8_t chunk[65536];
    for (;;) {
        std::size_t got = connection.receive_some(chunk, clock.next());
        if (got == 0) return received;
        // Checked before appending, so a reply of exactly max_bytes is kept and one byte more is
        // refused without growing the string.
        if (received.size() + got > max_bytes) {
            throw LanFetchError(std::string(reply_too_large_text));
        }
        received.append(reinterpret_cast<const char*>(chunk), got);
    }
}

// The second word of the status line, split at single spaces: a decimal 0..65535, "+" allowed.
std::optional<std::uint16_t> parse_status(std::string_view head) {
    std::size_t first_space = head.find(' ');
    if (first_space == std::string_view::npos) return std::nullopt;
    std::string_view word = head.substr(first_space + 1);
    word = word.substr(0, word.find(' '));
    // Example: "HTTP/1.1 200 OK" gives the word "200"; "HTTP/1.1 +404 Not Found" gives 404, since
    // from_chars itself accepts no sign.
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

LanFetchReply parse_reply(const std::string& received) {
    std::size_t blank = received.find("\r\n\r\n");
    if (blank == std::string::npos) throw LanFetchError(std::string(unreadable_reply_text));
    // Replacement characters never form digits or spaces, so the raw head splits the same as
    // its lossy decoding.
    std::optional<std::uint16_t> status = parse_status(std::string_view(received).substr(0, blank));
    // The body is everything after the first blank line, with no Content-Length or chunk handling;
    // it must be valid UTF-8.
    std::string body = received.substr(blank + 4);
    if (!status || !is_valid_utf8(body)) throw LanFetchError(std::string(unreadable_reply_text));
    return {*status, std::move(body)};
}

}  // namespace

std::optional<std::string_view> lan_fetch_refusal(const std::string& host, std::string_view path,
                                                  std::string_view token) {
    std::optional<std::uint32_t> address = parse_ipv4(host);
    if (!address) return bad_address_text;
    if (!is_shop_address(*address)) return outside_shop_text;
    if (!is_api_path(path) || has_line_break(token)) return bad_request_text;
    return std::nullopt;
}

std::chrono::milliseconds lan_fetch_timeout(std::uint64_t milliseconds) {
    return std::chrono::milliseconds(std::clamp<std::uint64_t>(milliseconds, 100, 30000));
}

LanFetchReply lan_fetch_request(const std::string& host, std::uint16_t port,
                                const std::string& path, const std::string& token,
                                const std::string& body, std::chrono::milliseconds timeout,
                                const LanFetchLimits& limits) {
    if (auto refusal = lan_fetch_refusal(host, path, token))
        throw LanFetchError(std::string(*refusal));
    StepClock clock(std::clamp<std::chrono::milliseconds>(timeout, 100ms, 30000ms),
                    limits.exchange);
    std::unique_ptr<platform::Connection> connection;
    // Any failure while connecting or writing means the request did not go out whole, so its text
    // gets the not-sent prefix; an address the platform rejects gets the address text.
    try {
        // The host is a checked IPv4 literal, so nothing is resolved by name.
        connection = platform::connect_tcp(host, port, clock.next());
        send_every_byte(*connection, request_head(host, port, path, token, body.size()), clock);
        send_every_byte(*connection, body, clock);
    } catch (const platform::OsError& error) {
        throw LanFetchError(std::string(not_sent_text) + error.what());
    } catch (const LanFetchError& error) {
        throw LanFetchError(std::string(not_sent_text) + error.what());
    } catch (const platform::AddressError&) {
        throw LanFetchError(std::string(bad_address_text));
    }
    try {
        // Failures from here on may come after the peer acted on the request, so they carry no
        // prefix.
        return parse_reply(read_to_end(*connection, clock, limits.max_reply_bytes));
    } catch (const platform::OsError& error) {
        throw LanFetchError(error.what());
    }
}

}  // namespace dafrel::lan
