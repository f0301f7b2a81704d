// Every page and panel of the real program on two common small screens, a restaurant's and then
// (its kind changed before the first sale) a shop's, and a second till linked to it: each stop is
// photographed, the logo's file chooser among them, and each page's primary buttons (pay, send to
// the kitchen, save, record the count) lie inside the window with nothing over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "../support/loopback_listener.hh"
#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A visible window other than `main`, waiting up to `wait` for it.
std::string other_window(const std::string& xdotool, const std::string& main,
                         std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    do {
        std::istringstream ids(run_command(xdotool + "search --onlyvisible --name '.'"));
        for (std::string id; std::getline(ids, id);) {
            if (id != main) return id;
        }
        std::this_thread::sleep_for(200ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

// Photographs each stop a page script names ("<prefix>-<n> {photo, problems}") until it says
// `end`, letting the page go on after each picture; `at_stop` may act on a stop before it goes on.
void walk_stops(RunningProgram& program, const fs::path& data, const std::string& prefix,
                const fs::path& pictures, const std::string& size, std::vector<std::string>& photos,
                const std::function<void(const json&)>& at_stop = nullptr) {
    for (int stop = 1;; ++stop) {
        const std::string moment = prefix + "-" + std::to_string(stop);
        auto seen = program.wait_for_report(moment, 90s);
        ASSERT_TRUE(seen.has_value()) << "after " << photos.size() << " stops\n"
                                      << program.output();
        ASSERT_FALSE(seen->contains("error")) << seen->dump();
        if (seen->value("end", false)) break;
        const std::string name = (*seen)["photo"].get<std::string>();
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_TRUE(save_screen_png(pictures / (name + "-" + size + ".png"), error).has_value())
            << error;
        photos.push_back(name);
        EXPECT_EQ((*seen)["problems"], json::array()) << seen->dump();
        if (at_stop) at_stop(*seen);
        std::ofstream(data / ("shot-" + moment + ".done")) << "taken\n";
    }
}

// The environment of a copy of the program that the walk drives, in its own folders.
EnvChanges walk_environment(const TempFolders& folders, const std::string& display) {
    EnvChanges env = folders.environment();
    env["DISPLAY"] = display;
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    return env;
}

// A second till, in folders of its own, joining with the address and code the main till shows,
// and walked while that stop waits.
void walk_linked_till(const std::string& display, const json& pairing, const fs::path& pictures,
                      const std::string& size, std::vector<std::string>& photos) {
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    std::ofstream(data / "join.json") << pairing.dump();
    const std::string scripts = std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
    RunningProgram till(SHELL_PROBE_APP_EXE,
                        {"--init-script=" + scripts + "page_driver.js",
                         "--init-script=" + scripts + "linked_till_walk.js"},
                        walk_environment(folders, display));
    walk_stops(till, data, "linked", pictures, size, photos);
}

struct Screen {
    int width;
    int height;
};

class PagesInView : public ::testing::TestWithParam<Screen> {};

TEST_P(PagesInView, EveryStopIsPhotographedWithItsPrimaryButtonsInsideTheWindowAndUncovered) {
    ASSERT_FALSE(run_command("command -v xdotool").empty()) << "xdotool is missing";
    const Screen screen = GetParam();
    PrivateDisplay display(screen.width, screen.height);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    const fs::path pictures = artifacts_folder(folders.root() / "pictures");
    EnvChanges env = walk_environment(folders, display.name());
    // The shop network on a loopback port of its own, for the linked till.
    std::uint16_t lan_port = 0;
    bind_loopback(lan_port);
    env["DAFREL_LAN_BIND"] = "127.0.0.1";
    env["DAFREL_LAN_PORT"] = std::to_string(lan_port);
    const std::string scripts = std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
    RunningProgram program(SHELL_PROBE_APP_EXE,
                           {"--init-script=" + scripts + "page_driver.js",
                            "--init-script=" + scripts + "pages_walk.js"},
                           env);
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    const std::string xdotool = "DISPLAY=" + display.name() + " xdotool ";

    std::vector<std::string> photos;
    walk_stops(program, data, "walk", pictures, size, photos, [&](const json& seen) {
        if (seen.contains("pairing")) {
            walk_linked_till(display.name(), seen["pairing"], pictures, size, photos);
        }
        if (!seen.contains("logo_button")) return;
        // The chooser is the engine's own dialog: clicked where the page says its button is.
        const json& at = seen["logo_button"];
        const std::string main = run_command(xdotool + "search --onlyvisible --name '^Dafrel$'");
        ASSERT_FALSE(main.empty()) << "no main window";
        run_command(xdotool + "mousemove --window " + main + " " + at["x"].dump() + " " +
                    at["y"].dump() + " click 1");
        const std::string dialog = other_window(xdotool, main, 20s);
        EXPECT_FALSE(dialog.empty()) << "no file chooser after the click";
        if (!dialog.empty()) {
            std::this_thread::sleep_for(500ms);
            std::string error;
            EXPECT_TRUE(
                save_screen_png(pictures / ("logo-picker-" + size + ".png"), error).has_value())
                << error;
            // Escape through the focus, not sent to the chooser's window: the chooser is gone at
            // the press, and a release sent to its window fails and leaves Escape held down,
            // repeating into the page and closing its next dialog.
            run_command(xdotool + "windowfocus --sync " + dialog);
            run_command(xdotool + "key Escape");
        }
    });
    // Both kinds and a linked till were walked through: sales screens, settings, the shop's
    // invoices and books, and date fields with their calendars open.
    for (const std::string name : {"restaurant-sales",
                                   "restaurant-settings-device",
                                   "restaurant-settings-printer",
                                   "restaurant-settings-tills",
                                   "shop-sales",
                                   "shop-invoices",
                                   "shop-client-statement",
                                   "shop-settings",
                                   "shop-reports-drawer-count",
                                   "shop-client-statement-calendar",
                                   "shop-purchase",
                                   "shop-purchase-calendar",
                                   "shop-labels",
                                   "shop-sales-previous-invoice",
                                   "shop-invoice-partial-return",
                                   "shop-invoice-full-return",
                                   "shop-product-no-code",
                                   "restaurant-recipe-editor",
                                   "linked-sales",
                                   "linked-settings"}) {
        EXPECT_NE(std::find(photos.begin(), photos.end(), name), photos.end()) << name;
    }
}

// A shop's data folder in bad states, started by the real program: a data file emptied beside
// the shop's snapshots starts on the screen that says so (and its new shop's confirmation), whose
// restore brings every sale back; a data file overwritten with other bytes starts on the failure
// screen, whose restore of the newest sound snapshot does the same. Each screen is photographed.
TEST_P(PagesInView, TheStartScreensOfABadDataFileAreShownAndTheirRestoreBringsTheSalesBack) {
    const Screen screen = GetParam();
    PrivateDisplay display(screen.width, screen.height);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    fs::create_directories(data);
    const fs::path pictures = artifacts_folder(folders.root() / "pictures");
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    const std::string scripts = std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
    const std::vector<std::string> args = {"--init-script=" + scripts + "page_driver.js",
                                           "--init-script=" + scripts + "start_screens.js"};
    const fs::path live = data / "dafrel.db";
    auto start_in = [&](const std::string& phase) {
        std::ofstream(data / "start-phase") << phase << "\n";
        return std::make_unique<RunningProgram>(SHELL_PROBE_APP_EXE, args,
                                                walk_environment(folders, display.name()));
    };
    auto stop = [&](RunningProgram& program) {
        program.send_signal(SIGTERM);
        program.wait_exit(30s);
        // What a killed program leaves beside the file belongs to the file that is spoiled next.
        fs::remove(data / "dafrel.db-wal");
        fs::remove(data / "dafrel.db-shm");
    };
    auto photograph = [&](RunningProgram& program, const std::string& moment) {
        auto seen = program.wait_for_report(moment, 90s);
        EXPECT_TRUE(seen.has_value()) << program.output();
        if (!seen) return json();
        std::string error;
        const std::string name = (*seen)["photo"].get<std::string>();
        EXPECT_TRUE(save_screen_png(pictures / (name + "-" + size + ".png"), error).has_value())
            << error;
        EXPECT_EQ((*seen)["problems"], json::array()) << seen->dump();
        std::ofstream(data / ("shot-" + moment + ".done")) << "taken\n";
        return *seen;
    };

    auto maker = start_in("make");
    auto made = maker->wait_for_report("shop-made", 90s);
    ASSERT_TRUE(made.has_value()) << maker->output();
    EXPECT_EQ((*made)["sales"], 3);
    stop(*maker);

    fs::resize_file(live, 0);
    auto emptied = start_in("missing");
    json missing = photograph(*emptied, "start-missing");
    EXPECT_EQ(missing["title"], "ملف بيانات المحل فارغ") << missing.dump();
    EXPECT_GE(missing["snapshots"].get<int>(), 1) << missing.dump();
    json confirm = photograph(*emptied, "start-new-shop");
    EXPECT_NE(confirm["text"].get<std::string>().find("set-aside-"), std::string::npos);
    auto back = emptied->wait_for_report("restored-missing", 90s);
    ASSERT_TRUE(back.has_value()) << emptied->output();
    EXPECT_EQ((*back)["sales"], 3);
    stop(*emptied);

    {
        std::ofstream garbage(live, std::ios::binary | std::ios::trunc);
        garbage << std::string(8192, 'r');
    }
    auto spoiled = start_in("failure");
    json failed = photograph(*spoiled, "start-failure");
    EXPECT_EQ(failed["kind"], "not-data") << failed.dump();
    auto again = spoiled->wait_for_report("restored-failure", 90s);
    ASSERT_TRUE(again.has_value()) << spoiled->output();
    EXPECT_EQ((*again)["sales"], 3);
    stop(*spoiled);
    EXPECT_EQ(maker->output().find("start-screens-error"), std::string::npos) << maker->output();
}

INSTANTIATE_TEST_SUITE_P(Screens, PagesInView,
                         ::testing::Values(Screen{1366, 768}, Screen{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace dafrel::testing
