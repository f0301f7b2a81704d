/*
 * Owns every WebWindow by label and routes page messages, events and close requests between them.
 * m_windows is touched on the main thread only. m_labels is guarded by a mutex so other threads
 * can ask whether a label exists. open_kitchen, kitchen_refocus and emit_to move their work onto
 * the main thread, and the first two block until it answers. A destroyed window leaves both sets
 * at once but is deleted a turn later.
 */
#include "shell_windows.hh"

#include <future>
#include <memory>
#include <type_traits>
#include <vector>

#include "kitchen_monitors.hh"
#include "lib/command_error.hh"
#include "lib/dispatcher.hh"
#include "main_thread.hh"
#include "script_text.hh"

namespace dafrel::shell {

ShellWindows::ShellWindows(WebKitWebContext* context, MessageHandler on_message,
                           std::function<void()> on_main_destroyed)
    : m_context(WEBKIT_WEB_CONTEXT(g_object_ref(context))),
      m_on_message(std::move(on_message)),
      m_on_main_destroyed(std::move(on_main_destroyed)) {}

ShellWindows::~ShellWindows() {
    // The windows go before the context reference they share is dropped.
    m_windows.clear();
    g_object_unref(m_context);
}

WebWindow& ShellWindows::create_window(const WindowOptions& options) {
    // A second request for a label returns the window already open and ignores the new options.
    if (auto* existing = find(options.label)) return *existing;
    auto window = std::make_unique<WebWindow>(*this, m_context, options);
    auto& created = *window;
    m_windows.emplace(options.label, std::move(window));
    // The label becomes visible to other threads only after the window is in m_windows.
    std::lock_guard lock(m_labels_mutex);
    m_labels.insert(options.label);
    return created;
}

WebWindow* ShellWindows::find(std::string_view label) {
    auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : it->second.get();
}

void ShellWindows::request_close(WebWindow& window) {
    std::string event(close_requested_event);
    // A page listening for close-requested decides for itself; any other window is destroyed at
    // once.
    if (window.listens(event)) {
        deliver(window, event, nullptr, window.label());
    } else {
        window.destroy();
    }
}

void ShellWindows::deliver(WebWindow& target, const std::string& event, const Json& payload,
                           const std::string& source_label) {
    if (target.listens(event)) target.run_script(host_event_script(event, payload, source_label));
}

void ShellWindows::broadcast(const std::string& event, const Json& payload,
                             const std::string& source_label) {
    for (auto& [label, window] : m_windows) deliver(*window, event, payload, source_label);
}

namespace {

std::vector<ScreenRect> all_monitors() {
    std::vector<ScreenRect> monitors;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return monitors;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        monitors.push_back({area.x, area.y, area.width, area.height});
    }
    return monitors;
}

// Runs `work` on the main thread and hands its answer, or its failure, to the calling thread.
template <typename Result>
Result on_main_thread_and_wait(std::function<Result()> work) {
    auto done = std::make_shared<std::promise<Result>>();
    auto answer = done->get_future();
    on_main_thread([work = std::move(work), done] {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                done->set_value();
            } else {
                done->set_value(work());
            }
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    // get() blocks until the work has run and rethrows its exception here. On the main thread
    // itself, on_main_thread runs the work at once, so the call does not wait on itself.
    return answer.get();
}

}  // namespace

// The automatic opening at sign-in and the settings button can arrive together: the test and
// the creation happen in one turn of the main loop, so there is never a second kitchen window.
std::string ShellWindows::open_kitchen_here(bool automatic) {
    if (auto* kitchen = find("kitchen")) {
        if (automatic) return "open";
        kitchen->present();
        return "focused";
    }
    auto* main = find("main");
    if (!main) throw CommandError("النافذة الرئيسية غير موجودة");
    const std::optional<ScreenRect> other = pick_second_monitor(main->monitor(), all_monitors());
    // An automatic opening with a single screen opens nothing; the settings button still opens the
    // window on the main screen.
    if (!other && automatic) return "no_second_screen";
    WindowOptions kitchen_options = kitchen_window_options();
    kitchen_options.init_scripts.insert(kitchen_options.init_scripts.end(),
                                        m_kitchen_init_scripts.begin(),
                                        m_kitchen_init_scripts.end());
    WebWindow& kitchen = create_window(kitchen_options);
    if (other) {
        // For a monitor at 1920,0 this gives 1970,50, so the window lands on that monitor before
        // it goes fullscreen there.
        kitchen.move_to(other->x + 50, other->y + 50);
        kitchen.set_fullscreen(true);
    }
    kitchen.show();
    return other ? "second_screen" : "opened";
}

void ShellWindows::refocus_main_here() {
    auto* main = find("main");
    auto* kitchen = find("kitchen");
    if (!main || !kitchen) return;
    // Both monitors are read at call time, so a window moved since it opened counts where it
    // stands now.
    if (should_refocus_main(main->monitor(), kitchen->monitor())) main->present();
}

std::string ShellWindows::open_kitchen(bool automatic) {
    return on_main_thread_and_wait<std::string>(
        [this, automatic] { return open_kitchen_here(automatic); });
}

void ShellWindows::kitchen_refocus() {
    on_main_thread_and_wait<void>([this] { refocus_main_here(); });
}

bool ShellWindows::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    {
        std::lock_guard lock(m_labels_mutex);
        // The label check answers the calling thread at once; delivery happens later on the main
        // thread.
        if (!m_labels.contains(label)) return false;
    }
    on_main_thread([this, label = std::string(label), event = std::string(event), payload] {
        // The window may have closed since; then the event has no page to go to.
        if (auto* window = find(label)) deliver(*window, event, payload, "host");
    });
    return true;
}

void ShellWindows::page_message(WebWindow& window, JSCValue* message,
                                WebKitScriptMessageReply* reply) {
    m_on_message(window, message, reply);
}

void ShellWindows::close_requested(WebWindow& window) { request_close(window); }

void ShellWindows::window_destroyed(WebWindow& window) {
    std::string label = window.label();
    {
        std::lock_guard lock(m_labels_mutex);
        m_labels.erase(label);
    }
    auto it = m_windows.find(label);
    // Keep the object until this signal has returned; GTK is still tearing the widget down.
    if (it != m_windows.end()) {
        auto* gone = it->second.release();
        m_windows.erase(it);
        // The label is already free, so a new window with the same label can be created before
        // this deletion runs.
        after_this_turn([gone] { delete gone; });
    }
    // For the main window this calls the handler given at construction; in run_app that handler
    // quits the loop.
    if (label == "main") m_on_main_destroyed();
}

}  // namespace dafrel::shell
