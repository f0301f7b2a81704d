#pragma once
// The reading of one request from bytes as they arrive, apart from any socket, so it can be fed
// in pieces by the connection and fuzzed whole.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_request.hh"

namespace dafrel::lan {

class RequestReader {
  public:
    enum class State { head, body, done, refused };

    // Takes what it needs of `bytes` and answers how many it took; bytes after a finished or
    // refused request are left.
    std::size_t feed(std::string_view bytes);
    // The peer ended its side before the request was whole: 400.
    void end_of_input();

    State state() const { return m_state; }
    // The refusal's status, once refused.
    std::uint16_t refusal() const { return m_refusal; }
    // Once done.
    const HttpRequest& request() const { return m_request; }

  private:
    std::size_t feed_head(std::string_view bytes);
    std::size_t feed_body(std::string_view bytes);
    void finish_line();
    void finish_head();
    void refuse(std::uint16_t status);

    State m_state = State::head;
    std::uint16_t m_refusal = 0;
    std::string m_line;
    std::size_t m_head_bytes = 0;  // of the finished lines
    std::vector<std::string> m_lines;
    std::uint64_t m_body_length = 0;
    HttpRequest m_request;
};

// Decimal digits that fit 64 bits, after at most one "+" (Content-Length, the port setting);
// nullopt otherwise.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view value);

}  // namespace dafrel::lan
