#include "shell_commands.hh"

#include "file_dialogs.hh"
#include "lib/app_config.hh"
#include "lib/command_error.hh"
#include "main_thread.hh"

namespace dafrel::shell {
namespace {

Json payload_of(const Json& args) {
    auto it = args.is_object() ? args.find("payload") : args.end();
    return it == args.end() ? Json(nullptr) : *it;
}

Json options_of(const Json& args) {
    auto it = args.is_object() ? args.find("options") : args.end();
    return it == args.end() ? Json(nullptr) : *it;
}

void refuse_host_only(const std::string& event) {
    if (config::is_host_only_event(event))
        throw CommandError("الحدث " + event + " يرسله المضيف وحده");
}

void answer_null(ShellAnswer& answer) { answer(CommandOutcome::success(nullptr)); }

}  // namespace

ShellCommands::ShellCommands(ShellWindows& windows) : m_windows(windows) {
    add("event.listen", {{"event", ArgType::text}}, [](Call& call) {
        call.caller.listen(call.args.text("event"));
        answer_null(call.answer);
    });
    add("event.unlisten", {{"event", ArgType::text}}, [](Call& call) {
        call.caller.unlisten(call.args.text("event"));
        answer_null(call.answer);
    });
    add("event.emit", {{"event", ArgType::text}}, [this](Call& call) {
        const auto& event = call.args.text("event");
        refuse_host_only(event);
        m_windows.broadcast(event, payload_of(call.raw_args), call.caller.label());
        answer_null(call.answer);
    });
    add("event.emit_to", {{"target", ArgType::text}, {"event", ArgType::text}}, [this](Call& call) {
        const auto& event = call.args.text("event");
        refuse_host_only(event);
        // A target that is not open (a closed kitchen window) simply gets nothing.
        if (auto* target = m_windows.find(call.args.text("target"))) {
            m_windows.deliver(*target, event, payload_of(call.raw_args), call.caller.label());
        }
        answer_null(call.answer);
    });
    add("window.is_fullscreen", {},
        [](Call& call) { call.answer(CommandOutcome::success(call.caller.is_fullscreen())); });
    add("window.set_fullscreen", {{"fullscreen", ArgType::boolean}}, [](Call& call) {
        call.caller.set_fullscreen(call.args.boolean("fullscreen"));
        answer_null(call.answer);
    });
    add("window.set_title", {{"title", ArgType::text}}, [](Call& call) {
        call.caller.set_title(call.args.text("title"));
        answer_null(call.answer);
    });
    // Both act after the answer, outside the page message that asked for them.
    add("window.destroy", {}, [this](Call& call) {
        answer_null(call.answer);
        after_this_turn([this, label = call.caller.label()] {
            if (auto* window = m_windows.find(label)) window->destroy();
        });
    });
    add("window.close", {}, [this](Call& call) {
        answer_null(call.answer);
        after_this_turn([this, label = call.caller.label()] {
            if (auto* window = m_windows.find(label)) m_windows.request_close(*window);
        });
    });
    add("dialog.open", {}, [](Call& call) {
        show_file_dialog(call.caller.gtk_window(), FileDialogKind::open, options_of(call.raw_args),
                         std::move(call.answer));
    });
    add("dialog.save", {}, [](Call& call) {
        show_file_dialog(call.caller.gtk_window(), FileDialogKind::save, options_of(call.raw_args),
                         std::move(call.answer));
    });
}

void ShellCommands::add(std::string_view name, std::vector<ArgEntry> args, Handler handler) {
    CommandEntry entry{name, CommandMode::sync, WindowRule::any, std::move(args)};
    m_table.emplace(std::string(name), std::make_pair(std::move(entry), std::move(handler)));
}

void ShellCommands::run(WebWindow& caller, const std::string& name, const Json& args,
                        ShellAnswer answer) {
    try {
        auto entry = m_table.find(name);
        if (entry == m_table.end() || !config::is_granted(caller.label(), name)) {
            throw CommandError("الأمر " + name + " غير مسموح للنافذة " + caller.label());
        }
        CommandArgs read = CommandArgs::read(entry->second.first, args);
        Call call{caller, read, args, answer};
        entry->second.second(call);
    } catch (const std::exception& error) {
        if (answer) answer(CommandOutcome::failure(error.what()));
    }
}

}  // namespace dafrel::shell
