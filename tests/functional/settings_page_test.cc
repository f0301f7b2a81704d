// The settings page of a restaurant in the real program: the shop form saved and read back, a big
// logo stored small, the kitchen window opened by its switch, and the shop network's address and
// QR code (decoded by an outside reader) through which a waiter tablet pairs with the shown code;
// on an IPv6 bind the address is written in brackets. Both moments are photographed.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>
#include <thread>

#include "../support/loopback_listener.hh"
#include "platform/linux/shell/glib_handles.hh"
#include "program_run.hh"
#include "screen_shot.hh"

namespace dafrel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The first visible window whose title is not one of `known`, waiting up to `wait` for it.
std::string new_window(const std::string& display, const std::vector<std::string>& known,
                       std::chrono::milliseconds wait) {
    // Polls the display's visible windows every 200 ms. The do-while looks at least once even when
    // wait is zero, and an empty id means no unknown window appeared in time.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    do {
        // The pattern '.' matches any window whose name has at least one character.
        const std::string ids =
            run_command("DISPLAY=" + display + " xdotool search --onlyvisible --name '.'");
        std::istringstream lines(ids);
        for (std::string id; std::getline(lines, id);) {
            const std::string title =
                run_command("DISPLAY=" + display + " xdotool getwindowname " + id);
            // Any title not in known counts, so the first unknown window in xdotool's order wins.
            if (std::find(known.begin(), known.end(), title) == known.end()) return id;
        }
        std::this_thread::sleep_for(200ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

// A port nobody listens on at that address, as the system hands it out.
std::uint16_t free_port(const std::string& address) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Port "0" with AI_PASSIVE asks for a local address, and binding to port zero lets the kernel
    // choose an unused port, which getsockname then reads back. Every failure returns 0, and
    // callers treat 0 as no port.
    if (getaddrinfo(address.c_str(), "0", &hints, &found) != 0) return 0;
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(found, freeaddrinfo);
    FileDescriptor socket(::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::bind(socket.get(), found->ai_addr, found->ai_addrlen) != 0) return 0;
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &size);
    // The port field sits in a different structure for each family and is in network byte order,
    // hence ntohs.
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

struct HttpAnswer {
    int status = 0;
    std::string body;
};

// One request to the address a tablet would open ("http://host:port/"), IPv4 or IPv6.
HttpAnswer http(const std::string& address, const std::string& method, const std::string& path,
                const std::string& token = "", const std::string& body = "") {
    const std::string authority = address.substr(7, address.size() - 8);
    // rfind takes the last colon, so "[::1]:5000" splits into "[::1]" and "5000"; the brackets are
    // then removed for getaddrinfo.
    const auto colon = authority.rfind(':');
    std::string host = authority.substr(0, colon);
    if (host.front() == '[') host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    // Both host and port are numeric, so no name lookup happens.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), authority.substr(colon + 1).c_str(), &hints, &found) != 0)
        return {};
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(found, freeaddrinfo);
    FileDescriptor socket(::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(socket.get(), found->ai_addr, found->ai_addrlen) != 0) return {};
    // Content-Length is sent even on a GET, as 0 for an empty body.
    std::string request =
        method + " " + path + " HTTP/1.1\r\nHost: " + authority +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n";
    if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
    request += "\r\n" + body;
    ::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL);
    // The whole answer is gathered before it is parsed, with 20 seconds given to read_to_end.
    auto bytes = read_to_end(socket.get(), std::chrono::seconds(20));
    const std::string answer(bytes.begin(), bytes.end());
    const auto head_end = answer.find("\r\n\r\n");
    if (answer.size() < 12 || head_end == std::string::npos) return {};
    // The status is the three characters after "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200. Any
    // failure above returns status 0 and an empty body, which the callers' status checks reject.
    return {std::stoi(answer.substr(9, 3)), answer.substr(head_end + 4)};
}

// Each test gets its own Xvfb, temporary folders and picture folder, all made in that order before
// SetUp runs.
class SettingsPage : public ::testing::Test {
  protected:
    explicit SettingsPage(int screen_width = 1366, int screen_height = 900)
        : m_display(screen_width, screen_height) {}

    void SetUp() override {
        ASSERT_FALSE(m_display.name().empty()) << "Xvfb did not start";
        // save_screen_png reads DISPLAY, so setting it here makes every photograph of this test
        // come from this test's own server.
        setenv("DISPLAY", m_display.name().c_str(), 1);
        // The QR checks read the code with zbarimg, so the test stops here rather than partway
        // through.
        ASSERT_FALSE(run_command("command -v zbarimg").empty())
            << "zbarimg (zbar-tools) is missing";
    }

