// The device panel in the real program against a CUPS scheduler of the test's own: both raw
// queues listed with the default marked, a test print arriving byte for byte at the chosen queue's
// printer, a network printer receiving the test receipt and the drawer kick, the support link
// written to the link log, and a restore from the list and one from a file picked in the
// program's chooser, each saying so on screen before the page reloads onto the PIN pad; then a
// new computer restores that file from its first screen and its PIN pad says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>

#include "../support/loopback_listener.hh"
#include "../support/private_cupsd.hh"
#include "base64_text.hh"
#include "key_steps.hh"
#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Every connection's bytes, in the order they were closed.
class RecordingPrinter {
  public:
    RecordingPrinter() {
        m_listener.serve([this](std::stop_token stop, int listen_fd) {
            while (!stop.stop_requested()) {
                pollfd ready{listen_fd, POLLIN, 0};
                if (::poll(&ready, 1, 100) <= 0) continue;
                FileDescriptor connection = accept_one(listen_fd);
                Bytes bytes = read_to_end(connection.get());
                std::lock_guard lock(m_mutex);
                m_jobs.push_back(std::move(bytes));
            }
        });
    }
    std::uint16_t port() const { return m_listener.port(); }
    std::vector<Bytes> jobs(std::size_t at_least) {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_jobs.size() >= at_least || std::chrono::steady_clock::now() > deadline) {
                    return m_jobs;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
    }

  private:
    std::mutex m_mutex;
    std::vector<Bytes> m_jobs;
    LoopbackListener m_listener;
};

std::vector<Bytes> decoded(const json& texts) {
    std::vector<Bytes> all;
    for (const auto& text : texts) all.push_back(decode_base64(text.get<std::string>()).value());
    return all;
}

std::string percent_decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void lpadmin(const PrivateCupsd& cupsd, std::vector<std::string> arguments) {
    auto program = find_program("lpadmin");
    ASSERT_TRUE(program) << "lpadmin is not installed (Debian package cups-client)";
    arguments.insert(arguments.begin(), *program);
    ASSERT_EQ(run_program(arguments), 0) << cupsd.error_log();
}

