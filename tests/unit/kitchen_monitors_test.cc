// Where the kitchen window goes and when a mark gives the keyboard back to the main window.
#include "platform/linux/shell/kitchen_monitors.hh"

#include <gtest/gtest.h>

namespace dafrel::shell {
namespace {

using Monitor = std::optional<ScreenRect>;

// Checks two choices made from monitor rectangles: on which monitor the kitchen window opens,
// given the main window's monitor and the list of monitors, and whether a mark hands the keyboard
// back to the main window. Both run as parameter tables, and each case's name becomes its test
// name. Monitors are told apart by position only, so `left` and `left_clone` are one monitor.
const ScreenRect left{0, 0, 1366, 768};
const ScreenRect right{1366, 0, 1920, 1080};
const ScreenRect above{0, -1080, 1920, 1080};
// Same place as `left`, another size: a mirrored or cloned output counts as the same monitor.
const ScreenRect left_clone{0, 0, 1920, 1080};

// A nullopt `main` means the main window's monitor is unknown; a nullopt `expected` means there is
// no second monitor to use.
struct PickCase {
    const char* name;
    Monitor main;
    std::vector<ScreenRect> monitors;
    Monitor expected;
};

// GoogleTest finds this overload and prints a failing case by its name rather than as raw bytes.
void PrintTo(const PickCase& c, std::ostream* out) { *out << c.name; }

class SecondMonitor : public ::testing::TestWithParam<PickCase> {};

// The choice is the first listed monitor at a position other than main's. For example, main=right
// with {right, above, left} gives above, not left. With main unknown, the first monitor in the
// list is taken.
TEST_P(SecondMonitor, IsTheFirstAtAnotherPosition) {
    EXPECT_EQ(pick_second_monitor(GetParam().main, GetParam().monitors), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondMonitor,
    ::testing::Values(
        PickCase{"OneMonitor", left, {left}, std::nullopt},
        PickCase{"NoMonitors", left, {}, std::nullopt},
        PickCase{"MainOnTheLeft", left, {left, right}, right},
        PickCase{"MainOnTheRight", right, {left, right}, left},
        PickCase{"ThreeMonitorsTakesTheFirstOther", right, {right, above, left}, above},
        PickCase{"CloneAtTheSamePlaceIsNotAnother", left, {left_clone, left}, std::nullopt},
        PickCase{"MainMonitorUnknownTakesTheFirst", std::nullopt, {right, left}, right},
        PickCase{"MainMonitorUnknownNoMonitors", std::nullopt, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// `refocus` is the expected answer: true when the main window should take the keyboard back.
struct RefocusCase {
    const char* name;
    Monitor main;
    Monitor kitchen;
    bool refocus;
};

void PrintTo(const RefocusCase& c, std::ostream* out) { *out << c.name; }

class Refocus : public ::testing::TestWithParam<RefocusCase> {};

// The answer is true when the two known windows stand at different positions, or when exactly one
// of them is known. It is false for the same position, whatever the size, and false when neither
// is known.
TEST_P(Refocus, FollowsWhereTheTwoWindowsStand) {
    EXPECT_EQ(should_refocus_main(GetParam().main, GetParam().kitchen), GetParam().refocus);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refocus,
    ::testing::Values(RefocusCase{"DifferentMonitors", left, right, true},
                      RefocusCase{"SameMonitor", left, left, false},
                      RefocusCase{"SamePositionOtherSize", left, left_clone, false},
                      RefocusCase{"OnlyMainKnown", left, std::nullopt, true},
                      RefocusCase{"OnlyKitchenKnown", std::nullopt, right, true},
                      RefocusCase{"BothUnknown", std::nullopt, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dafrel::shell
