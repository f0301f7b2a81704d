/*
 * Implements the window actions against ShellWindows by label. Most commands find the caller's
 * window through window_of, which throws a CommandError when the window is gone. emit_to instead
 * skips a missing target silently. Destroying and closing are deferred to a later main-loop turn,
 * which looks the window up again by label.
 */
#include "shell_commands.hh"

#include "file_dialogs.hh"
#include "lib/command_error.hh"
#include "main_thread.hh"

namespace dafrel::shell {

ShellCommands::ShellCommands(ShellWindows& windows) : m_windows(windows) {}

WebWindow& ShellCommands::window_of(std::string_view caller) {
    WebWindow* window = m_windows.find(caller);
    if (!window) throw CommandError("النافذة " + std::string(caller) + " غير مفتوحة");
    return *window;
}

void ShellCommands::listen(std::string_view caller, const std::string& event) {
    window_of(caller).listen(event);
}

void ShellCommands::unlisten(std::string_view caller, const std::string& event) {
    window_of(caller).unlisten(event);
}

void ShellCommands::emit(std::string_view caller, const std::string& event, const Json& payload) {
    m_windows.broadcast(event, payload, std::string(caller));
}

void ShellCommands::emit_to(std::string_view caller, std::string_view target,
                            const std::string& event, const Json& payload) {
    // An unknown target is not an error; the event just has nowhere to go.
    if (auto* window = m_windows.find(target)) {
        m_windows.deliver(*window, event, payload, std::string(caller));
    }
}

bool ShellCommands::is_fullscreen(std::string_view caller) {
    return window_of(caller).is_fullscreen();
}

void ShellCommands::set_fullscreen(std::string_view caller, bool fullscreen) {
    window_of(caller).set_fullscreen(fullscreen);
}

void ShellCommands::set_title(std::string_view caller, const std::string& title) {
    window_of(caller).set_title(title);
}

void ShellCommands::destroy_later(std::string_view caller) {
    // The label is copied because the window may be gone by the later turn. A repeated request for
    // the same window then finds nothing and does nothing.
    after_this_turn([this, label = std::string(caller)] {
        if (auto* window = m_windows.find(label)) window->destroy();
    });
}

void ShellCommands::close_later(std::string_view caller) {
    after_this_turn([this, label = std::string(caller)] {
        if (auto* window = m_windows.find(label)) m_windows.request_close(*window);
    });
}

void ShellCommands::show_file_dialog(std::string_view caller, FileDialogKind kind,
                                     const DialogOptions& options, Responder answer) {
    shell::show_file_dialog(window_of(caller).gtk_window(), kind, options, std::move(answer));
}

}  // namespace dafrel::shell
