#include "command_table.hh"

#include <array>

namespace dafrel {
namespace {

using enum CommandMode;
using enum WindowRule;
using T = ArgType;

const std::vector<CommandEntry>& table() {
    static const std::vector<CommandEntry> entries = {
        {"app_info", sync, any, {}},
        {"db_open", sync, main_database, {{"path", T::text}}},
        {"db_run", sync, main_database, {{"sql", T::text}, {"params", T::params}}},
        {"db_all", sync, main_database, {{"sql", T::text}, {"params", T::params}}},
        {"db_close", sync, main_database, {}},
        {"db_vacuum_into", sync, main_database, {{"path", T::text}}},
        // File commands and the verify check serve only the backend, which lives in the main
        // window; the kitchen page never needs them.
        {"db_verify", sync, main_database, {{"path", T::text}}},
        {"fs_exists", sync, main_database, {{"path", T::text}}},
        {"fs_mkdir", sync, main_database, {{"path", T::text}}},
        {"fs_list", sync, main_database, {{"path", T::text}}},
        {"fs_size", sync, main_database, {{"path", T::text}}},
        {"fs_rename", sync, main_database, {{"from", T::text}, {"to", T::text}}},
        {"fs_remove", sync, main_database, {{"path", T::text}}},
        {"fs_copy", sync, main_database, {{"from", T::text}, {"to", T::text}}},
        {"fs_read_text", sync, main_database, {{"path", T::text}}},
        {"fs_write_text", sync, main_database, {{"path", T::text}, {"text", T::text}}},
        {"fs_write_bytes", sync, main_database, {{"path", T::text}, {"bytes", T::bytes}}},
        // A task of its own: a dead printer holds its call for seconds, never the ordered commands.
        {"print_network", async, any, {{"host", T::text}, {"port", T::port}, {"bytes", T::bytes}}},
        {"lan_start", sync, main_sales, {}},
        {"lan_stop", sync, main_sales, {}},
        {"lan_info", sync, any, {}},
        {"lan_reply", sync, main_sales, {{"id", T::id}, {"status", T::status}, {"body", T::text}}},
        {"lan_local_ips", async, any, {}},
        {"lan_fetch",
         async,
         any,
         {{"host", T::text},
          {"port", T::port},
          {"path", T::text},
          {"token", T::text},
          {"body", T::text},
          {"timeoutMs", T::timeout_ms}}},
        {"list_printers", async, any, {}},
        {"print_driver_raw", async, any, {{"printer", T::text}, {"bytes", T::bytes}}},
        {"open_kitchen", async, any, {{"auto", T::boolean}}},
        {"kitchen_refocus", async, any, {}},
        {"open_url", async, main_database, {{"url", T::text}}},
        {"android_to_background", async, any, {}},
        {"uri_copy_in", async, any, {{"uri", T::text}, {"path", T::text}}},
        {"uri_copy_out", async, any, {{"path", T::text}, {"uri", T::text}}},
    };
    return entries;
}

// Names grouped by length so a lookup compares only names of the caller's length.
struct LengthIndex {
    std::array<std::vector<const CommandEntry*>, 32> by_length;
    LengthIndex() {
        for (const auto& entry : table()) by_length.at(entry.name.size()).push_back(&entry);
    }
};

}  // namespace

std::span<const CommandEntry> command_entries() { return table(); }

const CommandEntry* find_command(std::string_view name) {
    static const LengthIndex index;
    if (name.size() >= index.by_length.size()) return nullptr;
    for (const CommandEntry* entry : index.by_length[name.size()]) {
        if (entry->name == name) return entry;
    }
    return nullptr;
}

}  // namespace dafrel
