// The shell's window, event and dialog commands through the dispatcher, against stand-in
// windows that record what the commands asked of them.
#include <gtest/gtest.h>

#include "host.hh"

namespace dafrel {
namespace {

// Plays both window interfaces at once. Each override appends "what caller detail" to `calls`.
// is_fullscreen answers true so its result can be checked, and show_file_dialog keeps the
// responder so a test can answer later.
class RecordingWindows final : public WindowActions, public WindowHost {
  public:
    void listen(std::string_view caller, const std::string& event) override {
        log("listen", caller, event);
    }
    void unlisten(std::string_view caller, const std::string& event) override {
        log("unlisten", caller, event);
    }
    void emit(std::string_view caller, const std::string& event, const Json& payload) override {
        log("emit", caller, event + " " + payload.dump());
    }
    void emit_to(std::string_view caller, std::string_view target, const std::string& event,
                 const Json& payload) override {
        log("emit_to", caller, std::string(target) + " " + event + " " + payload.dump());
    }
    bool is_fullscreen(std::string_view caller) override {
        log("is_fullscreen", caller, "");
        return true;
    }
    void set_fullscreen(std::string_view caller, bool fullscreen) override {
        log("set_fullscreen", caller, fullscreen ? "true" : "false");
    }
    void set_title(std::string_view caller, const std::string& title) override {
        log("set_title", caller, title);
    }
    void destroy_later(std::string_view caller) override { log("destroy_later", caller, ""); }
    void close_later(std::string_view caller) override { log("close_later", caller, ""); }
    void show_file_dialog(std::string_view caller, FileDialogKind kind,
                          const DialogOptions& options, Responder answer) override {
        log(kind == FileDialogKind::open ? "open_dialog" : "save_dialog", caller,
            options.title + (options.multiple ? " multiple" : ""));
        // Holding the responder instead of calling it leaves the dialog command pending until the
        // test calls it.
        dialog_answer = std::move(answer);
    }

    std::string open_kitchen(bool automatic) override {
        // The kitchen calls have no caller, so their entries carry an empty caller between two
        // spaces, as in "open_kitchen  auto".
        log("open_kitchen", "", automatic ? "auto" : "asked");
        return "opened";
    }
    void kitchen_refocus() override { log("kitchen_refocus", "", ""); }
    // This overload returns false and records nothing, so it never shows up in `calls`.
    bool emit_to(std::string_view, std::string_view, const Json&) override { return false; }

    std::vector<std::string> calls;
    Responder dialog_answer;

  private:
    // An empty detail adds nothing, but the separator before the caller is always written, which
    // is why "kitchen_refocus " ends in a space.
    void log(std::string_view what, std::string_view caller, const std::string& detail) {
        calls.push_back(std::string(what) + " " + std::string(caller) +
                        (detail.empty() ? "" : " " + detail));
    }
};

struct WithWindows {
    // The same recorder serves as both the actions and the host.
    WithWindows() { host.attach_windows(windows, windows); }

    // Runs the command synchronously in the shell family, from the main window unless another is
    // named.
    CommandOutcome shell(const std::string& name, Json args, const std::string& window = "main") {
        return host.dispatcher.run_now({name, std::move(args), window, CommandFamily::shell});
    }

