#pragma once
#include <webkit2/webkit2.h>

#include "lib/dispatcher.hh"
#include "shell_commands.hh"
#include "web_window.hh"

namespace dafrel::shell {

// Reads one page message ({kind:"invoke"|"shell", cmd, args}) and routes it: host commands to
// the dispatcher (never run on the GTK thread), shell commands to ShellCommands. The caller's
// label comes from the window whose page sent it, never from the message.
class PageBridge {
  public:
    PageBridge(Dispatcher& dispatcher, ShellCommands& shell_commands);

    void handle(WebWindow& caller, JSCValue* message, WebKitScriptMessageReply* reply);

  private:
    Dispatcher& m_dispatcher;
    ShellCommands& m_shell_commands;
};

}  // namespace dafrel::shell
