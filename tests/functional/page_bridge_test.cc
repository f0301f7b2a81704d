// Pages and the host: the embedded pages under the application scheme, its security policy,
// and host commands called through the page client (web/boot/host.ts).
#include <gtest/gtest.h>

#include "program_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

// Runs the probe with one probe page and answers that page's report.
json run_probe_page(const std::string& page, const std::string& report_name) {
    // The folders are declared before the probe, so they are destroyed after it and outlive the
    // whole run.
    TempFolders folders;
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=" + page}, folders.environment());
    // A missing report is only an EXPECT failure, so the probe is still waited for and the caller
    // gets a null json, which makes each of its comparisons fail.
    auto report = probe.wait_for_report(report_name);
    EXPECT_TRUE(report.has_value()) << probe.output();
    auto code = probe.wait_exit();
    EXPECT_EQ(code, 0) << probe.output();
    return report.value_or(json());
}

// The real pages: the page's first host call is answered through the bridge.
TEST(PageBridge, TheRealPageIsServedAndItsAppInfoCallIsAnswered) {
    TempFolders folders;
    RunningProgram app(SHELL_PROBE_APP_EXE, {"--observe-bridge"}, folders.environment());
    auto line = app.wait_for_line(R"("cmd":"app_info")");
    ASSERT_TRUE(line.has_value()) << app.output();
    // 10 is the length of "[observe] ", so parsing starts at the JSON object that follows the
    // marker.
    json seen = json::parse(line->substr(line->find("[observe] ") + 10));
    EXPECT_EQ(seen["message"]["kind"], "invoke");
    ASSERT_EQ(seen["reply"]["ok"], true) << seen.dump();
    EXPECT_EQ(seen["reply"]["value"]["version"], "1.5.0");
}

TEST(PageBridge, CommandsAnswerAndFailuresRejectWithThePlainText) {
    json r = run_probe_page("index.html?probe=bridge", "bridge");
    EXPECT_EQ(r["android_to_background"], (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(r["uri_copy_in"],
              (json{{"ok", false}, {"error", "أندرويد فقط"}, {"type", "string"}}));
    // Argument checks answer with the plain message text, and the type field marks it as a string.
    EXPECT_EQ(r["missing_key"]["error"],
              "invalid args `uri` for command `uri_copy_in`: command uri_copy_in missing "
              "required key uri");
    EXPECT_EQ(r["missing_key"]["type"], "string");
    EXPECT_EQ(r["unknown_command"]["error"], "Command no_such_command not found");
    // A shell command that the main window may not call is refused with its own text, not the
    // unknown-command one.
    EXPECT_EQ(r["unknown_shell_command"]["error"], "الأمر window.hack غير مسموح للنافذة main");
    EXPECT_EQ(r["bad_message"], (json{{"ok", false}, {"error", "رسالة غير مفهومة من الصفحة"}}));
    EXPECT_EQ(r["not_an_object"], (json{{"ok", false}, {"error", "رسالة غير مفهومة من الصفحة"}}));
    EXPECT_EQ(r["args_at_depth_limit"], (json{{"ok", true}, {"value", nullptr}}));
    // One level past the nesting limit gets exactly the reply that a malformed message gets.
    EXPECT_EQ(r["args_beyond_depth_limit"], r["bad_message"]);
    // 20000 levels get the same refusal, and the probe still has to exit with 0 afterwards.
    EXPECT_EQ(r["args_20000_deep"], r["bad_message"]) << r["args_20000_deep"].dump();
    // All 40 calls sent together have to come back answered.
    EXPECT_EQ(r["many"], (json{{"count", 40}, {"answered", true}}));
    EXPECT_EQ(r["inner_size"], json::array({1280, 800}));
}

TEST(AppScheme, UnknownPathsAnswerIndexHtmlAndOnlyPagesCarryThePolicy) {
    json r = run_probe_page("index.html?probe=fetch", "fetch");
    const std::string policy =
        "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
        "font-src 'self' data:; script-src 'self'; connect-src 'self'";
    // A missing script, a missing nested path and the root all get index.html with status 200, a
    // text/html type and the full policy.
    for (const char* path : {"missing_script", "missing_nested", "root"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(r[path]["status"], 200);
        EXPECT_EQ(r[path]["is_index"], true);
        EXPECT_EQ(r[path]["type"], "text/html");
        EXPECT_EQ(r[path]["csp"], policy);
    }
    // Files that do exist keep their own type and carry no policy header.
    EXPECT_EQ(r["script"]["type"], "text/javascript");
    EXPECT_EQ(r["script"]["csp"], nullptr);
    EXPECT_EQ(r["script"]["is_index"], false);
    // connect-src keeps pages off the network.
    EXPECT_EQ(r["outside"]["ok"], false);
    // The page also has to run in a secure context where crypto.subtle is a function.
    EXPECT_EQ(r["secure_context"], true);
    EXPECT_EQ(r["subtle"], "function");
}

TEST(AppScheme, ThePolicyBlocksAnInlineScript) {
    json r = run_probe_page("csp.html", "csp");
    EXPECT_EQ(r["inline_ran"], false);
    // The report must list exactly one violation, the script-src-elem one.
    EXPECT_EQ(r["violations"], json::array({"script-src-elem"})) << r.dump();
}

TEST(Camera, TheApplicationsPagesGetTheCameraWithoutAsking) {
    TempFolders folders;
    // --mock-cameras gives the probe a camera, so the page's request must yield one video track
    // with no error and no prompt.
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=camera", "--mock-cameras"},
                         folders.environment());
    auto report = probe.wait_for_report("camera");
    ASSERT_TRUE(report.has_value()) << probe.output();
    EXPECT_EQ((*report)["error"], nullptr);
    EXPECT_EQ((*report)["video_tracks"], 1);
    EXPECT_EQ(probe.wait_exit(), 0) << probe.output();
}

TEST(FileDialog, AnOpenDialogHoldsNeitherThePageNorTheEndOfItsWindow) {
    json r = run_probe_page("index.html?probe=dialog", "dialog");
    // The dialog's call has not settled while it is open, yet a second call made meanwhile is
    // answered.
    EXPECT_EQ(r["settled_while_open"], false);
    EXPECT_EQ(r["during"], (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(r["bad_filters"]["error"],
              "invalid args `options` for command `dialog.open`: filters must be a sequence");
    EXPECT_EQ(r["bad_title"]["error"],
              "invalid args `options` for command `dialog.save`: title must be a string");
}

}  // namespace
}  // namespace dafrel::testing
