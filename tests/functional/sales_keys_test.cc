// The sales screen in the real program, on a screen of its own, with keys pressed by xdotool into
// the window: scanner bursts, function keys, Ctrl shortcuts and a receipt scanned on another page.
#include <gtest/gtest.h>

#include "key_steps.hh"
#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

TEST(SalesKeys, ScannerBurstsFunctionKeysAndShortcutsReachTheSalesScreenInTheRealWindow) {
    // A screen of the test's own: keyboard focus is the display's, and other tests' windows
    // must not take it while keys are typed.
    PrivateDisplay screen(1366, 900);
    ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
    if (!xdotool(screen.name(), {"version"})) {
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    }
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    env["DISPLAY"] = screen.name();

    const std::string scripts = std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
    RunningProgram program(SHELL_PROBE_APP_EXE,
                           {"--init-script=" + scripts + "page_driver.js",
                            "--init-script=" + scripts + "sales_keys.js"},
                           env);
    std::string window;
    std::string failure;
    auto last = play_key_steps(
        program, screen.name(), "sales-step-", "sales-done",
        [&] {
            if (window.empty())
                window = visible_window(screen.name(), {"--pid", std::to_string(program.pid())});
            return window;
        },
        failure);
    ASSERT_TRUE(last.has_value()) << failure << "\n" << program.output();
    EXPECT_EQ((*last)["error"], nullptr) << last->dump();
    const json& seen = (*last)["seen"];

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
    // The receipt of the amended first sale opens its latest revision, with the notice.
    const std::string title = seen["receipt"]["title"].get<std::string>();
    ASSERT_TRUE(title.starts_with("تعديل INV-1001-") && title.ends_with("-2")) << seen.dump();
    EXPECT_EQ(seen["receipt"]["toast"],
              "عُدّلت هذه الفاتورة من قبل. هذه نسختها الأخيرة: " + title.substr(title.find(' ') + 1))
        << seen.dump();
}

}  // namespace
}  // namespace dafrel::testing
