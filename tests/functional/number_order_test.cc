// Numbers broken by spaces inside the Arabic lines of the real program under Xvfb: a client's phone
// in the clients list and the shop's phone, address and hours on the invoice view are drawn in the
// order they are written, where a bare Arabic sentence holding a phone is drawn reversed; the
// canvas of statements and receipts keeps an embedding (not an isolate), and a receipt's shop
// phone is drawn as written.
#include <gtest/gtest.h>

#include "page_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

TEST(NumberOrder, PhonesAndRangesAreDrawnInTheOrderTheyAreWrittenInsideArabicLines) {
    PageRun run("number_order.js");
    ASSERT_TRUE(run.started()) << "Xvfb did not start";
    RunningProgram& program = run.program();

    auto seen = program.wait_for_report("number-order", 90s);
    ASSERT_TRUE(seen.has_value()) << program.output();
    ASSERT_FALSE(seen->contains("error")) << seen->dump();
    std::string error;
    EXPECT_TRUE(run.photograph("number-order", error).has_value()) << error;

    // The reading sees a reversal where the algorithm makes one.
    EXPECT_EQ((*seen)["bare"], (json{"456", "123", "0944"})) << seen->dump();
    EXPECT_EQ((*seen)["clients"], (json{"0944", "123", "456"})) << seen->dump();
    const json& invoice = (*seen)["invoice"];
    EXPECT_EQ(invoice["phone"], (json{"011", "222", "3333"})) << seen->dump();
    EXPECT_EQ(invoice["address"], (json{"0933", "000", "111"})) << seen->dump();
    EXPECT_EQ(invoice["hours"], (json{"09:00", "23:00"})) << seen->dump();
    // The canvas keeps an embedding but not an isolate; the receipt's phone "1 22222" shows its
    // one digit on the left.
    EXPECT_EQ((*seen)["canvas"]["bare"], false) << seen->dump();
    EXPECT_EQ((*seen)["canvas"]["isolated"], false) << seen->dump();
    EXPECT_EQ((*seen)["canvas"]["embedded"], true) << seen->dump();
    const json& receipt = (*seen)["receipt"];
    ASSERT_EQ(receipt.size(), 2u) << seen->dump();
    EXPECT_LT(receipt[0].get<int>() * 2, receipt[1].get<int>()) << seen->dump();
}

}  // namespace
}  // namespace dafrel::testing
