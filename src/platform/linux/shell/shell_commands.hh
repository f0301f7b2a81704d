#pragma once
#include <functional>
#include <map>
#include <string>

#include "lib/dispatcher.hh"
#include "shell_windows.hh"

namespace dafrel::shell {

using ShellAnswer = std::function<void(CommandOutcome)>;

// The shell's own commands for pages: window events, the calling window, file dialogs. Each
// window may call only the commands granted to its label. Main thread only.
class ShellCommands {
  public:
    explicit ShellCommands(ShellWindows& windows);

    // Answers through `answer` exactly once, now or later (dialogs).
    void run(WebWindow& caller, const std::string& name, const Json& args, ShellAnswer answer);

  private:
    struct Call {
        WebWindow& caller;
        const CommandArgs& args;
        const Json& raw_args;
        ShellAnswer& answer;
    };
    using Handler = std::function<void(Call&)>;

    void add(std::string_view name, std::vector<ArgEntry> args, Handler handler);

    ShellWindows& m_windows;
    std::map<std::string, std::pair<CommandEntry, Handler>, std::less<>> m_table;
};

}  // namespace dafrel::shell
