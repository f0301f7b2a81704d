/*
 * Parses one HTTP/1.x request from pieces of bytes. feed passes each piece to the head reader
 * until the blank line, then to the body reader until Content-Length bytes have arrived. Head
 * bytes gather in m_line until a newline. Each finished line is checked as UTF-8, counted against
 * max_head_bytes and kept stripped in m_lines, until finish_head reads the request line and the
 * headers it uses. A refusal records its status, clears the buffered lines and stops feed from
 * taking more bytes; done and refused are both final.
 */
#include "request_reader.hh"

#include <algorithm>
#include <limits>

#include "lib/unicode_trim.hh"
#include "lib/utf8_text.hh"

namespace dafrel::lan {
namespace {

std::string_view strip_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The words between single spaces, empty words included.
std::vector<std::string_view> split_at_spaces(std::string_view line) {
    std::vector<std::string_view> words;
    for (;;) {
        auto space = line.find(' ');
        // "GET  / HTTP/1.1" splits into "GET", "", "/", "HTTP/1.1". words[2] is then "/", so a
        // doubled space gets the request line refused.
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) return words;
        line.remove_prefix(space + 1);
    }
}

}  // namespace

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view value) {
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t length = 0;
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Checked before multiplying, so the value never wraps: length*10+digit stays within the
        // maximum exactly when length ≤ (max-digit)/10 in integer division.
        if (length > (most - digit) / 10) return std::nullopt;
        length = length * 10 + digit;
    }
    return length;
}

std::size_t RequestReader::feed(std::string_view bytes) {
    std::size_t taken = 0;
    // Switches from head to body inside one call, so a piece holding both is taken whole. It stops
    // at done or refused and leaves the rest for the caller.
    while (taken < bytes.size() && (m_state == State::head || m_state == State::body)) {
        auto rest = bytes.substr(taken);
        taken += m_state == State::head ? feed_head(rest) : feed_body(rest);
    }
    return taken;
}

void RequestReader::end_of_input() {
    if (m_state == State::head || m_state == State::body) refuse(400);
}

void RequestReader::refuse(std::uint16_t status) {
    m_state = State::refused;
    m_refusal = status;
    m_line.clear();
    m_lines.clear();
}

std::size_t RequestReader::feed_head(std::string_view bytes) {
    auto end = bytes.find('\n');
    std::size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
    // A line that has passed the limit is refused at once, not read to its end.
    if (m_head_bytes + m_line.size() + take > max_head_bytes) {
        refuse(431);
        return take;
    }
    m_line.append(bytes.substr(0, take));
    if (end != std::string_view::npos) finish_line();
    return take;
}

void RequestReader::finish_line() {
    // UTF-8 is judged on whole lines only, so a character split across two pieces is not refused
    // early.
    if (!is_valid_utf8(m_line)) return refuse(400);
    m_head_bytes += m_line.size();
    std::string_view kept = strip_line_end(m_line);
    // A line that is empty after stripping ends the head. Its bytes have already been counted.
    if (kept.empty()) {
        m_line.clear();
        return finish_head();
    }
    m_lines.emplace_back(kept);
    m_line.clear();
}

void RequestReader::finish_head() {
    if (m_lines.empty()) return refuse(400);
    auto words = split_at_spaces(m_lines.front());
    // Words after the third are ignored.
    if (words.size() < 3 || !words[2].starts_with("HTTP/1.")) return refuse(400);
    std::string_view target = words[1];
    if (target.empty() || target.front() != '/') return refuse(400);
    m_request.method = words[0];
    auto mark = target.find('?');
    m_request.path = target.substr(0, mark);
    m_request.query = mark == std::string_view::npos ? "" : target.substr(mark + 1);

    for (std::size_t i = 1; i < m_lines.size(); ++i) {
        std::string_view line = m_lines[i];
        auto colon = line.find(':');
        // A line without a colon is skipped, not refused.
        if (colon == std::string_view::npos) continue;
        std::string name = ascii_lower(trim_unicode_white_space(line.substr(0, colon)));
        std::string_view value = trim_unicode_white_space(line.substr(colon + 1));
        if (name == "host") {
            m_request.host = value;
        } else if (name == "authorization") {
            // Needs "Bearer " with exactly that case and one space. Any other scheme leaves the
            // token empty.
            m_request.token =
                value.starts_with("Bearer ") ? trim_unicode_white_space(value.substr(7)) : "";
        } else if (name == "content-length") {
            auto length = parse_unsigned_decimal(value);
            if (!length) return refuse(400);
            // A repeated Content-Length overwrites the earlier one, so the last one wins.
            m_body_length = *length;
        } else if (name == "transfer-encoding") {
            // Any Transfer-Encoding is refused: bodies are only delimited by length.
            return refuse(400);
        }
    }
    m_lines.clear();
    // Checked before reserve, so a huge declared length never allocates.
    if (m_body_length > max_body_bytes) return refuse(413);
    m_request.body.reserve(m_body_length);
    m_state = State::body;
    // A zero-length body finishes the request at the blank line.
    if (m_body_length == 0) m_state = State::done;
}

std::size_t RequestReader::feed_body(std::string_view bytes) {
    // Never takes past the declared length, so the bytes of a following request stay with the
    // caller.
    std::size_t take = std::min<std::size_t>(bytes.size(), m_body_length - m_request.body.size());
    m_request.body.append(bytes.substr(0, take));
    if (m_request.body.size() == m_body_length) {
        // The body's UTF-8 is checked once, when it is whole.
        if (!is_valid_utf8(m_request.body)) {
            refuse(400);
        } else {
            m_state = State::done;
        }
    }
    return take;
}

}  // namespace dafrel::lan
