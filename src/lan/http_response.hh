#pragma once
// The server's answers as bytes: one head (status line, five fixed headers, the extra ones) and
// the body.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dafrel::lan {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view plain_text_type = "text/plain; charset=utf-8";
inline constexpr std::string_view json_type = "application/json; charset=utf-8";

struct HttpResponse {
    std::uint16_t status = 0;
    std::string content_type;
    std::string body;
    HeaderList extra_headers;
};

// Listed statuses have their phrase; every other one, a forwarded 201 included, is answered
// "Internal Server Error".
std::string_view reason_phrase(std::uint16_t status);

std::string response_head(const HttpResponse& response);

// A refusal: empty text body, no extra header.
HttpResponse plain_refusal(std::uint16_t status);
// The API's own errors: {"code":…,"message":…} with Cache-Control no-store.
HttpResponse json_error(std::uint16_t status, std::string_view code, std::string_view message);
// A reply of the page, passed on unchanged.
HttpResponse forwarded_reply(std::uint16_t status, std::string body);
HttpResponse redirect_to_waiter();
// A file, with the index page's headers when it was asked for as "index.html".
HttpResponse served_file(std::string_view requested_name, std::string body, std::string mime_type);

inline constexpr std::string_view method_code = "METHOD";
inline constexpr std::string_view method_message = "غير مسموح";
inline constexpr std::string_view busy_code = "BUSY";
inline constexpr std::string_view busy_message = "كمبيوتر الكاشير غير جاهز";
inline constexpr std::string_view timeout_code = "TIMEOUT";
inline constexpr std::string_view timeout_message = "كمبيوتر الكاشير لم يرد. أعد المحاولة";
// The page's own answer to a fault, given when the server's own work failed.
inline constexpr std::string_view internal_code = "INTERNAL";
inline constexpr std::string_view internal_message = "حدث خطأ غير متوقع. لم تُحفظ العملية.";
// The page's own answers to a token it does not know, given at the host without asking it.
inline constexpr std::string_view unpaired_code = "UNPAIRED";
inline constexpr std::string_view tablet_unpaired_message = "هذا الجهاز غير مربوط بكمبيوتر الكاشير";
inline constexpr std::string_view till_unpaired_message =
    "الجهاز الرئيسي لا يعرف هذا الجهاز. أعد ربطه برمز جديد";

}  // namespace dafrel::lan
