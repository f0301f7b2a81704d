// Windows: events between the pages of two windows, each window's grants, close requests, and
// the page kept on the application.
#include <gtest/gtest.h>

#include <csignal>

#include "program_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

// The probe opens a kitchen window beside the main page. It then reports "hello", then "events", a
// summary with one object per page, and it must finally exit with 0.
TEST(WindowEvents, PagesExchangeEventsWithTheSenderLabelAndEachWindowKeepsToItsGrants) {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=events", "--kitchen"},
                         folders.environment());
    auto hello = probe.wait_for_report("hello");
    ASSERT_TRUE(hello.has_value()) << probe.output();
    // The hello event is sent by the kitchen page, and its source is the sending window's label.
    EXPECT_EQ((*hello)["source"], "kitchen");
    EXPECT_EQ((*hello)["payload"], (json{{"screen", "kitchen"}}));

    auto report = probe.wait_for_report("events");
    ASSERT_TRUE(report.has_value()) << probe.output();
    const json& kitchen = (*report)["kitchen"];
    EXPECT_EQ((*report)["source"], "kitchen");
    EXPECT_EQ(kitchen["screen"], "kitchen");
    // The kitchen window's inner size, as its page measured it.
    EXPECT_EQ(kitchen["inner_size"], json::array({1100, 720}));
    // Every character survives the way into the other page: quotes, line separators, Arabic.
    json tricky = {{"text", "quote \" backslash \\ </script> \u2028 \u2029 عربي 🧾"},
                   {"nested", {1, 2.5, nullptr, true, {{"a", "b"}}}}};
    // The main page sent this payload to the kitchen page, and it must arrive unchanged, with
    // "main" as its source.
    EXPECT_EQ(kitchen["ping"]["payload"], tricky);
    EXPECT_EQ(kitchen["ping"]["source"], "main");
    // Asking whether the window is fullscreen is granted to the kitchen window. Only the answer's
    // type is checked, not its value.
    EXPECT_EQ(kitchen["is_fullscreen"]["ok"], true);
    EXPECT_TRUE(kitchen["is_fullscreen"]["value"].is_boolean());
    // Each of these commands is outside the kitchen window's grants, so it fails with a refusal
    // that names the window. SCOPED_TRACE shows which command failed.
    for (const char* refused : {"destroy", "set_title", "dialog_open"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(kitchen[refused]["ok"], false);
        EXPECT_NE(kitchen[refused]["error"].get<std::string>().find("غير مسموح للنافذة kitchen"),
                  std::string::npos);
    }
    // lan:request is an event only the host may send, so a page emitting it is refused.
    EXPECT_EQ(kitchen["emit_host_only"]["error"], "الحدث lan:request يرسله المضيف وحده");
    // The caller's label comes from its window, whatever the message claims.
    EXPECT_EQ(kitchen["db_close"]["error"], "قاعدة البيانات للنافذة الرئيسية فقط");
    // Here the whole reply is compared: ok is false, and the error is the same one given without
    // the false claim.
    EXPECT_EQ(kitchen["db_close_claiming_main"],
              (json{{"ok", false}, {"error", "قاعدة البيانات للنافذة الرئيسية فقط"}}));

    const json& main = (*report)["main"];
    // The main page's summary has no screen field.
    EXPECT_EQ(main["screen"], nullptr);
    // Grants are per window: the main window is refused set_fullscreen, even though another window
    // may be allowed to use it.
    EXPECT_EQ(main["set_fullscreen"]["error"],
              "الأمر window.set_fullscreen غير مسموح للنافذة main");
    EXPECT_EQ(main["emit_to_host_only"]["error"], "الحدث lan:request يرسله المضيف وحده");
    // Emitting to a window that does not exist counts as success, not as an error.
    EXPECT_EQ(main["emit_to_missing_window"]["ok"], true);

    // The main page destroyed its window while the kitchen window was open.
    EXPECT_EQ(probe.wait_exit(), 0) << probe.output();
}

// The host sends its event from a thread other than the one running the page, and the page's
// report must show the exact text and the source "host".
TEST(WindowEvents, TheHostReachesAListeningPageFromAnotherThread) {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=host-events", "--host-events"},
                         folders.environment());
    // No kitchen window: the host is told so at once.
    EXPECT_TRUE(probe.wait_for_line("[host] emit_to kitchen false")) << probe.output();
    auto event = probe.wait_for_report("host-event");
    ASSERT_TRUE(event.has_value()) << probe.output();
    // The quote and the </script> in the text must reach the page intact.
    EXPECT_EQ(*event, (json{{"text", "من المضيف \"</script>"}, {"source", "host"}}));
    EXPECT_EQ(probe.wait_exit(), 0) << probe.output();
}

