/*
 * Starts the real program on a private Xvfb screen with the page driver and one test script, and
 * lets a test photograph that screen at the moments the page stops to wait. The members are built
 * in declaration order: display, then temporary folders, then the pictures folder under those
 * folders' root, and the program is launched last, only if the display came up. Each photograph
 * saves a PNG and then writes a marker file into the data folder, which is what lets the page go
 * on.
 */
#include "page_run.hh"

#include <cstdlib>
#include <fstream>

namespace dafrel::testing {

namespace fs = std::filesystem;

PageRun::PageRun(const std::string& script, int width, int height)
    : m_display(width, height), m_pictures(artifacts_folder(m_folders.root() / "pictures")) {
    // Without a display name m_program stays null, so started() answers false and program() must
    // not be called.
    if (m_display.name().empty()) return;
    // setenv overwrites the test process's own DISPLAY for the rest of the process, not just for
    // this run.
    setenv("DISPLAY", m_display.name().c_str(), 1);
    EnvChanges env = m_folders.environment();
    env["DISPLAY"] = m_display.name();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    const std::string scripts = std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
    m_program = std::make_unique<RunningProgram>(
        SHELL_PROBE_APP_EXE,
        std::vector<std::string>{"--init-script=" + scripts + "page_driver.js",
                                 "--init-script=" + scripts + script},
        env);
}

std::optional<fs::path> PageRun::photograph(const std::string& moment, std::string& error) {
    const fs::path picture = m_pictures / (moment + ".png");
    const bool saved = save_screen_png(picture, error).has_value();
    // The page waits for this file before it changes what is on the screen.
    std::ofstream(m_folders.root() / "data" / ("shot-" + moment + ".done")) << "taken\n";
    // The marker is already written at this point, so a failed save still lets the page go on, and
    // only the answer reports the failure.
    if (!saved) return std::nullopt;
    return picture;
}

}  // namespace dafrel::testing
