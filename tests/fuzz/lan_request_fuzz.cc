// libFuzzer target: any bytes as a request to the shop-network server. Every outcome must be one
// the server answers with a status of its own table, the same whether the bytes come at once or
// in pieces, and a file route never names a path out of the pages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "../support/lan_request_cases.hh"

namespace {

bool is_known_outcome(const std::string& outcome) {
    static const std::set<std::string> statuses = {"forward",  "302", "400", "404", "405",
                                                   "405 json", "413", "421", "431"};
    if (statuses.contains(outcome)) return true;
    if (!outcome.starts_with("file:")) return false;
    std::string_view name = std::string_view(outcome).substr(5);
    return !name.starts_with('/') && name.find("..") == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::string whole = dafrel::testing::request_outcome(raw);
    std::string pieces = dafrel::testing::request_outcome(raw, size % 13 + 1);
    if (!is_known_outcome(whole) || whole != pieces) {
        std::fprintf(stderr, "outcome at once: %s, in pieces: %s\n", whole.c_str(), pieces.c_str());
        std::abort();
    }
    return 0;
}
