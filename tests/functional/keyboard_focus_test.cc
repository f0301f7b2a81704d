// A cashier at the keyboard in the real program, keys pressed by xdotool into its window: a code
// typed after a sale paid from the discount field is a line, not the next sale's discount; the
// dialogs hold the focus and give it back to the search box; the menu drawer takes the focus only
// when opened; and axe-core finds nothing critical or serious on the sales screen, its dialogs,
// the PIN sign-in and the products, invoices, reports and settings pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "key_steps.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

const std::string kSearchBox = "input بحث عن صنف";

TEST(KeyboardFocus, TheFocusComesHomeDialogsHoldItAndThePagesPassAxe) {
    const std::string axe =
        std::string(DAFREL_SOURCE_DIR) + "/web/node_modules/axe-core/axe.min.js";
    ASSERT_TRUE(std::filesystem::exists(axe)) << "the web packages are not installed";
    auto run = play_page_script("keyboard_focus.js", "focus-step-", "focus-done", {axe});
    if (run.no_xdotool) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    ASSERT_TRUE(run.last.has_value()) << run.failure << "\n" << run.output;
    const json& last = *run.last;
    EXPECT_EQ(last["error"], nullptr) << last.dump();
    const json& seen = last["seen"];

    // Paid with F7 from the discount field: the search box has the focus, so «1005» typed by hand
    // and Enter add that product, and neither sale stores a discount.
    EXPECT_EQ(seen["f3"], true) << seen.dump();
    EXPECT_EQ(seen["discount_focused"], true) << seen.dump();
    EXPECT_EQ(seen["after_wallet_sale"], kSearchBox) << seen.dump();
    EXPECT_NE(seen["typed_code"]["cart"].get<std::string>().find("بيبسي 330"), std::string::npos)
        << seen.dump();
    EXPECT_EQ(seen["typed_code"]["discount"], "") << seen.dump();
    EXPECT_EQ(seen["after_cash_sale"], kSearchBox) << seen.dump();
    EXPECT_EQ(seen["stored"], json::parse(R"([
        {"total": 1000, "discount": 0, "items": ["بيبسي 330"]},
        {"total": 20000, "discount": 0, "items": ["رز"]}])"))
        << seen.dump();
    EXPECT_EQ(seen["f10"]["toast"], "اكتب اسم الزبون وهاتفه للبيع الآجل") << seen.dump();
    EXPECT_EQ(seen["f10"]["name_field"], true) << seen.dump();
    EXPECT_EQ(seen["f3_closes"], json({{"panel", true}, {"focus", kSearchBox}})) << seen.dump();

    // The closed menu is out of the Tab order; opened, it holds the focus until Escape.
    EXPECT_EQ(seen["menu_closed_inert"], true) << seen.dump();
    EXPECT_EQ(seen["tabs_into_closed_menu"], 0) << seen.dump();
    EXPECT_EQ(seen["menu"], json({{"open", true},
                                  {"first_entry", true},
                                  {"tabs_outside", 0},
                                  {"closed", true},
                                  {"back_on_button", true}}))
        << seen.dump();

    // F1, F6 and PageUp: the dialog has the focus, 18 Tabs never leave it, "+5" changes nothing
    // behind it, no second dialog stacks, and Escape brings the focus back to the search box.
    for (const char* state :
         {"shortcuts dialog", "invoice browser", "invoice browser from PageUp"}) {
        const json& dialog = seen["dialogs"][state];
        EXPECT_EQ(dialog["opened"], true) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["focus_inside"], true) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["tabs"], 18) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["tabs_outside"], json::array()) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["focus_inside_after_tabs"], true) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["footer_inert"], true) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["behind_unchanged"], true) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["layers"], 1) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["closed"], true) << state << " " << dialog.dump();
        EXPECT_EQ(dialog["focus_after"], kSearchBox) << state << " " << dialog.dump();
    }
    EXPECT_EQ(seen["amendment_editor"]["inside"], true) << seen.dump();
    EXPECT_EQ(seen["amendment_editor"]["field"], true) << seen.dump();
    EXPECT_EQ(seen["amendment_editor"]["closed"], true) << seen.dump();
    EXPECT_EQ(seen["amendment_editor"]["in_search"], true) << seen.dump();
    EXPECT_EQ(seen["weight"], json({{"prompt_field", true}, {"closed", true}, {"in_search", true}}))
        << seen.dump();
    EXPECT_EQ(
        seen["extras"],
        json({{"first_option", true}, {"closed", true}, {"no_line", true}, {"in_search", true}}))
        << seen.dump();
    EXPECT_EQ(seen["signed_in_focus"], kSearchBox) << seen.dump();

    // axe-core: nothing critical or serious in any state; the lesser findings are printed.
    const json& axe_found = last["axe"];
    for (const char* state : {"sales screen with a cart", "shortcuts dialog", "invoice browser",
                              "amendment editor", "weight prompt", "extras pick", "products page",
                              "invoices page", "reports page", "settings page", "PIN sign-in"}) {
        ASSERT_TRUE(axe_found.contains(state)) << state << " was not checked";
        std::cout << "[axe] " << state << ": " << axe_found[state].size() << " findings, "
                  << last["axe_passed"][state] << " rules passed\n";
        json grave = json::array();
        for (const auto& finding : axe_found[state]) {
            if (finding["impact"] == "critical" || finding["impact"] == "serious")
                grave.push_back(finding);
            else
                std::cout << "[axe] " << state << ": " << finding.dump() << "\n";
        }
        EXPECT_EQ(grave, json::array()) << state;
    }
}

}  // namespace
}  // namespace dafrel::testing
