// Where the main window opens in the real program: centred on the screen at 1280 x 800, or filling
// a smaller screen; and the program's icon is the default of its windows.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <thread>

#include "platform/linux/shell/program_icon.hh"
#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;

// One screen size handed to the private display, and where the page should then appear on it, in
// screen pixels.
struct ScreenCase {
    int screen_width;
    int screen_height;
    int x, y, width, height;  // where the page should be
};

class MainWindowPlacement : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MainWindowPlacement, IsCentredAtItsSizeOrTheScreensWhenThatIsSmaller) {
    const ScreenCase& screen = GetParam();
    // An empty display name is the only sign checked that the private X server failed to start.
    PrivateDisplay display(screen.screen_width, screen.screen_height);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    // Both this test process and the program's environment are pointed at the private display, so
    // the screenshots below and the program's window use the same screen.
    setenv("DISPLAY", display.name().c_str(), 1);
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DISPLAY"] = display.name();
    const std::string marker = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                               "/tests/functional/init_scripts/window_marker.js";
    RunningProgram program(SHELL_PROBE_APP_EXE, {marker}, env);

    // The init script reports the page's size under "window", and it must equal the expected
    // rectangle's width and height.
    auto seen = program.wait_for_report("window", 60s);
    ASSERT_TRUE(seen.has_value()) << program.output();
    EXPECT_EQ((*seen)["width"], screen.width);
    EXPECT_EQ((*seen)["height"], screen.height);

    // One picture per screen size, for example window-1366x900.png, so both cases keep their shot.
    const fs::path picture = artifacts_folder(folders.root() / "pictures") /
                             ("window-" + std::to_string(screen.screen_width) + "x" +
                              std::to_string(screen.screen_height) + ".png");
    // A loaded machine can report the page before the compositor has put it on the screen.
    bool found = false;
    // Stays at -1 if no shot ever shows a red pixel, which makes both comparisons below fail as
    // well.
    int corner_x = -1, corner_y = -1;
    // Up to 50 shots taken 200 ms apart, about ten seconds in all, before giving up.
    for (int attempt = 0; attempt < 50 && !found; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(200ms);
        std::string error;
        ASSERT_TRUE(save_screen_png(picture, error).has_value()) << error;
        auto shot = Picture::load(picture, error);
        ASSERT_TRUE(shot.has_value()) << error;
        // The scan runs row by row from the top and left to right within each row, so the first
        // red pixel found is taken as the page's top-left corner.
        for (int y = 0; y < shot->height() && !found; ++y) {
            for (int x = 0; x < shot->width() && !found; ++x) {
                if (!shot->is_red(x, y)) continue;
                found = true;
                corner_x = x;
                corner_y = y;
            }
        }
    }
    EXPECT_EQ(corner_x, screen.x);
    EXPECT_EQ(corner_y, screen.y);
    EXPECT_TRUE(found) << "the page's corner is not on the screen";
}

// The first screen is larger than 1280 x 800, so the page is centred: x = (1366 - 1280) / 2 = 43
// and y = (900 - 800) / 2 = 50. The second screen is smaller, so the page fills it at 0, 0.
INSTANTIATE_TEST_SUITE_P(Screens, MainWindowPlacement,
                         ::testing::Values(ScreenCase{1366, 900, 43, 50, 1280, 800},
                                           ScreenCase{1024, 768, 0, 0, 1024, 768}));

// Needs a display for gtk_init_check. Only the first entry of the default icon list is checked.
// g_list_free releases the list itself but not the pixbufs in it.
TEST(ProgramIcon, IsTheDefaultIconOfTheProgramsWindows) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    ASSERT_TRUE(shell::use_program_icon());
    GList* icons = gtk_window_get_default_icon_list();
    ASSERT_NE(icons, nullptr);
    auto* icon = static_cast<GdkPixbuf*>(icons->data);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 256);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 256);
    g_list_free(icons);
}

}  // namespace
}  // namespace dafrel::testing
