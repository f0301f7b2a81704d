#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dafrel {

// sync: one after another in arrival order on the dispatcher's worker; async: each on a task of
// its own; main_thread: at once on the thread that delivers the page's message (the windows'),
// and may answer later.
enum class CommandMode { sync, async, main_thread };

// Which caller a command accepts. The own host commands take any window or check for the main
// one after their arguments were read; the shell's commands are granted per window, and a window
// without the grant does not see the command at all.
enum class WindowRule {
    any,
    main_database,
    main_sales,
    granted_to_main,
    granted_to_kitchen,
    granted_to_both,
};

// The two ways a page reaches the host: its own commands, and the shell's window, event and
// dialog commands.
enum class CommandFamily { own, shell };

// `text` ends up in C strings (SQL, host names), so a NUL byte in it is refused; `path` is such a
// text naming a file or folder from the root: a relative one would resolve against whatever
// folder the program was started from. `payload` is file or message contents, passed on with its
// length and free to hold any character. `timeout_ms`: a u64 taken as at most a day, so a wait
// from a caller never overflows the clock's sums. optional_value: any JSON value, null when the
// key is missing.
enum class ArgType {
    text,
    path,
    payload,
    port,
    status,
    id,
    timeout_ms,
    boolean,
    params,
    bytes,
    optional_value
};

struct ArgEntry {
    std::string_view key;
    ArgType type;
};

struct CommandEntry {
    std::string_view name;
    CommandMode mode;
    WindowRule window;
    std::vector<ArgEntry> args;
};

CommandFamily family_of(const CommandEntry& entry);

// False only for a shell command the window has no grant for.
bool is_granted(const CommandEntry& entry, std::string_view window);

// Names grouped by family and length, so a lookup compares only names of the caller's length.
// Refuses a name listed twice.
class CommandIndex {
  public:
    explicit CommandIndex(std::span<const CommandEntry> entries);
    const CommandEntry* find(std::string_view name, CommandFamily family) const;

  private:
    static constexpr std::size_t longest = 32;
    std::array<std::array<std::vector<const CommandEntry*>, longest>, 2> m_by_length;
};

// The fixed table of every host command: the own ones in the documented order, then the shell's.
std::span<const CommandEntry> command_entries();

// Selection by name within a family: length first, then byte-wise comparison. nullptr when
// unknown.
const CommandEntry* find_command(std::string_view name, CommandFamily family = CommandFamily::own);

inline constexpr std::string_view main_database_window_text = "قاعدة البيانات للنافذة الرئيسية فقط";
inline constexpr std::string_view main_sales_window_text = "شبكة المحل لنافذة البيع فقط";
inline constexpr std::string_view relative_path_text = "مسار الملف يجب أن يكون كاملاً من جذر القرص";

}  // namespace dafrel
