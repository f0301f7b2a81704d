#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/command_args.hh"
#include "lib/window_host.hh"
#include "web_window.hh"

namespace dafrel::shell {

inline constexpr std::string_view close_requested_event = "window:close-requested";

// The program's windows by label, the window events between their pages, and close requests.
// Everything but the WindowHost members runs on the main thread.
class ShellWindows final : public WindowHost, public WebWindow::Owner {
  public:
    using MessageHandler =
        std::function<void(WebWindow&, JSCValue* message, WebKitScriptMessageReply* reply)>;

    ShellWindows(WebKitWebContext* context, MessageHandler on_message,
                 std::function<void()> on_main_destroyed);
    ~ShellWindows() override;

    // Creates the window of the label of its options, or answers the one that already exists.
    WebWindow& create_window(const WindowOptions& options);
    WebWindow* find(std::string_view label);

    // A close request: a page that listens to the close event gets it and keeps its window
    // (it destroys the window itself later); any other window is destroyed at once.
    void request_close(WebWindow& window);

    // Hands an event to one page (only when it listens) or to every listening page.
    void deliver(WebWindow& target, const std::string& event, const Json& payload,
                 const std::string& source_label);
    void broadcast(const std::string& event, const Json& payload, const std::string& source_label);

    // Scripts the test probe adds to the kitchen window; call before any window exists.
    void set_kitchen_init_scripts(std::vector<std::string> scripts) {
        m_kitchen_init_scripts = std::move(scripts);
    }

    // Finds or creates the kitchen window in one step; main thread only.
    std::string open_kitchen_here(bool automatic);
    void refocus_main_here();

    // WindowHost: callable from any thread.
    std::string open_kitchen(bool automatic) override;
    void kitchen_refocus() override;
    bool emit_to(std::string_view label, std::string_view event, const Json& payload) override;

    // WebWindow::Owner
    void page_message(WebWindow& window, JSCValue* message,
                      WebKitScriptMessageReply* reply) override;
    void close_requested(WebWindow& window) override;
    void window_destroyed(WebWindow& window) override;

  private:
    WebKitWebContext* m_context;
    MessageHandler m_on_message;
    std::function<void()> m_on_main_destroyed;
    std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> m_windows;
    std::vector<std::string> m_kitchen_init_scripts;

    // Labels of the open windows, for callers on other threads.
    mutable std::mutex m_labels_mutex;
    std::set<std::string, std::less<>> m_labels;
};

}  // namespace dafrel::shell
