#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dafrel {

enum class CommandMode { sync, async };

// Which caller a command accepts; checked after the arguments were read.
enum class WindowRule { any, main_database, main_sales };

enum class ArgType { text, port, status, id, timeout_ms, boolean, params, bytes };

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

// The fixed table of every host command, in the documented order.
std::span<const CommandEntry> command_entries();

// Selection by name: length first, then byte-wise comparison. nullptr when unknown.
const CommandEntry* find_command(std::string_view name);

inline constexpr std::string_view main_database_window_text = "قاعدة البيانات للنافذة الرئيسية فقط";
inline constexpr std::string_view main_sales_window_text = "شبكة المحل لنافذة البيع فقط";

}  // namespace dafrel
