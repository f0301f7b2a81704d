#pragma once
#include <webkit2/webkit2.h>

#include "lib/dispatcher.hh"
#include "quiet_memory_release.hh"
#include "web_window.hh"

namespace dafrel::shell {

// Reads one page message ({kind:"invoke"|"shell", cmd, args}) and hands it to the dispatcher:
// "invoke" names an own host command (never run on the GTK thread), "shell" a window, event or
// dialog command. The caller's label comes from the window whose page sent it, never from the
// message.
class PageBridge {
  public:
    explicit PageBridge(Dispatcher& dispatcher);

    void handle(WebWindow& caller, JSCValue* message, WebKitScriptMessageReply* reply);

  private:
    Dispatcher& m_dispatcher;
    QuietMemoryRelease m_memory_release;
};

}  // namespace dafrel::shell
