// The host's SHA-256, which must agree with the page's hash of a tablet's token byte for byte.
#include "lan/sha256.hh"

#include <gtest/gtest.h>

namespace dafrel::lan {
namespace {

struct HashCase {
    std::string text;
    std::string hex;
};

// Published vectors, and lengths at the edges of the last one or two blocks.
TEST(Sha256, AgreesWithKnownDigestsAcrossBlockEdges) {
    const HashCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {"بب", "7736825c448140cdc93a6c1d9c35790fcf4d6fcd517dcf78257740fe0caaae1b"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(sha256_hex(c.text), c.hex) << c.text.size();
}

}  // namespace
}  // namespace dafrel::lan
