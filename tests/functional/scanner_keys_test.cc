// A keyboard-wedge scanner at the sales counter, as real X key events from xdotool into the real
// program's window: scans into the focused search box at 3 and 10 ms a key, into each number
// field of the sales screen, right after a sale is paid, and into the product form's price; and
// a code typed by hand at 120 ms a key.
#include <gtest/gtest.h>

#include "key_steps.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

TEST(ScannerKeys, EveryScanLandsWholeWhereverTheFocusIsAndNeverWritesIntoAField) {
    auto run = play_page_script("scanner_keys.js", "scan-step-", "scan-done");
    if (run.no_xdotool) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    ASSERT_TRUE(run.last.has_value()) << run.failure << "\n" << run.output;
    const json& last = *run.last;
    ASSERT_EQ(last["error"], nullptr) << last.dump();
    const json& seen = last["seen"];

    // Every scan into the focused search box adds its product; nothing is left in the box. A
    // loaded machine may spread xdotool's presses past a scanner's timings: those are typing, and
    // a few are allowed for.
    for (const char* speed : {"search_3ms", "search_10ms"}) {
        const json& scans = seen[speed];
        EXPECT_EQ(scans["sent"], 100) << speed << " " << scans.dump();
        EXPECT_EQ(scans["every_scan_landed"], true) << speed << " " << scans.dump();
        EXPECT_LE(scans["spread"], 10) << speed << " " << scans.dump();
        EXPECT_LE(scans["landed"], 100) << speed << " " << scans.dump();
        EXPECT_GE(scans["landed"].get<int>(), 100 - scans["spread"].get<int>())
            << speed << " " << scans.dump();
        EXPECT_LE(scans["not_found"], scans["spread"]) << speed << " " << scans.dump();
        EXPECT_EQ(scans["box"], "") << speed << " " << scans.dump();
        EXPECT_EQ(scans["focused"], true) << speed << " " << scans.dump();
    }

    // A scan in a number field (or the customer's name) adds its product; the field keeps what
    // was typed before it.
    const json& fields = seen["fields"];
    bool all_as_scans = true;
    for (const char* field :
         {"piece_qty", "weight_qty", "discount", "vat", "rounding", "customer", "weight_prompt"}) {
        const json& outcome = fields[field];
        EXPECT_FALSE(outcome.contains("error")) << field << " " << fields.dump();
        if (outcome["as_scan"] != true) {
            all_as_scans = false;
            continue;
        }
        EXPECT_EQ(outcome["added"], true) << field << " " << fields.dump();
        EXPECT_EQ(outcome["value"], outcome["typed"]) << field << " " << fields.dump();
        EXPECT_TRUE(outcome["not_found"].empty()) << field << " " << fields.dump();
    }
    EXPECT_EQ(fields["piece_qty"]["typed"], "3") << fields.dump();
    EXPECT_EQ(fields["discount"]["typed"], "500") << fields.dump();
    EXPECT_EQ(fields["weight_prompt"]["typed"], "0.25") << fields.dump();
    if (all_as_scans) {
        EXPECT_EQ(fields["cart"], json({{"milk", 3}, {"cheese", 0.75}, {"bread", 7}}))
            << fields.dump();
    }

    // Pay, then a scan 0-20 ms later: the sale is saved and the scanned product is on the next
    // cart, whole.
    EXPECT_EQ(seen["after_pay"].size(), 5u) << seen.dump();
    int after_pay_scans = 0;
    for (const json& outcome : seen["after_pay"]) {
        if (outcome["as_scan"] != true) continue;
        ++after_pay_scans;
        EXPECT_EQ(outcome["landed"], true) << seen["after_pay"].dump();
        EXPECT_TRUE(outcome["not_found"].empty()) << seen["after_pay"].dump();
    }
    EXPECT_GE(after_pay_scans, 3) << seen["after_pay"].dump();

    // Typed by hand: the catalogue follows the typing and Enter adds the code's product.
    const json& by_hand = seen["by_hand"];
    EXPECT_FALSE(by_hand.contains("error")) << by_hand.dump();
    EXPECT_EQ(by_hand["filtered"], true) << by_hand.dump();
    EXPECT_EQ(by_hand["added"], true) << by_hand.dump();
    EXPECT_EQ(by_hand["box"], "") << by_hand.dump();

    // In the product form's sale price a scan is refused: the price stays, the form is not saved.
    const json& form = seen["product_form"];
    EXPECT_EQ(form["before"], "1000") << form.dump();
    if (form["as_scan"] == true) {
        EXPECT_EQ(form["refused"], true) << form.dump();
        EXPECT_EQ(form["after"], form["before"]) << form.dump();
        EXPECT_EQ(form["form_open"], true) << form.dump();
        EXPECT_EQ(form["stored_sell"], 1000) << form.dump();
    }
}

}  // namespace
}  // namespace dafrel::testing
