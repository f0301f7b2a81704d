#pragma once
#include "lib/window_actions.hh"
#include "shell_windows.hh"

namespace dafrel::shell {

// The GTK side of the window, event and dialog commands (their checks and answers are the
// dispatcher's). Main thread only.
class ShellCommands final : public WindowActions {
  public:
    explicit ShellCommands(ShellWindows& windows);

    void listen(std::string_view caller, const std::string& event) override;
    void unlisten(std::string_view caller, const std::string& event) override;
    void emit(std::string_view caller, const std::string& event, const Json& payload) override;
    void emit_to(std::string_view caller, std::string_view target, const std::string& event,
                 const Json& payload) override;
    bool is_fullscreen(std::string_view caller) override;
    void set_fullscreen(std::string_view caller, bool fullscreen) override;
    void set_title(std::string_view caller, const std::string& title) override;
    void destroy_later(std::string_view caller) override;
    void close_later(std::string_view caller) override;
    void show_file_dialog(std::string_view caller, FileDialogKind kind,
                          const DialogOptions& options, Responder answer) override;

  private:
    // The window whose page just called; it exists while its message is handled.
    WebWindow& window_of(std::string_view caller);

    ShellWindows& m_windows;
};

}  // namespace dafrel::shell
