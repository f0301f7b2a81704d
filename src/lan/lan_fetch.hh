#pragma once
// The linked till's request client: one POST with a JSON body and a bearer token to another
// till's shop-network API, answering the status and the body. Only private IPv4 addresses and
// API paths are accepted, so the page can neither reach the internet nor inject headers.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dafrel::lan {

struct LanFetchReply {
    std::uint16_t status = 0;
    std::string body;
};

// The one error text of a failed exchange.
class LanFetchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LanFetchLimits {
    // Far above the largest mirror; an endless stream cannot exhaust memory.
    std::size_t max_reply_bytes = std::size_t{64} << 20;
    // The whole exchange, so a peer trickling bytes cannot hold a worker for good.
    std::chrono::milliseconds exchange = std::chrono::seconds(60);
};

inline constexpr std::string_view bad_address_text = "عنوان غير صالح";
inline constexpr std::string_view outside_shop_text = "هذا العنوان خارج شبكة المحل";
inline constexpr std::string_view bad_request_text = "طلب غير صالح";
inline constexpr std::string_view unreadable_reply_text = "رد غير مفهوم";
inline constexpr std::string_view reply_too_large_text = "رد الجهاز الرئيسي أكبر من المسموح";
// Begins the error text when the request never went out whole (no connection was made, or it
// could not all be written): the other side cannot have carried it out. Any later failure may
// come after the other side did the work, and its text has no such beginning.
inline constexpr std::string_view not_sent_text = "لم يُرسل الطلب: ";

// Why the request may not go out (an address, path or token the page must not use); nullopt when
// it may.
std::optional<std::string_view> lan_fetch_refusal(const std::string& host, std::string_view path,
                                                  std::string_view token);

// The page's time-out in milliseconds as used: 100 to 30000.
std::chrono::milliseconds lan_fetch_timeout(std::uint64_t milliseconds);

// Each connect, read and write waits at most `timeout` (clamped to 100..30000 ms).
LanFetchReply lan_fetch_request(const std::string& host, std::uint16_t port,
                                const std::string& path, const std::string& token,
                                const std::string& body, std::chrono::milliseconds timeout,
                                const LanFetchLimits& limits = {});

}  // namespace dafrel::lan
