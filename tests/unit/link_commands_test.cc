/*
 * Tests the open_url command and the is_allowed_link check it relies on. A parameterised table
 * sends URLs through is_allowed_link. When DAFREL_OPEN_URL_LOG is set, each accepted link is
 * appended to that file and nothing is started. Without it, a shell script named xdg-open is put
 * first on PATH; it records its pid and its arguments in its own folder and waits for a release
 * file. That lets the tests check that the link arrives as exactly one argument, when the command
 * answers, and that the ended process is reaped.
 */
#include "link_commands.hh"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "command_test_support.hh"

namespace dafrel {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

// One row of the table: a label for test output, the URL, and whether is_allowed_link must accept
// it.
struct LinkCase {
    std::string label;
    std::string url;
    bool allowed;
};

// gtest prints the label for a parameter instead of its fields, so the 60000-character link does
// not flood failure output.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.label; }

std::vector<LinkCase> link_cases() {
    std::vector<LinkCase> cases = {
        {"https", "https://example.invalid/a?b=1", true},
        {"http", "http://example.invalid/", false},
        {"upper-case scheme", "HTTPS://example.invalid/", false},
        {"scheme not at the start", "xhttps://example.invalid/", false},
        {"empty", "", false},
        {"bare scheme", "https://", true},
        {"double quote", "https://example.invalid/\"x", false},
        {"single quote and shell signs", "https://example.invalid/'$(id)`x`;|&", true},
        {"NUL", std::string("https://example.invalid/\0x", 26), false},
        {"ESC", "https://example.invalid/\x1b[0m", false},
        {"unit separator", "https://example.invalid/\x1f", false},
        {"DEL", "https://example.invalid/\x7f", false},
        {"Arabic text", "https://example.invalid/?text=مرحبًا", true},
        {"zero-width space is not white space", "https://example.invalid/\u200b", true},
        {"long valid link", "https://example.invalid/?text=" + std::string(60000, 'a'), true},
    };
    // Every character with Unicode's White_Space property.
    const std::pair<const char*, const char*> white_space[] = {
        {"U+0009", "\t"},     {"U+000A", "\n"},     {"U+000B", "\v"},     {"U+000C", "\f"},
        {"U+000D", "\r"},     {"U+0020", " "},      {"U+0085", "\u0085"}, {"U+00A0", "\u00a0"},
        {"U+1680", "\u1680"}, {"U+2000", "\u2000"}, {"U+2001", "\u2001"}, {"U+2002", "\u2002"},
        {"U+2003", "\u2003"}, {"U+2004", "\u2004"}, {"U+2005", "\u2005"}, {"U+2006", "\u2006"},
        {"U+2007", "\u2007"}, {"U+2008", "\u2008"}, {"U+2009", "\u2009"}, {"U+200A", "\u200a"},
        {"U+2028", "\u2028"}, {"U+2029", "\u2029"}, {"U+202F", "\u202f"}, {"U+205F", "\u205f"},
        {"U+3000", "\u3000"}};
    for (const auto& [name, space] : white_space) {
        // The space goes between "a" and "b", so each row tests white space inside the link rather
        // than at its end.
        cases.push_back({name, std::string("https://example.invalid/a") + space + "b", false});
    }
    return cases;
}

class LinkCheck : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkCheck, AllowsOnlyCleanHttpsLinks) {
    EXPECT_EQ(is_allowed_link(GetParam().url), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Table, LinkCheck, ::testing::ValuesIn(link_cases()));

// A headless host whose links go to a log file.
struct LoggingHost {
    TempFolder folder;
    // Members are built in declaration order, so the log path exists before the variable is set
    // and the variable is set before the host is built; they are destroyed in reverse order.
    std::string log = folder.path("links.log");
    ScopedEnvironment log_variable{"DAFREL_OPEN_URL_LOG", log.c_str()};
    CommandHost host;