// SIGTERM acts as a close request. With then=destroy, the page destroys its window when it hears
// it, and the program exits with 0.
TEST(CloseRequest, AListeningPageHearsTheSignalAndEndsTheProgramByDestroyingItsWindow) {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=close&then=destroy"},
                         folders.environment());
    // The signal is sent only after the page reports it is listening; otherwise there would be no
    // listener to hear it.
    ASSERT_TRUE(probe.wait_for_report("listening")) << probe.output();
    probe.send_signal(SIGTERM);
    auto request = probe.wait_for_report("close-requested");
    ASSERT_TRUE(request.has_value()) << probe.output();
    EXPECT_EQ((*request)["source"], "main");
    EXPECT_EQ(probe.wait_exit(), 0) << probe.output();
}

TEST(CloseRequest, ASecondSignalEndsTheProgramWhileThePageKeepsItsWindow) {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=close&then=stay"},
                         folders.environment());
    ASSERT_TRUE(probe.wait_for_report("listening")) << probe.output();
    probe.send_signal(SIGTERM);
    ASSERT_TRUE(probe.wait_for_report("close-requested")) << probe.output();
    // With then=stay the page keeps its window, so the first signal alone does not end the
    // program.
    EXPECT_FALSE(probe.has_exited());
    // A second signal, here SIGINT, ends the program within ten seconds, even though the page has
    // not destroyed its window.
    probe.send_signal(SIGINT);
    EXPECT_EQ(probe.wait_exit(10s), 0) << probe.output();
}

TEST(CloseRequest, AfterTwentySecondsWithoutTheMainWindowGoingTheProgramEnds) {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=close&then=stay"},
                         folders.environment());
    ASSERT_TRUE(probe.wait_for_report("listening")) << probe.output();
    probe.send_signal(SIGTERM);
    auto signalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(probe.wait_for_report("close-requested")) << probe.output();
    // After 15 s the program must still be running.
    EXPECT_FALSE(probe.wait_exit(15s).has_value()) << "ended before the grace time";
    // It must then end within a further 30 s.
    EXPECT_EQ(probe.wait_exit(30s), 0) << probe.output();
    // The lower bound is 19 s rather than 20 s, as a margin for the time between the signal and
    // its handling.
    EXPECT_GE(std::chrono::steady_clock::now() - signalled, 19s);
}

// The name is used both for the test's name and for printing; page_hears_it says whether the probe
// must log a close request.
struct SelfCloseCase {
    const char* name;
    const char* page;
    bool page_hears_it;
};

// Used by googletest to print the parameter; only the case name is shown.
void PrintTo(const SelfCloseCase& c, std::ostream* out) { *out << c.name; }

class PageCloseRequest : public ::testing::TestWithParam<SelfCloseCase> {};

// window.close from the page acts as the close button: heard by a listening page, else the
// window goes at once; either way the main window's end ends the program.
TEST_P(PageCloseRequest, ActsAsTheCloseButton) {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {std::string("--page=") + GetParam().page},
                         folders.environment());
    ASSERT_TRUE(probe.wait_for_report("closing")) << probe.output();
    EXPECT_EQ(probe.wait_exit(), 0) << probe.output();
    // Whether the page heard the request is read from the probe's output, not from a report.
    bool heard = probe.output().find("[probe] close-requested") != std::string::npos;
    EXPECT_EQ(heard, GetParam().page_hears_it) << probe.output();
}

// The lambda names the two instances after each case's name: Listening and NotListening.
INSTANTIATE_TEST_SUITE_P(
    WindowClose, PageCloseRequest,
    ::testing::Values(SelfCloseCase{"Listening", "index.html?probe=self-close", true},
                      SelfCloseCase{"NotListening", "index.html?probe=self-close&listen=no",
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Navigation, LeavingTheApplicationAndNewWindowsAreRefused) {
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=navigate"},
                         folders.environment());
    // The page tried to navigate to an outside address, and the program logs the refusal with that
    // address.
    ASSERT_TRUE(probe.wait_for_line("navigation refused: https://example.invalid/elsewhere"))
        << probe.output();
    auto opened = probe.wait_for_report("opened");
    ASSERT_TRUE(opened.has_value()) << probe.output();
    // Both window.open calls, one for an application page and one for an outside link, must leave
    // the page without a window.
    EXPECT_EQ(*opened, false) << "window.open gave the page a window";
    auto opened_link = probe.wait_for_report("opened-link");
    ASSERT_TRUE(opened_link.has_value()) << probe.output();
    EXPECT_EQ(*opened_link, false) << "window.open of an outside link gave the page a window";
    // After these checks, a close request makes the page report its own address. That proves it
    // never left the application page, and the program then exits with 0.
    probe.send_signal(SIGTERM);
    auto where = probe.wait_for_report("still-at");
    ASSERT_TRUE(where.has_value()) << probe.output();
    EXPECT_EQ(*where, "dafrel://app/index.html?probe=navigate");
    EXPECT_EQ(probe.wait_exit(), 0) << probe.output();
}

}  // namespace
}  // namespace dafrel::testing