    std::unique_ptr<RunningProgram> start(const std::string& bind, std::uint16_t port,
                                          std::vector<std::string> switches = {}) {
        EnvChanges env = m_folders.environment();
        env["DISPLAY"] = m_display.name();
        // Both self-test variables are removed so the program starts its normal pages rather than
        // the self test.
        env["DAFREL_SELFTEST"] = std::nullopt;
        env["DAFREL_SELFTEST_UI"] = std::nullopt;
        env["DAFREL_LAN_BIND"] = bind;
        env["DAFREL_LAN_PORT"] = std::to_string(port);
        const std::string scripts =
            std::string(DAFREL_SOURCE_DIR) + "/tests/functional/init_scripts/";
        // The init scripts are added after any switches the caller passed, page_driver.js first
        // and then settings_page.js.
        switches.push_back("--init-script=" + scripts + "page_driver.js");
        switches.push_back("--init-script=" + scripts + "settings_page.js");
        return std::make_unique<RunningProgram>(SHELL_PROBE_APP_EXE, switches, env);
    }

    // Waits for the moment, photographs the screen and lets the page go on.
    std::optional<json> photograph(RunningProgram& program, const std::string& moment,
                                   const std::string& picture) {
        auto seen = program.wait_for_report(moment, 90s);
        // A missing report returns nothing and takes no picture.
        if (!seen) return std::nullopt;
        std::string error;
        EXPECT_TRUE(save_screen_png(m_pictures / (picture + ".png"), error).has_value()) << error;
        // The marker is written only after the picture is saved, so the screen is captured before
        // the page moves on.
        std::ofstream(data() / ("shot-" + moment + ".done")) << "taken\n";
        return seen;
    }

    // The address and its QR code as shown, the QR read by zbarimg, and a waiter tablet paired
    // through that address with the shown code; answers the page's report after the pairing.
    void pair_through_the_shown_address(RunningProgram& program, const std::string& expected,
                                        const std::string& picture) {
        auto lan = photograph(program, "settings-lan", picture);
        ASSERT_TRUE(lan.has_value()) << program.output();
        EXPECT_EQ((*lan)["address"], expected);
        EXPECT_EQ((*lan)["qr_alt"], "رمز لفتح " + expected);
        // The QR arrives as base64 PNG text; once written to a file, zbarimg --raw must read back
        // exactly the address shown.
        const fs::path qr = m_folders.root() / "qr.png";
        std::string error;
        ASSERT_TRUE(save_base64_png((*lan)["qr_png"].get<std::string>(), qr, error)) << error;
        EXPECT_EQ(run_command("zbarimg --raw -q '" + qr.string() + "'"), expected);

        const std::string code = (*lan)["code"].get<std::string>();
        // Pairing sends no token; the token it returns must then authorise GET /lan/api/me, which
        // must name the same device.
        HttpAnswer paired = http(expected, "POST", "/lan/api/pair", "",
                                 json{{"code", code}, {"name", "آيباد الصالة"}}.dump());
        ASSERT_EQ(paired.status, 200) << paired.body;
        const std::string token = json::parse(paired.body)["token"].get<std::string>();
        HttpAnswer me = http(expected, "GET", "/lan/api/me", token);
        ASSERT_EQ(me.status, 200) << me.body;
        EXPECT_EQ(json::parse(me.body)["device"]["name"], "آيباد الصالة");

        // The page reports after the pairing, so its toast and device list reflect the tablet that
        // paired over HTTP.
        auto after = program.wait_for_report("settings-paired", 60s);
        ASSERT_TRUE(after.has_value()) << program.output();
        EXPECT_EQ((*after)["toast"], "رُبط آيباد الصالة");
        EXPECT_EQ((*after)["devices"], json::array({"آيباد الصالة"}));
    }

    void expect_no_api_requests(RunningProgram& program) {
        auto requests = program.wait_for_report("settings-requests", 60s);
        ASSERT_TRUE(requests.has_value()) << program.output();
        EXPECT_EQ((*requests)["watcher_works"], true);
        EXPECT_EQ((*requests)["api"], json::array());
        // A zero wait only checks whether an error report has already arrived.
        EXPECT_FALSE(program.wait_for_report("settings-error", 0s).has_value()) << program.output();
    }

    fs::path data() const { return m_folders.root() / "data"; }

