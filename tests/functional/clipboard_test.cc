// A copy from a page of the program, clicked as a person clicks, lands on the X clipboard in full:
// the order panel's "نسخ النص" relies on it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>

#include "program_run.hh"
#include "screen_shot.hh"

extern char** environ;

namespace dafrel::testing {
namespace {

// Runs xdotool with the arguments on the display named by DISPLAY; answers its exit code.
int xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (auto& text : args) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Clipboard, AClickedCopyPutsTheWholeArabicTextOnTheXClipboard) {
    PrivateDisplay display(1366, 900);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    TempFolders folders;
    EnvChanges env = folders.environment();
    env["DISPLAY"] = display.name();
    RunningProgram probe(SHELL_PROBE_EXE, {"--page=index.html?probe=clipboard"}, env);
    auto button = probe.wait_for_report("button", 60s);
    ASSERT_TRUE(button.has_value()) << probe.output();
    EXPECT_EQ((*button)["clipboard"], "function");

    // The main window sits centred at 1280 x 800 on this screen; the button near its corner.
    ASSERT_EQ(xdotool({"mousemove", "183", "130", "click", "1"}), 0);
    auto copied = probe.wait_for_report("copied", 20s);
    ASSERT_TRUE(copied.has_value()) << probe.output();
    ASSERT_EQ((*copied)["ok"], true) << copied->dump();

    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    ASSERT_NE(text, nullptr) << "nothing on the clipboard";
    std::string on_clipboard(text);
    g_free(text);
    EXPECT_EQ(on_clipboard, (*copied)["value"].get<std::string>());
}

}  // namespace
}  // namespace dafrel::testing
