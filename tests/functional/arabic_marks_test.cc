// Arabic words with tanween, shadda and damma in the real program under Xvfb, each set beside the
// same word without its marks: on screen in every weight of the interface font, and on a rendered
// receipt. A word drawn raised shows as ink that ends higher than its unmarked twin's.
#include <gtest/gtest.h>

#include <cstdlib>

#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int tolerance_px = 2;
constexpr int dark = 128;

// The lowest row with ink inside a word's box (in screen pixels), or -1 when the box is blank.
int lowest_ink(const Picture& picture, int left, int top, int right, int bottom) {
    int lowest = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height()); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, picture.width()); ++x) {
            if (picture.lightness(x, y) < dark) {
                lowest = y;
                break;
            }
        }
    }
    return lowest;
}

// Where the page's red corner marker sits on the screen: the page's (0, 0).
std::optional<std::pair<int, int>> page_origin(const Picture& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.is_red(x, y)) return std::make_pair(x, y);
        }
    }
    return std::nullopt;
}

TEST(ArabicMarks, MarkedWordsSitOnTheBaselineOfTheirNeighboursOnScreenAndOnTheReceipt) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    TempFolders folders;
    const fs::path pictures = artifacts_folder(folders.root() / "pictures");
    EnvChanges env = folders.environment();
    env["DISPLAY"] = display.name();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    const std::string page = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                             "/tests/functional/init_scripts/arabic_marks.js";
    const std::string page_driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                                    "/tests/functional/init_scripts/page_driver.js";
    RunningProgram program(SHELL_PROBE_APP_EXE, {page_driver, page}, env);

    auto seen = program.wait_for_report("arabic-marks", 90s);
    ASSERT_TRUE(seen.has_value()) << program.output();
    ASSERT_FALSE(seen->contains("error")) << seen->dump();
    EXPECT_NE((*seen)["family"].get<std::string>().find("IBM Plex Sans Arabic"), std::string::npos);
    EXPECT_EQ((*seen)["loaded"], true);

    const fs::path shot_path = pictures / "arabic-marks-screen.png";
    std::string error;
    ASSERT_TRUE(save_screen_png(shot_path, error).has_value()) << error;
    auto shot = Picture::load(shot_path, error);
    ASSERT_TRUE(shot.has_value()) << error;
    auto origin = page_origin(*shot);
    ASSERT_TRUE(origin.has_value()) << "the page's marker is not on the screen";

    for (const json& line : (*seen)["words"]) {
        const json& boxes = line["boxes"];
        ASSERT_EQ(boxes.size() % 2, 0u);
        for (std::size_t i = 0; i < boxes.size(); i += 2) {
            const json& marked = boxes[i];
            const json& bare = boxes[i + 1];
            auto bottom_of = [&](const json& box) {
                return lowest_ink(*shot, origin->first + box["left"].get<int>() + 1,
                                  origin->second + box["top"].get<int>(),
                                  origin->first + box["right"].get<int>() - 1,
                                  origin->second + box["bottom"].get<int>() + 12);
            };
            const int marked_bottom = bottom_of(marked);
            const int bare_bottom = bottom_of(bare);
            SCOPED_TRACE(marked["text"].get<std::string>() + " weight " + line["weight"].dump());
            ASSERT_GE(bare_bottom, 0) << "no ink where the word should be";
            EXPECT_NEAR(marked_bottom, bare_bottom, tolerance_px);
        }
    }

    // On paper: each item's name has its baseline where its unmarked twin's is, against the amount.
    const json& receipts = (*seen)["receipts"];
    for (const char* which : {"marked", "plain"}) {
        ASSERT_TRUE(save_base64_png(
            receipts[which]["png"].get<std::string>(),
            pictures / (std::string("arabic-marks-receipt-") + which + ".png"), error))
            << error;
    }
    const json& marked_baselines = receipts["marked"]["baselines"];
    const json& plain_baselines = receipts["plain"]["baselines"];
    ASSERT_EQ(marked_baselines.size(), 4u) << receipts["marked"]["baselines"].dump();
    ASSERT_EQ(plain_baselines.size(), 4u) << receipts["plain"]["baselines"].dump();
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("receipt item " + std::to_string(i + 1));
        EXPECT_NEAR(marked_baselines[i].get<int>(), plain_baselines[i].get<int>(), tolerance_px);
    }
}

}  // namespace
}  // namespace dafrel::testing