    PrivateDisplay m_display;
    TempFolders m_folders;
    // Declared after m_folders, so m_folders is built first and its root is ready for this
    // initialiser.
    fs::path m_pictures = artifacts_folder(m_folders.root() / "pictures");
};

TEST_F(SettingsPage, SavesTheFormAndLogoOpensTheKitchenAndPairsAWaiterThroughTheShownAddress) {
    // The port is found free here and then handed to the program through DAFREL_LAN_PORT.
    const std::uint16_t port = free_port("127.0.0.1");
    ASSERT_NE(port, 0);
    auto program = start("127.0.0.1", port);

    auto form = photograph(*program, "settings-form", "settings-form");
    ASSERT_TRUE(form.has_value()) << program->output();
    ASSERT_FALSE(program->wait_for_report("settings-error", 0s).has_value()) << program->output();
    EXPECT_EQ((*form)["shop"]["name"], "مطعم الياسمين");
    EXPECT_EQ((*form)["shop"]["phone"], "0933111222");
    EXPECT_EQ((*form)["shop"]["address"], "دمشق، باب توما");
    EXPECT_EQ((*form)["shop"]["working_hours_start"], "10:00");
    EXPECT_EQ((*form)["shop"]["working_hours_end"], "02:00");
    EXPECT_EQ((*form)["shop"]["working_days"], "كل الأيام");
    EXPECT_EQ((*form)["logo_prefix"], "data:image/png;base64,");
    EXPECT_EQ((*form)["logo_size"], json::array({160, 80}));
    // The sentence is searched for in the dumped JSON, so it passes wherever it sits inside
    // day_note.
    EXPECT_NE((*form)["day_note"].dump().find("الساعة 06:00، في منتصف ساعات الإغلاق"),
              std::string::npos)
        << form->dump();

    auto kitchen = program->wait_for_report("settings-kitchen", 60s);
    ASSERT_TRUE(kitchen.has_value()) << program->output();
    // One monitor: the window opens beside the till and the owner is told to drag it.
    EXPECT_EQ((*kitchen)["toast"],
              "فُتحت شاشة المطبخ في نافذة: اسحبها إلى شاشة المطبخ ثم اضغط زر ملء الشاشة فيها");
    EXPECT_EQ((*kitchen)["stored"], true);
    // The kitchen window is found by its title among the visible windows on this test's display.
    const std::string windows = run_command("DISPLAY=" + m_display.name() +
                                            " xdotool search --onlyvisible --name 'شاشة المطبخ'");
    EXPECT_FALSE(windows.empty()) << "no kitchen window on the screen";
    // Out of the way of the next photograph.
    run_command("DISPLAY=" + m_display.name() +
                " xdotool search --onlyvisible --name 'شاشة المطبخ' windowunmap");

    pair_through_the_shown_address(*program, "http://127.0.0.1:" + std::to_string(port) + "/",
                                   "settings-lan");
    expect_no_api_requests(*program);
}

TEST_F(SettingsPage, AnIpv6BindShowsTheAddressInBracketsAndATabletReachesTheServerThroughIt) {
    const std::uint16_t port = free_port("::1");
    // free_port gives 0 when ::1 cannot be bound.
    if (port == 0) GTEST_SKIP() << "this machine has no IPv6 loopback";
    // The marker is written into the data folder before the program starts, so it is already there
    // at launch.
    std::ofstream(data() / "lan-only") << "1\n";
    auto program = start("::1", port);
    pair_through_the_shown_address(*program, "http://[::1]:" + std::to_string(port) + "/",
                                   "settings-lan-ipv6");
    expect_no_api_requests(*program);
}

struct ScreenSize {
    int width;
    int height;
};

// The logo picker on a 768-pixel-high screen: the page's own button opens our Arabic chooser,
// which fits the screen with its buttons in view, and the chosen picture becomes the logo.
class LogoDialog : public SettingsPage, public ::testing::WithParamInterface<ScreenSize> {
  protected:
    // The parameter reaches the SettingsPage constructor, so Xvfb starts at that screen size.
    LogoDialog() : SettingsPage(GetParam().width, GetParam().height) {}
};

// GTK's and the engine's English words that the Arabic catalogues lack or that a default dialog
// would show; none may reach the screen.
const std::vector<std::string> english_words{"Type",   "Select File", "Select Files",
                                             "Cancel", "Open",        "Name",
                                             "Size",   "Modified",    "no file selected"};

