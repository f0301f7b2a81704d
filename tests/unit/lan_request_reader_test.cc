// The shop-network server's reading of a request and its route, apart from any socket.
#include <gtest/gtest.h>

#include "../support/lan_request_cases.hh"
#include "lan/http_response.hh"

namespace dafrel::lan {
namespace {

using dafrel::testing::request_outcome;
using dafrel::testing::RequestCase;

class RequestCases : public ::testing::TestWithParam<RequestCase> {};

// The same outcome whether the bytes come at once or one at a time.
TEST_P(RequestCases, GiveTheirOutcomeHoweverTheBytesArrive) {
    const RequestCase& c = GetParam();
    // The extra arguments on the next two calls hand the same bytes over differently. The reader
    // must keep its partial state across feed calls to reach the same expected outcome.
    EXPECT_EQ(request_outcome(c.raw), c.expected);
    EXPECT_EQ(request_outcome(c.raw, 1), c.expected);
    EXPECT_EQ(request_outcome(c.raw, 7), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lan, RequestCases,
                         ::testing::ValuesIn(dafrel::testing::lan_request_cases()),
                         [](const auto& info) {
                             std::string name;
                             for (char c : info.param.name) {
                                 // Test names may hold only letters, digits and underscores, so
                                 // every other byte becomes '_'. The cast to unsigned char keeps
                                 // std::isalnum defined for UTF-8 bytes, which are negative as
                                 // plain char, and each such byte becomes its own underscore.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

HttpRequest read_whole(std::string_view raw) {
    RequestReader reader;
    reader.feed(raw);
    // EXPECT_EQ does not stop the test, so an unfinished request is still returned and checked
    // field by field.
    EXPECT_EQ(reader.state(), RequestReader::State::done);
    return reader.request();
}

TEST(RequestReader, KeepsTheFieldsThePageIsSent) {
    // The path ends at the first '?', and later '?' characters stay in the query. The header name
    // "host" matches whatever its case. Values are trimmed of the spaces around them, and the
    // token loses the extra spaces after "Bearer". The Content-Length of 18 counts bytes: 6 ASCII
    // before the word, 5 two-byte letters, and 2 after.
    HttpRequest request = read_whole(
        "POST /lan/api/table/send?x=1?y HTTP/1.1\r\n"
        "host:   till.local:8765  \r\n"
        "Authorization: Bearer   abc123  \r\n"
        "Content-Length: 18\r\n\r\n"
        "{\"t\":\"طاولة\"}");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/lan/api/table/send");
    EXPECT_EQ(request.query, "x=1?y");
    EXPECT_EQ(request.host, "till.local:8765");
    EXPECT_EQ(request.token, "abc123");
    EXPECT_EQ(request.body, "{\"t\":\"طاولة\"}");
}

TEST(RequestReader, TakesATokenOnlyAfterTheExactBearerWord) {
    // "Bearer" must match case exactly, and any other scheme leaves the token empty. When the
    // request has two Authorization lines, the later Basic one wins, so the token is empty.
    for (auto [header, token] : std::vector<std::pair<std::string, std::string>>{
             {"Authorization: bearer abc", ""},
             {"Authorization: Basic abc", ""},
             {"Authorization: Bearer abc", "abc"},
             {"Authorization: Bearer abc\r\nAuthorization: Basic x", ""},
         }) {
        HttpRequest request = read_whole("GET /lan/api/m HTTP/1.1\r\n" + header + "\r\n\r\n");
        EXPECT_EQ(request.token, token) << header;
    }
}

// Bytes after the announced body (a second request sent at once) are left unread.
TEST(RequestReader, StopsAtTheEndOfTheAnnouncedBody) {
    RequestReader reader;
    std::string raw = "POST /lan/api/a HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}GET / HTTP/1.1\r\n";
    // feed returns how many bytes it consumed, here the offset just past "{}". The caller can then
    // keep whatever follows.
    EXPECT_EQ(reader.feed(raw), raw.find("GET"));
    EXPECT_EQ(reader.state(), RequestReader::State::done);
    EXPECT_EQ(reader.request().body, "{}");
}

TEST(HttpResponse, TheTimeOutAnswerIsByteForByteTheWorkedOne) {
    HttpResponse response = json_error(504, timeout_code, timeout_message);
    std::string body = R"({"code":"TIMEOUT","message":"كمبيوتر الكاشير لم يرد. أعد المحاولة"})";
    // The body is 97 bytes in UTF-8, fewer in characters, and the head's Content-Length must give
    // that byte count.
    EXPECT_EQ(body.size(), 97u);
    EXPECT_EQ(response_head(response) + response.body,
              "HTTP/1.1 504 Gateway Timeout\r\n"
              "Content-Type: application/json; charset=utf-8\r\n"
              "Content-Length: 97\r\n"
              "Connection: close\r\n"
              "X-Content-Type-Options: nosniff\r\n"
              "Referrer-Policy: no-referrer\r\n"
              "Cache-Control: no-store\r\n"
              "\r\n" +
                  body);
}

TEST(HttpResponse, ARefusalHasTheFixedLinesAndNothingElse) {
    // Unlike the JSON answers, a refusal has no Cache-Control line and an empty body.
    HttpResponse response = plain_refusal(421);
    EXPECT_EQ(response_head(response) + response.body,
              "HTTP/1.1 421 Misdirected Request\r\n"
              "Content-Type: text/plain; charset=utf-8\r\n"
              "Content-Length: 0\r\n"
              "Connection: close\r\n"
              "X-Content-Type-Options: nosniff\r\n"
              "Referrer-Policy: no-referrer\r\n"
              "\r\n");
}

TEST(HttpResponse, UnlistedStatusesAreNamedAsServerErrors) {
    // Statuses outside the server's table, including 201 and 999 here, take the reason phrase
    // "Internal Server Error".
    for (std::uint16_t status : {201, 409, 500, 999}) {
        std::string status_line =
            "HTTP/1.1 " + std::to_string(status) + " Internal Server Error\r\n";
        EXPECT_TRUE(response_head(forwarded_reply(status, "{}")).starts_with(status_line))
            << status;
    }
}

TEST(HttpResponse, OnlyTheIndexPageAsRequestedGetsThePageHeaders) {
    // Only the name "index.html" gets these three headers, in this order. Any other name gets the
    // year-long immutable caching, even when it is served as HTML.
    HttpResponse index = served_file("index.html", "<p>", "text/html");
    ASSERT_EQ(index.extra_headers.size(), 3u);
    EXPECT_EQ(index.extra_headers[0].first, "Content-Security-Policy");
    EXPECT_TRUE(index.extra_headers[0].second.ends_with("frame-ancestors 'none'"));
    EXPECT_EQ(index.extra_headers[1],
              (std::pair<std::string, std::string>{"X-Frame-Options", "DENY"}));
    EXPECT_EQ(index.extra_headers[2],
              (std::pair<std::string, std::string>{"Cache-Control", "no-cache"}));
    // A route name the resolver answers with the index page is still cached as named.
    HttpResponse route = served_file("tables", "<p>", "text/html");
    EXPECT_EQ(route.extra_headers,
              (HeaderList{{"Cache-Control", "public, max-age=31536000, immutable"}}));
}

}  // namespace
}  // namespace dafrel::lan
