#pragma once
#include <string>
#include <string_view>

#include "command_outcome.hh"
#include "dialog_options.hh"

namespace dafrel {

// What the window, event and dialog commands do to the windows; `caller` is the label of the
// window whose page called. The web-view shell implements it with GTK. Main thread only.
class WindowActions {
  public:
    virtual ~WindowActions() = default;

    virtual void listen(std::string_view caller, const std::string& event) = 0;
    virtual void unlisten(std::string_view caller, const std::string& event) = 0;
    // To every page that listens.
    virtual void emit(std::string_view caller, const std::string& event, const Json& payload) = 0;
    // To one window's page when it listens; a window that is not open gets nothing.
    virtual void emit_to(std::string_view caller, std::string_view target, const std::string& event,
                         const Json& payload) = 0;

    virtual bool is_fullscreen(std::string_view caller) = 0;
    virtual void set_fullscreen(std::string_view caller, bool fullscreen) = 0;
    virtual void set_title(std::string_view caller, const std::string& title) = 0;
    // Both act on a later turn, after the answer, outside the page message that asked.
    virtual void destroy_later(std::string_view caller) = 0;
    // As the close button: a listening page hears it, any other window goes.
    virtual void close_later(std::string_view caller) = 0;

    // Answers later with the chosen path (a list for a multiple choice) or null when cancelled;
    // nothing when the caller's window goes first.
    virtual void show_file_dialog(std::string_view caller, FileDialogKind kind,
                                  const DialogOptions& options, Responder answer) = 0;
};

}  // namespace dafrel
