#pragma once
#include <webkit2/webkit2.h>

#include <memory>

#include "lib/command_outcome.hh"

namespace dafrel::shell {

// The pending promise of one page message. The page's client unwraps the envelope
// {ok:true,value} / {ok:false,error}, so a failure rejects with the host's plain text.
class PageReply {
  public:
    PageReply(WebKitScriptMessageReply* reply, JSCContext* context);
    // An unanswered promise is rejected, so the page never sees a bare undefined.
    ~PageReply();
    PageReply(const PageReply&) = delete;
    PageReply& operator=(const PageReply&) = delete;

    // Main thread only; a second answer is ignored.
    void answer(const CommandOutcome& outcome);

  private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
    bool m_answered = false;
};

using SharedReply = std::shared_ptr<PageReply>;

// Shared by the responders of one message; released on the main thread whichever thread drops
// the last share.
SharedReply make_shared_reply(WebKitScriptMessageReply* reply, JSCContext* context);

// A responder for the dispatcher: callable on any thread, answers on the main thread.
Responder main_thread_responder(SharedReply reply);

}  // namespace dafrel::shell
