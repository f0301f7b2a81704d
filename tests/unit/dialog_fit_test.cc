/*
 * Checks fitted_dialog_size against a table of work areas: a wanted size that fits comes back
 * unchanged, a side that does not ends 48 below the work area's side (768 to 720, 600 to 552), and
 * a 20x20 area gives 1x1.
 */
#include "platform/linux/shell/dialog_fit.hh"

#include <gtest/gtest.h>

namespace dafrel::shell {
namespace {

struct FitCase {
    const char* screen;
    ScreenRect work_area;
    DialogSize wanted;
    DialogSize expected;
};

class FittedDialog : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedDialog, KeepsItsSizeWhereItFitsAndShrinksToTheWorkAreaWhereNot) {
    EXPECT_EQ(fitted_dialog_size(GetParam().work_area, GetParam().wanted), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FittedDialog,
    ::testing::Values(
        FitCase{"full HD", {0, 0, 1920, 1040}, {900, 600}, {900, 600}},
        FitCase{"the chooser's own size on 1366x768", {0, 0, 1366, 768}, {1096, 822}, {1096, 720}},
        FitCase{"1024x768 with a panel", {0, 32, 1024, 736}, {1096, 822}, {976, 688}},
        FitCase{"second monitor", {1920, 0, 800, 600}, {900, 600}, {752, 552}},
        FitCase{"tiny", {0, 0, 20, 20}, {900, 600}, {1, 1}}),
    [](const auto& info) {
        // Test names allow only letters, digits and underscores, so "full HD" becomes full_HD; the
        // unsigned char cast keeps isalnum defined for bytes above 127.
        std::string name = info.param.screen;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace dafrel::shell
