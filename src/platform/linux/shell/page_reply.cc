#include "page_reply.hh"

#include <string_view>

#include "main_thread.hh"

namespace dafrel::shell {
namespace {

constexpr std::string_view success_head = "{\"ok\":true,\"value\":";

// Written once at its final size: a reply of megabytes is not copied again to be wrapped, nor
// grown twice on the way.
std::string success_text(const CommandOutcome& outcome) {
    std::string text;
    if (outcome.value_text) {
        text.reserve(success_head.size() + outcome.value_text->size() + 1);
        text.append(success_head).append(*outcome.value_text);
    } else {
        text.append(success_head).append(outcome.value_json());
    }
    text.push_back('}');
    return text;
}

}  // namespace

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : m_reply(webkit_script_message_reply_ref(reply)),
      m_context(JSC_CONTEXT(g_object_ref(context))) {}

PageReply::~PageReply() {
    answer(CommandOutcome::failure(std::string(unanswered_text)));
    webkit_script_message_reply_unref(m_reply);
    g_object_unref(m_context);
}

void PageReply::answer(const CommandOutcome& outcome) {
    if (m_answered) return;
    m_answered = true;
    // One JSON text crosses to the web process far faster than an object graph of the same size;
    // the page client parses it. A value already written as text is not parsed again here.
    std::string text = outcome.ok ? success_text(outcome)
                                  : Json{{"ok", false}, {"error", outcome.error}}.dump(
                                        -1, ' ', false, Json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(m_context, text.c_str());
    webkit_script_message_reply_return_value(m_reply, value);
    g_object_unref(value);
}

SharedReply make_shared_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
    return SharedReply(new PageReply(reply, context),
                       [](PageReply* owned) { on_main_thread([owned] { delete owned; }); });
}

Responder main_thread_responder(SharedReply reply) {
    return [reply = std::move(reply)](CommandOutcome outcome) {
        on_main_thread([reply, outcome = std::move(outcome)] { reply->answer(outcome); });
    };
}

}  // namespace dafrel::shell
