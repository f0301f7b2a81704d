// The shell's window, event and dialog commands and the kitchen window's: what they check and
// answer; the windows themselves are the shell's (WindowActions, WindowHost).
#include "app_config.hh"
#include "command_areas.hh"
#include "command_error.hh"
#include "window_actions.hh"

namespace dafrel {
namespace {

// Front ends without windows (the stdio driver, tests) have neither.
WindowActions& actions(const CommandContext& context) {
    // Throws the shared unavailable message when the host has no WindowActions, so every window,
    // event and dialog command fails the same way on a front end without windows instead of
    // dereferencing null.
    if (!context.host.window_actions) throw CommandError(std::string(command_unavailable_text));
    return *context.host.window_actions;
}

WindowHost& windows(const CommandContext& context) {
    // The kitchen commands check their own pointer in the same way.
    if (!context.host.windows) throw CommandError(std::string(command_unavailable_text));
    return *context.host.windows;
}

void refuse_host_only(const std::string& event) {
    // Events the configuration reserves for the host are refused before anything is sent, and the
    // error names the event.
    if (config::is_host_only_event(event)) {
        throw CommandError("الحدث " + event + " يرسله المضيف وحده");
    }
}

void register_event_commands(Dispatcher& dispatcher) {
    dispatcher.register_body("event.listen", [](const CommandArgs& args, CommandContext& context) {
        // The listener is recorded against context.window, the label of the calling window, so a
        // page can subscribe only itself.
        actions(context).listen(context.window, args.text("event"));
        return Json(nullptr);
    });
    dispatcher.register_body("event.unlisten",
                             [](const CommandArgs& args, CommandContext& context) {
                                 actions(context).unlisten(context.window, args.text("event"));
                                 return Json(nullptr);
                             });
    dispatcher.register_body("event.emit", [](const CommandArgs& args, CommandContext& context) {
        const auto& event = args.text("event");
        // The event name is checked before the payload is read, so a host-only event fails with
        // the refusal even when the payload is missing.
        refuse_host_only(event);
        actions(context).emit(context.window, event, args.json("payload"));
        return Json(nullptr);
    });
    dispatcher.register_body("event.emit_to", [](const CommandArgs& args, CommandContext& context) {
        const auto& event = args.text("event");
        refuse_host_only(event);
        // The caller's label goes along with the target; a target window that is not open gets
        // nothing, and the command still answers null.
        actions(context).emit_to(context.window, args.text("target"), event, args.json("payload"));
        return Json(nullptr);
    });
}

void register_caller_window_commands(Dispatcher& dispatcher) {
    dispatcher.register_body("window.is_fullscreen",
                             [](const CommandArgs&, CommandContext& context) {
                                 // Answers a bare JSON boolean.
                                 return Json(actions(context).is_fullscreen(context.window));
                             });
    dispatcher.register_body(
        "window.set_fullscreen", [](const CommandArgs& args, CommandContext& context) {
            actions(context).set_fullscreen(context.window, args.boolean("fullscreen"));
            return Json(nullptr);
        });
    dispatcher.register_body("window.set_title",
                             [](const CommandArgs& args, CommandContext& context) {
                                 actions(context).set_title(context.window, args.text("title"));
                                 return Json(nullptr);
                             });
    dispatcher.register_body("window.destroy", [](const CommandArgs&, CommandContext& context) {
        // Destroy and close only schedule the action, so the null answer reaches the page before
        // its window goes.
        actions(context).destroy_later(context.window);
        return Json(nullptr);
    });
    dispatcher.register_body("window.close", [](const CommandArgs&, CommandContext& context) {
        actions(context).close_later(context.window);
        return Json(nullptr);
    });
}

void register_dialog_command(Dispatcher& dispatcher, std::string_view name, FileDialogKind kind) {
    // The answer is not the lambda's return value: the Responder is moved into the shell, which
    // answers when the dialog closes, or never if the caller's window goes first.
    dispatcher.register_later_body(
        name, [kind](const CommandArgs& args, CommandContext& context, Responder& respond) {
            // Options are read and the shell is looked up before respond is handed on, so a bad
            // options value or a host without windows throws while the dispatcher still holds the
            // responder.
            DialogOptions options = read_dialog_options(args.json("options"), kind);
            WindowActions& shell = actions(context);
            shell.show_file_dialog(context.window, kind, options, std::move(respond));
        });
}

void register_kitchen_commands(Dispatcher& dispatcher) {
    dispatcher.register_body("open_kitchen", [](const CommandArgs& args, CommandContext& context) {
        // Passes the page's "auto" flag as automatic and answers one of the status strings
        // WindowHost lists.
        return Json(windows(context).open_kitchen(args.boolean("auto")));
    });
    dispatcher.register_body("kitchen_refocus", [](const CommandArgs&, CommandContext& context) {
        windows(context).kitchen_refocus();
        return Json(nullptr);
    });
}

}  // namespace

void register_window_commands(Dispatcher& dispatcher) {
    register_event_commands(dispatcher);
    register_caller_window_commands(dispatcher);
    // One helper serves both dialogs; each lambda captures its kind by value.
    register_dialog_command(dispatcher, "dialog.open", FileDialogKind::open);
    register_dialog_command(dispatcher, "dialog.save", FileDialogKind::save);
    register_kitchen_commands(dispatcher);
}

}  // namespace dafrel
