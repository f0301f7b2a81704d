#include "page_bridge.hh"

#include <optional>

#include "glib_handles.hh"
#include "lib/message_json.hh"
#include "page_reply.hh"

namespace dafrel::shell {
namespace {

Json read_message(JSCValue* message) {
    GCharPtr text(jsc_value_to_json(message, 0));
    // Too deep, not JSON or more than one value: answered as a message the host does not
    // understand.
    if (!text) return nullptr;
    return try_parse_message(text.get()).value_or(nullptr);
}

// The message's kind names the family of its command.
std::optional<CommandFamily> family_of_kind(const Json& kind) {
    if (kind == "invoke") return CommandFamily::own;
    if (kind == "shell") return CommandFamily::shell;
    return std::nullopt;
}

}  // namespace

// Longer than the pause between the calls of one screen's work, shorter than a cashier's pause.
constexpr std::chrono::milliseconds quiet_before_release{2000};
// A rush with no such pause: a release costs the main thread 10-20 ms when it has tens of MB to
// return, once a minute.
constexpr std::chrono::milliseconds release_while_busy{60000};

PageBridge::PageBridge(Dispatcher& dispatcher)
    : m_dispatcher(dispatcher), m_memory_release(quiet_before_release, release_while_busy) {}

void PageBridge::handle(WebWindow& caller, JSCValue* message, WebKitScriptMessageReply* reply) {
    m_memory_release.note_call();
    auto pending = make_shared_reply(reply, jsc_value_get_context(message));
    Json request = read_message(message);
    auto kind = request.is_object() ? request.find("kind") : request.end();
    auto cmd = request.is_object() ? request.find("cmd") : request.end();
    if (kind == request.end() || !kind->is_string() || cmd == request.end() || !cmd->is_string()) {
        pending->answer(CommandOutcome::failure("رسالة غير مفهومة من الصفحة"));
        return;
    }
    auto args_it = request.find("args");
    Json args = args_it == request.end() || args_it->is_null() ? Json::object() : *args_it;

    auto family = family_of_kind(*kind);
    if (!family) {
        pending->answer(CommandOutcome::failure("رسالة غير مفهومة من الصفحة"));
        return;
    }
    m_dispatcher.dispatch(
        CommandCall{cmd->get<std::string>(), std::move(args), caller.label(), *family},
        main_thread_responder(pending));
}

}  // namespace dafrel::shell
