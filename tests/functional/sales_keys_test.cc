// The sales screen in the real program, on a screen of its own, with keys pressed by xdotool into
// the window: scanner bursts, function keys, Ctrl shortcuts, a weight typed into a cart line and
// a receipt scanned on another page.
#include <gtest/gtest.h>

#include <tuple>

#include "key_steps.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

TEST(SalesKeys, ScannerBurstsFunctionKeysAndShortcutsReachTheSalesScreenInTheRealWindow) {
    auto run = play_page_script("sales_keys.js", "sales-step-", "sales-done");
    if (run.no_xdotool) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    ASSERT_TRUE(run.last.has_value()) << run.failure << "\n" << run.output;
    const json& last = *run.last;
    EXPECT_EQ(last["error"], nullptr) << last.dump();
    const json& seen = last["seen"];

    // A scan adds the product and takes its Enter; typing by hand forms no scan and its Enter
    // goes on to the focused button.
    for (const char* step : {"scan_30ms", "typed_120ms", "arabic_digits"}) {
        EXPECT_FALSE(seen[step].contains("error")) << step << " " << seen.dump();
    }
    EXPECT_EQ(seen["scan_30ms"]["added"], 1) << seen.dump();
    EXPECT_EQ(seen["scan_30ms"]["enter_reached_button"], false) << seen.dump();
    EXPECT_EQ(seen["typed_120ms"]["added"], 0) << seen.dump();
    EXPECT_EQ(seen["typed_120ms"]["enter_reached_button"], true) << seen.dump();
    EXPECT_EQ(seen["arabic_digits"]["added"], 1) << seen.dump();
    EXPECT_EQ(seen["arabic_digits"]["enter_reached_button"], false) << seen.dump();
    EXPECT_EQ(seen["f9"]["lines"], 0) << seen.dump();
    EXPECT_EQ(seen["f6"], true) << seen.dump();
    EXPECT_EQ(seen["page_up"], true) << seen.dump();
    EXPECT_EQ(seen["page_down"], true) << seen.dump();
    EXPECT_EQ(seen["escape_closes"], true) << seen.dump();
    EXPECT_EQ(seen["f1"], "اختصارات لوحة المفاتيح") << seen.dump();
    EXPECT_EQ(seen["ctrl_f"], true) << seen.dump();
    EXPECT_EQ(seen["f10"], "اكتب اسم الزبون وهاتفه للبيع الآجل") << seen.dump();
    EXPECT_EQ(seen["f11"], "طلب زبون 1 محفوظ بالانتظار") << seen.dump();
    EXPECT_EQ(seen["f8"], "عدت إلى طلب زبون 1") << seen.dump();
    EXPECT_EQ(seen["ctrl_n"], "طلب زبون 1 محفوظ بالانتظار") << seen.dump();
    EXPECT_TRUE(seen["f7"].get<std::string>().starts_with("تم حفظ الفاتورة")) << seen.dump();
    // The print request ran; a fresh data folder has no printer chosen.
    EXPECT_EQ(seen["ctrl_p"], "لم تُحدَّد طابعة بعد. اخترها من الإعدادات ← هذا الجهاز") << seen.dump();
    // A weight typed key by key into its line: the line stays at every key (a first "0" or an
    // emptied field removes nothing) and keeps the weight; a 0 finished with Enter removes it.
    const json& weights = seen["weights"];
    for (const auto& [label, text, total] :
         {std::tuple{"latin", "0.35", "350 ل.س"}, std::tuple{"arabic", "٠٫٧٥", "750 ل.س"},
          std::tuple{"emptied", "2", "2,000 ل.س"}, std::tuple{"comma", "1,5", "1,500 ل.س"}}) {
        EXPECT_EQ(weights[label]["kept"], true) << label << " " << weights.dump();
        EXPECT_FALSE(weights[label]["keys"].empty()) << label << " " << weights.dump();
        EXPECT_EQ(weights[label]["text"], text) << label << " " << weights.dump();
        EXPECT_EQ(weights[label]["total"], total) << label << " " << weights.dump();
    }
    EXPECT_EQ(weights["zero_removed"], true) << weights.dump();
    // The receipt of the amended first sale opens its latest revision, with the notice.
    const std::string title = seen["receipt"]["title"].get<std::string>();
    ASSERT_TRUE(title.starts_with("تعديل INV-1001-") && title.ends_with("-2")) << seen.dump();
    EXPECT_EQ(seen["receipt"]["toast"],
              "عُدّلت هذه الفاتورة من قبل. هذه نسختها الأخيرة: " + title.substr(title.find(' ') + 1))
        << seen.dump();
}

}  // namespace
}  // namespace dafrel::testing