    CommandOutcome open(const std::string& url, const std::string& window = "main") {
        // The window defaults to "main", which the refusal tests change to reach the
        // main-window-only error.
        return host.call("open_url", {{"url", url}}, window);
    }
};

TEST(OpenUrl, WithTheLogVariableEachLinkIsALineOfTheLog) {
    LoggingHost h;
    ASSERT_TRUE(h.open("https://example.invalid/one").ok);
    ASSERT_TRUE(h.open("https://example.invalid/two?text=%D9%85").ok);
    // Each accepted link becomes one line ending in a newline, in call order.
    EXPECT_EQ(read_raw_file(h.log),
              "https://example.invalid/one\nhttps://example.invalid/two?text=%D9%85\n");
}

TEST(OpenUrl, RefusedLinksAndOtherWindowsLeaveTheLogUntouched) {
    LoggingHost h;
    EXPECT_EQ(h.open("http://example.invalid/").error, "رابط غير مسموح");
    EXPECT_EQ(h.open("https://example.invalid/a b").error, "رابط غير مسموح");
    EXPECT_EQ(h.open("https://example.invalid/\x1b").error, "رابط غير مسموح");
    EXPECT_EQ(h.open("https://example.invalid/", "kitchen").error,
              "قاعدة البيانات للنافذة الرئيسية فقط");
    // None of the refused calls, including the one from another window, created the log file.
    EXPECT_FALSE(std::filesystem::exists(h.log));
}

TEST(OpenUrl, ALogThatCannotBeWrittenAnswersTheSystemText) {
    TempFolder folder;
    // The subfolder "missing" does not exist, so the log file cannot be created and the call fails
    // with the system's error text.
    std::string log = folder.path("missing/links.log");
    ScopedEnvironment log_variable("DAFREL_OPEN_URL_LOG", log.c_str());
    CommandHost host;
    auto outcome = host.call("open_url", {{"url", "https://example.invalid/"}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "الملف أو المجلد غير موجود (os error 2)");
}

// The process's state letter from /proc ('Z' for a zombie), or 0 once it is gone.
char process_state(int pid) {
    auto stat = read_raw_file("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return 0;
    // The command name sits in parentheses and may itself contain ')', so the last ')' is searched
    // for; the state letter follows one space after it.
    auto close = stat->rfind(')');
    // A stat file with no ')' or too short to hold the letter yields '?', which callers treat as
    // "still there".
    return close == std::string::npos || close + 2 >= stat->size() ? '?' : (*stat)[close + 2];
}

// Waits up to 10 s for the process to be gone (ended and reaped); true when it is.
bool wait_until_gone(int pid) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // A zombie keeps its /proc entry, so this returns true only after the process has been reaped,
    // not merely ended.
    while (process_state(pid) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Runs until the test lets it go (or gives up after 20 s, so a failed test leaves nothing behind).
const std::string run_until_released =
    "i=0\n"
    "while [ ! -e release ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";

// A stand-in xdg-open first on PATH: it records its pid and then its arguments, then runs `ending`.
class StandInOpener {
  public:
    // Prepending the folder makes this script the xdg-open that PATH lookup finds first.
    explicit StandInOpener(const std::string& ending = run_until_released)
        : m_path(folder.root() + ":" + std::getenv("PATH")) {
        // The script works inside the folder. It writes to a .tmp file and renames it, so wait_for
        // never reads half a file. It prints the argument count, then one argument per line.
        std::string script =
            "#!/bin/sh\n"
            "cd '" +
            folder.root() +
            "'\n"
            "echo $$ > pid.tmp && mv pid.tmp pid\n"
            "printf '%s\\n' \"$#\" \"$@\" >> args.tmp && mv args.tmp args\n" +
            ending;
        write_raw_file(folder.path("xdg-open"), script);
        // Mode 0755 makes the script executable so it can be started from PATH.
        chmod(folder.path("xdg-open").c_str(), 0755);
    }
    // Lets a running stand-in go and waits for it, so it never outlives its folder.
    ~StandInOpener() {
        // The folder member is destroyed after this body, so the process has ended before its
        // files go.
        release();
        if (auto pid = read_raw_file(folder.path("pid"))) wait_until_gone(std::stoi(*pid));
    }

    // Waits for a file the stand-in writes; nullopt when it never came.
    std::optional<std::string> wait_for(const std::string& name) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // Polls every 10 ms for up to 10 s.
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto contents = read_raw_file(folder.path(name))) return contents;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }
    void release() { write_raw_file(folder.path("release"), ""); }

    TempFolder folder;
    std::string m_path;
};

TEST(OpenUrl, StartsXdgOpenWithTheLinkAsItsOneArgumentAndDoesNotWaitForIt) {
    StandInOpener opener;
    ScopedEnvironment path("PATH", opener.m_path.c_str());
    ScopedEnvironment no_log("DAFREL_OPEN_URL_LOG", nullptr);
    CommandHost host;
    // The quotes, $( ), backquotes and | must reach the opener verbatim as a single argument; any
    // shell parsing would split or expand them.
    const std::string url = "https://example.invalid/a?text=%20x&y='$(id)`z`;|*";

    auto outcome = host.call("open_url", {{"url", url}});
    ASSERT_TRUE(outcome.ok) << outcome.error;

    auto pid_text = opener.wait_for("pid");
    ASSERT_TRUE(pid_text.has_value()) << "the stand-in never started";
    int pid = std::stoi(*pid_text);
    EXPECT_EQ(opener.wait_for("args"), "1\n" + url + "\n");
    char state = process_state(pid);
    // The opener is still waiting for release, so a live state here shows the command answered
    // without waiting for it.
    EXPECT_TRUE(state != 0 && state != 'Z') << "the stand-in had ended before it was let go";

    opener.release();
    // Once released, the opener ends; if nothing reaps it, it would stay in state 'Z' and
    // wait_until_gone would time out.
    EXPECT_TRUE(wait_until_gone(pid))
        << "the ended stand-in was left as a zombie: state " << process_state(pid);
}

TEST(OpenUrl, WithTheLogVariableNothingIsStarted) {
    StandInOpener opener;
    ScopedEnvironment path("PATH", opener.m_path.c_str());
    // Released up front so the one real start ends at once.
    opener.release();
    {
        LoggingHost h;
        ASSERT_TRUE(h.open("https://example.invalid/logged-1").ok);
        ASSERT_TRUE(h.open("https://example.invalid/logged-2").ok);
    }
    // The inner block has already destroyed its LoggingHost; the variable is now unset so the next
    // host starts the opener.
    ScopedEnvironment no_log("DAFREL_OPEN_URL_LOG", nullptr);
    CommandHost host;
    ASSERT_TRUE(host.call("open_url", {{"url", "https://example.invalid/opened"}}).ok);
    // Only the link opened without the variable ever reached the stand-in.
    EXPECT_EQ(opener.wait_for("args"), "1\nhttps://example.invalid/opened\n");
}

struct OpenerEnd {
    std::string label;
    std::string ending;  // of the stand-in's script
    // How long the link opener waits for xdg-open before answering.
    std::chrono::milliseconds moment;
    std::string error;  // empty: the link counts as opened
    bool still_running;
};

void PrintTo(const OpenerEnd& c, std::ostream* out) { *out << c.label; }

const std::string not_opened = "لم يُفتح الرابط: لم يجد الجهاز متصفحًا يفتحه";

// An opener that ends answers when it ends, so its moment is long; one that stays is let go only
// after the answer, so a short moment does.
const OpenerEnd opener_ends[] = {
    {"no method available", "exit 3\n", 60s, not_opened + " (xdg-open exit status 3)", false},
    {"action failed", "exit 4\n", 60s, not_opened + " (xdg-open exit status 4)", false},
    {"killed", "kill -9 $$\n", 60s, not_opened + " (xdg-open ended by signal 9)", false},
    {"handed over and ended", "exit 0\n", 60s, "", false},
    {"runs the browser itself", run_until_released, 100ms, "", true},
};

class OpenerEnds : public ::testing::TestWithParam<OpenerEnd> {};

TEST_P(OpenerEnds, TheAnswerSaysWhetherTheLinkWentOut) {
    const OpenerEnd& c = GetParam();
    StandInOpener opener(c.ending);
    ScopedEnvironment path("PATH", opener.m_path.c_str());
    ScopedEnvironment no_log("DAFREL_OPEN_URL_LOG", nullptr);
    // The host is built directly rather than through CommandHost so each case can give the link
    // opener its own moment.
    Host host(platform::make_system_spooler(), platform::make_system_link_opener(c.moment));
    const std::string url = "https://example.invalid/?text=%D9%85";

    auto outcome = host.dispatcher.run_now({"open_url", {{"url", url}}, "main"});
    EXPECT_EQ(outcome.ok, c.error.empty()) << outcome.error;
    EXPECT_EQ(outcome.error, c.error);

    auto pid_text = opener.wait_for("pid");
    ASSERT_TRUE(pid_text.has_value()) << "the stand-in never started";
    EXPECT_EQ(opener.wait_for("args"), "1\n" + url + "\n");
    // An ended opener was reaped before the answer; a staying one runs on.
    char state = process_state(std::stoi(*pid_text));
    if (c.still_running) {
        EXPECT_TRUE(state != 0 && state != 'Z') << "state " << state;
    } else {
        // State 0 means the ended opener was already reaped when the answer came back.
        EXPECT_EQ(state, 0) << "state " << state;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OpenerEnds, ::testing::ValuesIn(opener_ends));

TEST(OpenUrl, AnOpenerThatCannotStartAnswersTheSystemText) {
    TempFolder empty;
    // An empty folder as the whole PATH means no xdg-open can be found, so starting it fails with
    // the system's error text.
    ScopedEnvironment path("PATH", empty.root().c_str());
    ScopedEnvironment no_log("DAFREL_OPEN_URL_LOG", nullptr);
    CommandHost host;
    auto outcome = host.call("open_url", {{"url", "https://example.invalid/"}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "الملف أو المجلد غير موجود (os error 2)");
}

}  // namespace
}  // namespace dafrel
