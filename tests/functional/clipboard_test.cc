// The supplier order panel's "نسخ النص", opened from the clients page of the real program and
// clicked as a person clicks, puts the whole Arabic order on the X clipboard.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>

#include "page_run.hh"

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

TEST(Clipboard, TheOrderPanelsCopyPutsTheWholeArabicOrderOnTheXClipboard) {
    PageRun run("supplier_order.js");
    ASSERT_TRUE(run.started()) << "Xvfb did not start";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    RunningProgram& program = run.program();
    auto button = program.wait_for_report("button", 90s);
    ASSERT_TRUE(button.has_value()) << program.output();
    ASSERT_FALSE(button->contains("error")) << button->dump();
    EXPECT_EQ((*button)["clipboard"], "function");
    // One in stock and one delivered against a threshold of 5: the order refills to 10.
    EXPECT_EQ((*button)["message"],
              "مرحبًا مؤسسة النور، طلبية من بقالة التجربة:\n- سكر: 8 كيلو\nشكرًا لك.");

    // The main window sits centred at 1280 x 800 on this screen: its page starts at 43, 50.
    const int x = 43 + (*button)["x"].get<int>();
    const int y = 50 + (*button)["y"].get<int>();
    ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
    auto copied = program.wait_for_report("copied", 20s);
    ASSERT_TRUE(copied.has_value()) << program.output();
    ASSERT_EQ((*copied)["ok"], true) << copied->dump();

    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    ASSERT_NE(text, nullptr) << "nothing on the clipboard";
    std::string on_clipboard(text);
    g_free(text);
    EXPECT_EQ(on_clipboard, (*button)["message"].get<std::string>());
}

}  // namespace
}  // namespace dafrel::testing
