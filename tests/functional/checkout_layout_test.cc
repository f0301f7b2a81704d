// The sales screen in the real program on small screens (the window clamped to them): three lines,
// the customer/discount/notes panel open and a discount typed leave the total and the three pay
// buttons inside the window and uncovered; after the sale the toast lies over no button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Screen {
    int width;
    int height;
};

class CheckoutInView : public ::testing::TestWithParam<Screen> {};

TEST_P(CheckoutInView, TotalAndPayButtonsStayUncoveredWithTheDetailsPanelOpen) {
    const Screen screen = GetParam();
    PrivateDisplay display(screen.width, screen.height);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    const fs::path pictures = artifacts_folder(folders.root() / "pictures");
    EnvChanges env = folders.environment();
    env["DISPLAY"] = display.name();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    const std::string driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                               "/tests/functional/init_scripts/checkout_in_view.js";
    const std::string page_driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                                    "/tests/functional/init_scripts/page_driver.js";
    RunningProgram program(SHELL_PROBE_APP_EXE, {page_driver, driver}, env);
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);

    for (const std::string moment : {"checkout", "saved"}) {
        SCOPED_TRACE(moment);
        auto seen = program.wait_for_report(moment, 90s);
        ASSERT_TRUE(seen.has_value()) << program.output();
        ASSERT_FALSE(seen->contains("error")) << seen->dump();
        std::string error;
        ASSERT_TRUE(save_screen_png(pictures / ("sales-" + moment + "-" + size + ".png"), error))
            << error;
        std::ofstream(data / ("shot-" + moment + ".done")) << "taken\n";

        EXPECT_EQ((*seen)["problems"], json::array()) << seen->dump();
        if (moment == "checkout") {
            // The window: 1280 x 800, or the screen when that is smaller.
            EXPECT_EQ((*seen)["viewport"],
                      (json{std::min(screen.width, 1280), std::min(screen.height, 800)}));
        } else {
            EXPECT_EQ((*seen)["under_toast"], json::array());
            EXPECT_EQ((*seen)["cart_scroll_top"], 0);
            EXPECT_EQ((*seen)["window_scroll_top"], 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, CheckoutInView,
                         ::testing::Values(Screen{1366, 768}, Screen{1024, 768}, Screen{900, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace dafrel::testing