TEST(DevicePanel, PrintsThroughCupsAndTheNetworkSendsTheSupportLinkAndRestores) {
    auto cupsd_program = find_program("cupsd");
    if (!cupsd_program)
        GTEST_SKIP() << "cupsd is not installed (Debian packages cups, cups-daemon)";
    PrivateCupsd cupsd(*cupsd_program);
    RecordingPrinter receipts, kitchen, network;
    lpadmin(cupsd, {"-p", "receipts", "-E", "-v",
                    "socket://127.0.0.1:" + std::to_string(receipts.port())});
    lpadmin(cupsd,
            {"-p", "kitchen", "-E", "-v", "socket://127.0.0.1:" + std::to_string(kitchen.port())});
    lpadmin(cupsd, {"-d", "receipts"});

    PrivateDisplay display(1366, 900);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    TempFolders folders;
    const fs::path data = folders.root() / "data";
    fs::create_directories(data);
    std::ofstream(data / "network-printer-port") << network.port() << "\n";
    const fs::path link_log = folders.root() / "links.log";
    const fs::path pictures = artifacts_folder(folders.root() / "pictures");
    EnvChanges env = folders.environment();
    env["DISPLAY"] = display.name();
    env["DAFREL_OPEN_URL_LOG"] = link_log.string();
    env["DAFREL_SELFTEST"] = std::nullopt;
    env["DAFREL_SELFTEST_UI"] = std::nullopt;
    const std::string page_driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                                    "/tests/functional/init_scripts/page_driver.js";
    const std::string driver = std::string("--init-script=") + DAFREL_SOURCE_DIR +
                               "/tests/functional/init_scripts/device_panel.js";
    RunningProgram program(SHELL_PROBE_APP_EXE, {page_driver, driver}, env);
    // The reports carry whole print jobs; a failure shows the page's own lines only.
    auto failed = [&] {
        std::string lines;
        std::istringstream output(program.output());
        for (std::string line; std::getline(output, line);) {
            if (line.find("\"bytes\"") == std::string::npos) lines += line + "\n";
        }
        return lines;
    };

    auto driver_print = program.wait_for_report("driver-printed", 100s);
    ASSERT_TRUE(driver_print.has_value()) << failed();
    // In the scheduler's order, the default marked.
    EXPECT_EQ((*driver_print)["options"], (json{"kitchen", "receipts (الافتراضية)"}));
    std::string error;
    EXPECT_TRUE(save_screen_png(pictures / "device-panel.png", error).has_value()) << error;
    std::ofstream(data / "shot-device-panel.done") << "taken\n";
    const auto sent_to_queue = decoded((*driver_print)["bytes"]);
    ASSERT_EQ(sent_to_queue.size(), 1u);
    ASSERT_GE(sent_to_queue[0].size(), 2u);
    EXPECT_EQ(sent_to_queue[0][0], 0x1B);  // ESC @ starts every job
    EXPECT_EQ(sent_to_queue[0][1], 0x40);
    const auto at_kitchen = kitchen.jobs(1);
    ASSERT_EQ(at_kitchen.size(), 1u) << cupsd.error_log();
    EXPECT_TRUE(at_kitchen[0] == sent_to_queue[0]) << "the queue's printer got other bytes";
    EXPECT_TRUE(receipts.jobs(0).empty());
    std::ifstream config_file(data / "device-config.json");
    const json config = json::parse(config_file);
    EXPECT_EQ(config["printer"]["device_name"], "kitchen") << config.dump();

    auto network_print = program.wait_for_report("network-printed", 60s);
    ASSERT_TRUE(network_print.has_value()) << failed();
    const auto sent_over_network = decoded((*network_print)["bytes"]);
    ASSERT_EQ(sent_over_network.size(), 2u);
    const auto at_network = network.jobs(2);
    ASSERT_EQ(at_network.size(), 2u);
    EXPECT_TRUE(at_network[0] == sent_over_network[0]) << "the test receipt arrived changed";
    EXPECT_TRUE(at_network[1] == sent_over_network[1]) << "the drawer kick arrived changed";
    // ESC p: the pulse that opens the drawer.
    const Bytes& kick = at_network[1];
    const Bytes pulse{0x1B, 0x70};
    EXPECT_NE(std::search(kick.begin(), kick.end(), pulse.begin(), pulse.end()), kick.end());

    ASSERT_TRUE(program.wait_for_report("support-sent", 60s).has_value()) << failed();
    std::ifstream log_file(link_log);
    std::vector<std::string> links;
    for (std::string line; std::getline(log_file, line);) links.push_back(line);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].rfind("https://wa.me/", 0), 0u) << links[0];
    const std::string text = percent_decoded(links[0].substr(links[0].find("?text=") + 6));
    EXPECT_NE(text.find("DFR1."), std::string::npos) << text;

    // Each restore says so before the reload: the toast photographed while it shows, and the
    // page's own record of it (in view, uncovered, and for how long before the page went).
    // The words name the copy (its time and what it holds) before saying how to go on.
    const std::string restored_opening = "تمت الاستعادة: نسخة ";
    auto names_copy_then = [&](const std::string& text, const std::string& ending) {
        EXPECT_EQ(text.rfind(restored_opening, 0), 0u) << text;
        EXPECT_TRUE(text.size() > ending.size() &&
                    text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
            << text;
    };
    auto photograph_word = [&](const std::string& restore, const std::string& picture) {
        ASSERT_TRUE(program.wait_for_report("restore-word-" + restore, 90s).has_value())
            << failed();
        // The window shows the page's frame a moment later, the more so after a dialog closed.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(save_screen_png(pictures / picture, error).has_value()) << error;
    };
    auto expect_word = [&](const json& word) {
        ASSERT_TRUE(word.is_object()) << "no word was seen before the reload";
        names_copy_then(word["text"].get<std::string>(), "سجّل الدخول من جديد.");
        EXPECT_EQ(word["problems"], json::array()) << word.dump();
        ASSERT_TRUE(word["shown_ms"].is_number()) << word.dump();
        EXPECT_GE(word["shown_ms"].get<int>(), 500) << "the page reloaded before it could be read";
    };

    photograph_word("list", "device-panel-restore-word.png");
    auto after_list = program.wait_for_report("pin-pad-after-list", 90s);
    ASSERT_TRUE(after_list.has_value()) << failed();
    EXPECT_TRUE(save_screen_png(pictures / "device-panel-after-restore.png", error).has_value())
        << error;
    expect_word((*after_list)["word"]);

    // From a file, as an owner brings one on a flash drive: typed into the program's chooser.
    auto chooser = program.wait_for_report("file-chooser", 90s);
    ASSERT_TRUE(chooser.has_value()) << failed();
    const fs::path flash = folders.root() / "flash";
    fs::create_directories(flash);
    const fs::path brought = flash / "dafrel-backup.db";
    fs::copy_file((*chooser)["backup"].get<std::string>(), brought);
    // The program's chooser, its path typed as a person does (ctrl+L, the path, Return).
    auto pick_in_chooser = [&](const std::string& picture) {
        const std::string dialog = visible_window(display.name(), {"--name", "الاحتياطية"});
        ASSERT_FALSE(dialog.empty()) << "no file chooser came";
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(save_screen_png(pictures / picture, error).has_value()) << error;
        for (const std::vector<std::string>& step :
             {std::vector<std::string>{"windowfocus", "--sync", dialog},
              std::vector<std::string>{"key", "--window", dialog, "ctrl+l"},
              std::vector<std::string>{"type", "--delay", "20", brought.string()},
              std::vector<std::string>{"key", "Return"}}) {
            ASSERT_TRUE(xdotool(display.name(), step).has_value()) << step[0];
            std::this_thread::sleep_for(300ms);
        }
    };
    pick_in_chooser("device-panel-restore-chooser.png");
    photograph_word("file", "device-panel-restore-file-word.png");
    auto after_file = program.wait_for_report("pin-pad-after-file", 90s);
    ASSERT_TRUE(after_file.has_value()) << failed();
    expect_word((*after_file)["word"]);
    EXPECT_FALSE(program.output().find("device-panel-error") != std::string::npos) << failed();
    program.send_signal(SIGTERM);
    program.wait_exit(30s);

    // A new computer starting from that backup on its first screen: the PIN pad that follows
    // says the restore is done.
    TempFolders new_computer;
    std::ofstream(new_computer.root() / "data" / "device-panel-first-run") << "1\n";
    EnvChanges new_env = new_computer.environment();
    new_env["DISPLAY"] = display.name();
    new_env["DAFREL_SELFTEST"] = std::nullopt;
    new_env["DAFREL_SELFTEST_UI"] = std::nullopt;
    RunningProgram first_run(SHELL_PROBE_APP_EXE, {page_driver, driver}, new_env);
    ASSERT_TRUE(first_run.wait_for_report("first-run-chooser", 90s).has_value())
        << first_run.output();
    pick_in_chooser("first-run-restore-chooser.png");
    auto first_word = first_run.wait_for_report("first-run-restored", 60s);
    ASSERT_TRUE(first_word.has_value()) << first_run.output();
    EXPECT_TRUE(save_screen_png(pictures / "first-run-restored.png", error).has_value()) << error;
    names_copy_then((*first_word)["text"].get<std::string>(), "سجّل الدخول برمزك المعتاد.");
    EXPECT_EQ((*first_word)["problems"], json::array()) << first_word->dump();
}

}  // namespace
}  // namespace dafrel::testing
