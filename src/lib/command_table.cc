#include "command_table.hh"

#include <stdexcept>
#include <string>

namespace dafrel {
namespace {

using enum CommandMode;
using enum WindowRule;
using T = ArgType;

const std::vector<CommandEntry>& table() {
    static const std::vector<CommandEntry> entries = {
        {"app_info", sync, any, {}},
        {"db_open", sync, main_database, {{"path", T::path}}},
        {"db_run", sync, main_database, {{"sql", T::text}, {"params", T::params}}},
        {"db_all", sync, main_database, {{"sql", T::text}, {"params", T::params}}},
        {"db_close", sync, main_database, {}},
        // A task of its own on a connection of its own: a backup's snapshot of a large shop never
        // holds the sales' statements.
        {"db_vacuum_into", async, main_database, {{"path", T::path}}},
        // File commands and the verify check serve only the backend, which lives in the main
        // window; the kitchen page never needs them. The check reads only the file it is given,
        // on a connection of its own: a task of its own, so checking a large snapshot never
        // holds the sales' statements.
        {"db_verify", async, main_database, {{"path", T::path}}},
        // Read on connections of their own, like the check: a snapshot's facts for the start
        // screen and the rotation, and the start's bounded look at the live file beside the sales.
        {"db_facts", async, main_database, {{"path", T::path}}},
        {"db_quick_check", async, main_database, {{"path", T::path}, {"timeoutMs", T::timeout_ms}}},
        {"fs_exists", sync, main_database, {{"path", T::path}}},
        {"fs_mkdir", sync, main_database, {{"path", T::path}}},
        {"fs_list", sync, main_database, {{"path", T::path}}},
        {"fs_size", sync, main_database, {{"path", T::path}}},
        {"fs_free_space", sync, main_database, {{"path", T::path}}},
        {"fs_rename", sync, main_database, {{"from", T::path}, {"to", T::path}}},
        {"fs_remove", sync, main_database, {{"path", T::path}}},
        // A task of its own: copying a large snapshot to a stick never holds the sales' statements.
        {"fs_copy", async, main_database, {{"from", T::path}, {"to", T::path}}},
        {"fs_read_text", sync, main_database, {{"path", T::path}}},
        {"fs_write_text",
         sync,
         main_database,
         {{"path", T::path}, {"text", T::payload}, {"kept", T::optional_value}}},
        {"fs_write_bytes", sync, main_database, {{"path", T::path}, {"bytes", T::bytes}}},
        // A task of its own: a dead printer holds its call for seconds, never the ordered commands.
        {"print_network", async, any, {{"host", T::text}, {"port", T::port}, {"bytes", T::bytes}}},
        {"lan_start", sync, main_sales, {}},
        {"lan_stop", sync, main_sales, {}},
        {"lan_info", sync, any, {}},
        {"lan_reply",
         sync,
         main_sales,
         {{"id", T::id}, {"status", T::status}, {"body", T::payload}}},
        {"lan_local_ips", async, any, {}},
        {"lan_fetch",
         async,
         any,
         {{"host", T::text},
          {"port", T::port},
          {"path", T::text},
          {"token", T::text},
          {"body", T::payload},
          {"timeoutMs", T::timeout_ms}}},
        {"list_printers", async, any, {}},
        {"print_driver_raw", async, any, {{"printer", T::text}, {"bytes", T::bytes}}},
        {"open_kitchen", async, any, {{"auto", T::boolean}}},
        {"kitchen_refocus", async, any, {}},
        {"open_url", async, main_database, {{"url", T::text}}},
        {"android_to_background", async, any, {}},
        {"uri_copy_in", async, any, {{"uri", T::text}, {"path", T::path}}},
        {"uri_copy_out", async, any, {{"path", T::path}, {"uri", T::text}}},
        // The shell's commands, on the windows' thread and granted per window: the kitchen page
        // only talks to the main window and may toggle its own full screen.
        {"event.listen", main_thread, granted_to_both, {{"event", T::text}}},
        {"event.unlisten", main_thread, granted_to_both, {{"event", T::text}}},
        {"event.emit",
         main_thread,
         granted_to_both,
         {{"event", T::text}, {"payload", T::optional_value}}},
        {"event.emit_to",
         main_thread,
         granted_to_both,
         {{"target", T::text}, {"event", T::text}, {"payload", T::optional_value}}},
        {"window.is_fullscreen", main_thread, granted_to_both, {}},
        {"window.set_fullscreen", main_thread, granted_to_kitchen, {{"fullscreen", T::boolean}}},
        {"window.set_title", main_thread, granted_to_main, {{"title", T::text}}},
        {"window.destroy", main_thread, granted_to_main, {}},
        {"window.close", main_thread, granted_to_main, {}},
        {"dialog.open", main_thread, granted_to_main, {{"options", T::optional_value}}},
        {"dialog.save", main_thread, granted_to_main, {{"options", T::optional_value}}},
    };
    return entries;
}

}  // namespace

CommandFamily family_of(const CommandEntry& entry) {
    switch (entry.window) {
        case WindowRule::any:
        case WindowRule::main_database:
        case WindowRule::main_sales:
            return CommandFamily::own;
        case WindowRule::granted_to_main:
        case WindowRule::granted_to_kitchen:
        case WindowRule::granted_to_both:
            return CommandFamily::shell;
    }
    return CommandFamily::own;
}

bool is_granted(const CommandEntry& entry, std::string_view window) {
    switch (entry.window) {
        case WindowRule::granted_to_main:
            return window == "main";
        case WindowRule::granted_to_kitchen:
            return window == "kitchen";
        case WindowRule::granted_to_both:
            return window == "main" || window == "kitchen";
        default:
            return true;
    }
}

CommandIndex::CommandIndex(std::span<const CommandEntry> entries) {
    for (const auto& entry : entries) {
        if (entry.name.size() >= longest) {
            throw std::logic_error("command name too long: " + std::string(entry.name));
        }
        for (const auto& family : m_by_length) {
            for (const CommandEntry* listed : family[entry.name.size()]) {
                if (listed->name == entry.name) {
                    throw std::logic_error("command listed twice: " + std::string(entry.name));
                }
            }
        }
        m_by_length[static_cast<std::size_t>(family_of(entry))][entry.name.size()].push_back(
            &entry);
    }
}

const CommandEntry* CommandIndex::find(std::string_view name, CommandFamily family) const {
    if (name.size() >= longest) return nullptr;
    for (const CommandEntry* entry : m_by_length[static_cast<std::size_t>(family)][name.size()]) {
        if (entry->name == name) return entry;
    }
    return nullptr;
}

std::span<const CommandEntry> command_entries() { return table(); }

const CommandEntry* find_command(std::string_view name, CommandFamily family) {
    static const CommandIndex index(command_entries());
    return index.find(name, family);
}

}  // namespace dafrel
