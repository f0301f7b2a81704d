// The sales screen's camera overlay in the real program with WebKit's stand-in camera.
#include <gtest/gtest.h>

#include "program_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

TEST(CameraOverlay, OpensOnTheStandInCameraReleasesItOnCloseAndWordsARefusal) {
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    const std::string page_driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                                    "/tests/functional/init_scripts/page_driver.js";
    const std::string driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                               "/tests/functional/init_scripts/camera_overlay.js";
    RunningProgram program(SHELL_PROBE_APP_EXE, {"--mock-cameras", page_driver, driver}, env);

    auto seen = program.wait_for_report("camera-overlay", 90s);
    ASSERT_TRUE(seen.has_value()) << program.output();
    // On success the report has no error key: calling operator[] on a non-const json inserts null
    // for a missing key, so that compares equal to nullptr.
    EXPECT_EQ((*seen)["error"], nullptr) << seen->dump();
    const json& steps = (*seen)["seen"];
    EXPECT_EQ(steps["first_status"], "جاري تشغيل الكاميرا...") << steps.dump();
    EXPECT_GT(steps["ready"]["width"].get<int>(), 0) << steps.dump();
    EXPECT_EQ(steps["ready"]["muted"], true) << steps.dump();
    EXPECT_EQ(steps["ready"]["inline"], true) << steps.dump();
    EXPECT_EQ(steps["closed"], true) << steps.dump();
    // After a refusal the overlay must be closed, and the toast alone carries the message.
    EXPECT_EQ(steps["refused"],
              (json{{"toast", "اسمح للكاميرا حتى يعمل الباركود"}, {"overlay", false}}))
        << steps.dump();
}

}  // namespace
}  // namespace dafrel::testing