TEST_P(LogoDialog, TheLogoIsChosenInAnArabicChooserThatFitsTheScreen) {
    const auto [width, height] = GetParam();
    const fs::path logo = m_folders.root() / "logo.png";
    {
        // A 1000 by 500 solid picture, in the same 2:1 proportion as the 160 by 80 logo expected
        // at the end.
        shell::GObjectPtr<GdkPixbuf> picture(
            gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1000, 500));
        gdk_pixbuf_fill(picture.get(), 0x1d3557ff);
        ASSERT_TRUE(gdk_pixbuf_save(picture.get(), logo.c_str(), "png", nullptr, nullptr));
    }
    std::ofstream(data() / "logo-dialog") << "1\n";
    auto program = start("127.0.0.1", free_port("127.0.0.1"), {"--report-dialogs"});

    auto button = program->wait_for_report("settings-logo-button", 90s);
    ASSERT_TRUE(button.has_value()) << program->output();
    EXPECT_EQ((*button)["shown_file_inputs"], 0) << "the engine's own file input is on screen";
    const std::string display = "DISPLAY=" + m_display.name() + " xdotool ";
    // The anchors match only a window titled exactly Dafrel.
    const std::string main = run_command(display + "search --onlyvisible --name '^Dafrel$'");
    ASSERT_FALSE(main.empty()) << "no main window";
    // The button's x and y reported by the page are used as coordinates inside the main window,
    // where xdotool clicks.
    run_command(display + "mousemove --window " + main + " " + (*button)["x"].dump() + " " +
                (*button)["y"].dump() + " click 1");

    // Any new visible window not titled Dafrel is taken as the chooser.
    const std::string dialog = new_window(m_display.name(), {"Dafrel"}, 20s);
    ASSERT_FALSE(dialog.empty()) << "no file dialog after the click";
    auto shown = program->wait_for_report("gtk-dialog", 20s);
    ASSERT_TRUE(shown.has_value()) << program->output();
    EXPECT_EQ((*shown)["title"], "اختر ملفًا");
    std::vector<std::string> texts = (*shown)["texts"].get<std::vector<std::string>>();
    for (std::string_view word : {"فتح", "إلغاء", "النوع"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), word), texts.end())
            << word << " is not on the chooser: " << (*shown)["texts"].dump();
    for (const std::string& word : english_words)
        EXPECT_EQ(std::find(texts.begin(), texts.end(), word), texts.end())
            << word << " is on the chooser";

    // The window's place and size as the X server has them, its frame inside the screen.
    const std::string geometry = run_command(display + "getwindowgeometry --shell " + dialog);
    // Each KEY=value line of the --shell output becomes an entry, so X=171 gives values["X"] =
    // 171; the WINDOW line holds the window id and is skipped.
    std::map<std::string, int> values;
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && line.substr(0, equals) != "WINDOW")
            values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
    }
    ASSERT_TRUE(values.contains("HEIGHT")) << geometry;
    EXPECT_GE(values["X"], 0) << geometry;
    EXPECT_GE(values["Y"], 0) << geometry;
    // On the 1024 screen, a dialog 900 wide at X = 62 ends at 962 and passes; one at X = 200 would
    // end at 1100 and fail.
    EXPECT_LE(values["X"] + values["WIDTH"], width) << geometry;
    EXPECT_LE(values["Y"] + values["HEIGHT"], height) << geometry;

    std::string error;
    // Only the widths 1366 and 1024 are instantiated, so these two names keep the pictures apart.
    const std::string picture =
        width == 1366 ? "settings-logo-dialog.png" : "settings-logo-dialog-1024.png";
    EXPECT_TRUE(save_screen_png(m_pictures / picture, error).has_value()) << error;
    run_command(display + "windowfocus --sync " + dialog);
    // Ctrl+L opens the chooser's location entry, where the full path is typed and Return chooses
    // the file; the pauses give the dialog time to show the entry and take the text.
    run_command(display + "key --window " + dialog + " ctrl+l");
    std::this_thread::sleep_for(300ms);
    run_command(display + "type --delay 20 '" + logo.string() + "'");
    std::this_thread::sleep_for(300ms);
    run_command(display + "key Return");

    auto chosen = program->wait_for_report("settings-logo-chosen", 30s);
    ASSERT_TRUE(chosen.has_value()) << program->output();
    // The 1000 by 500 picture must come back stored as 160 by 80.
    EXPECT_EQ((*chosen)["size"], json::array({160, 80}));
}

// Names each case from its parameter, giving 1366x768 and 1024x768.
INSTANTIATE_TEST_SUITE_P(Screens, LogoDialog,
                         ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace dafrel::testing