    // `windows` is declared before `host`, so it is built first and destroyed last, and outlives
    // the host that was handed it.
    RecordingWindows windows;
    Host host;
};

struct ActionCase {
    std::string name;
    Json args;
    std::string window;
    Json value;
    std::string recorded;
};

// Failure messages then name the case by command and window instead of dumping its bytes.
void PrintTo(const ActionCase& c, std::ostream* out) { *out << c.name << " from " << c.window; }

class WindowCommandActions : public ::testing::TestWithParam<ActionCase> {};

// Each case expects exactly one recorded call, naming the window that issued the command. The
// answer must match the recorder's return, or null for commands that return nothing.
TEST_P(WindowCommandActions, ActOnTheCallersWindowAndAnswer) {
    WithWindows w;
    const auto& c = GetParam();
    auto outcome = w.shell(c.name, c.args, c.window);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, c.value);
    EXPECT_EQ(w.windows.calls, std::vector<std::string>{c.recorded});
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowCommandActions,
    ::testing::Values(
        ActionCase{"event.listen",
                   {{"event", "kitchen:set"}},
                   "kitchen",
                   nullptr,
                   "listen kitchen kitchen:set"},
        ActionCase{"event.unlisten",
                   {{"event", "kitchen:set"}},
                   "main",
                   nullptr,
                   "unlisten main kitchen:set"},
        ActionCase{"event.emit",
                   {{"event", "kitchen:pull"}, {"payload", {{"n", 1}}}},
                   "kitchen",
                   nullptr,
                   R"(emit kitchen kitchen:pull {"n":1})"},
        // A payload left out goes as null.
        ActionCase{"event.emit",
                   {{"event", "kitchen:pull"}},
                   "main",
                   nullptr,
                   "emit main kitchen:pull null"},
        ActionCase{"event.emit_to",
                   {{"target", "kitchen"}, {"event", "kitchen:tickets"}, {"payload", {1, 2}}},
                   "main",
                   nullptr,
                   "emit_to main kitchen kitchen:tickets [1,2]"},
        ActionCase{"window.is_fullscreen", Json::object(), "kitchen", true,
                   "is_fullscreen kitchen"},
        ActionCase{"window.set_fullscreen",
                   {{"fullscreen", false}},
                   "kitchen",
                   nullptr,
                   "set_fullscreen kitchen false"},
        ActionCase{"window.set_title", {{"title", "دفتر"}}, "main", nullptr, "set_title main دفتر"},
        ActionCase{"window.destroy", Json::object(), "main", nullptr, "destroy_later main"},
        ActionCase{"window.close", Json::object(), "main", nullptr, "close_later main"}));

// The host-only event is refused both when broadcast and when aimed at a window. The check is that
// no window method runs in either case.
TEST(WindowCommands, AHostOnlyEventIsRefusedWhicheverWayItIsSent) {
    WithWindows w;
    for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
             {"event.emit", {{"event", "lan:request"}}},
             {"event.emit_to", {{"target", "main"}, {"event", "lan:request"}}}}) {
        SCOPED_TRACE(name);
        auto outcome = w.shell(name, args, "kitchen");
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, "الحدث lan:request يرسله المضيف وحده");
    }
    EXPECT_TRUE(w.windows.calls.empty());
}

TEST(WindowCommands, AFileDialogAnswersLaterWithTheChoice) {
    WithWindows w;
    std::vector<CommandOutcome> answers;
    // dispatch answers through the callback, not a return value. For a dialog, the answer comes
    // only once the recorded responder is called.
    w.host.dispatcher.dispatch(
        {"dialog.open",
         {{"options", {{"title", "اختر"}, {"multiple", true}}}},
         "main",
         CommandFamily::shell},
        [&answers](CommandOutcome outcome) { answers.push_back(std::move(outcome)); });
    EXPECT_EQ(w.windows.calls, std::vector<std::string>{"open_dialog main اختر multiple"});
    // The dialog is shown but the command is still unanswered at this point.
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(w.windows.dialog_answer);
    w.windows.dialog_answer(CommandOutcome::success(Json::array({"/tmp/a.csv"})));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].value, Json::array({"/tmp/a.csv"}));
}

TEST(WindowCommands, MalformedDialogOptionsAreRefusedBeforeAnythingIsShown) {
    WithWindows w;
    struct Case {
        std::string name;
        Json options;
        std::string error;
    };
    // Each case breaks one rule of the options map: filters must be a sequence, the title a
    // string, options a map, and each filter needs its extensions.
    for (const auto& c : std::vector<Case>{
             {"dialog.open",
              {{"filters", "xlsx"}},
              "invalid args `options` for command `dialog.open`: filters must be a sequence"},
             {"dialog.save",
              {{"title", 5}},
              "invalid args `options` for command `dialog.save`: title must be a string"},
             {"dialog.open", 5, "invalid args `options` for command `dialog.open`: expected a map"},
             {"dialog.open",
              {{"filters", {{{"name", "x"}}}}},
              "invalid args `options` for command `dialog.open`: each filter needs a sequence of "
              "extensions"},
         }) {
        SCOPED_TRACE(c.error);
        auto outcome = w.shell(c.name, {{"options", c.options}});
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, c.error);
    }
    // No dialog was shown for any case, so validation must run before show_file_dialog.
    EXPECT_TRUE(w.windows.calls.empty());
}

TEST(WindowCommands, TheKitchenCommandsGoToTheWindows) {
    WithWindows w;
    // These two commands are sent without the shell family used above, and still reach the
    // recorder. The "auto" flag arrives as automatic, logged as "auto".
    auto opened = w.host.dispatcher.run_now({"open_kitchen", {{"auto", true}}, "main"});
    EXPECT_EQ(opened.value, "opened");
    auto refocused = w.host.dispatcher.run_now({"kitchen_refocus", Json::object(), "kitchen"});
    EXPECT_TRUE(refocused.ok);
    EXPECT_EQ(w.windows.calls,
              (std::vector<std::string>{"open_kitchen  auto", "kitchen_refocus "}));
}

}  // namespace
}  // namespace dafrel
