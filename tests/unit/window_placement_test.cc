/*
 * Checks where the main window lands for a given monitor work area. It should keep its own size
 * where that fits, shrink to the area where it does not, and sit centred, offset by the area's
 * origin.
 */
#include "platform/linux/shell/window_placement.hh"

#include <gtest/gtest.h>

namespace dafrel::shell {
namespace {

struct PlacementCase {
    const char* monitor;
    ScreenRect work_area;
    ScreenRect expected;
};

class CentredWindow : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CentredWindow, TakesItsSizeOrTheWorkAreaAndSitsInTheMiddle) {
    EXPECT_EQ(centred_in(GetParam().work_area, config::main_window), GetParam().expected);
}

// The expected rects imply a 1280 by 800 window. With 1920 wide, x = (1920 − 1280) / 2 = 320. With
// 736 high, the height clamps to 736 and y stays 32.
INSTANTIATE_TEST_SUITE_P(
    Monitors, CentredWindow,
    ::testing::Values(
        PlacementCase{"full HD", {0, 0, 1920, 1040}, {320, 120, 1280, 800}},
        PlacementCase{
            "second monitor right of the first", {1920, 0, 1920, 1080}, {2240, 140, 1280, 800}},
        PlacementCase{"panel at the top", {0, 32, 1366, 736}, {43, 32, 1280, 736}},
        PlacementCase{"small", {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        PlacementCase{"smaller than the minimum", {0, 0, 800, 600}, {0, 0, 800, 600}}),
    [](const auto& info) {
        // Spaces become underscores because gtest accepts only letters, digits and underscores in
        // parameter names.
        std::string name = info.param.monitor;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
}  // namespace dafrel::shell
