#pragma once
// ServerConversation: one request with the server at a time, its whole cycle in one place.
// Send hands the request to the transport (ServerSend: starting the server first when nobody
// owns its name); every message the conversation asked for (the send's outcome, the launch's
// outcome, the server's name changes, the wait's bound) comes back to it, a handler of its
// owner's looper (Join), and HandBack says what happened: acknowledged, not acknowledged, the
// server gone, the bound passed; the owner is told each such step. Once acknowledged it watches the server's name (watch first, then read the owner,
// so that no change is missed) and, when the kind has a bound, posts it. TakeAnswer is the
// one rule by which an answer counts (OwnRequest): only while in flight, only once, a 'thok'
// only when it echoes the vectors sent, a learning's 'leok' or 'boko' from the server that
// acknowledged it, and not when that server owes the answer of a learning given up.
//
// What the request is for, and what a step shows, stay with the caller (the editor's login,
// the trainer's learning and test, the background relearn).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bus/handler.h"
#include "platform/bus/looper.h"
#include "platform/bus/messenger.h"
#include "platform/core/bigtime.h"
#include "platform/core/message.h"
#include "typing/bus/conversation_seams.h"
#include "typing/bus/own_request.h"
#include "typing/bus/server_send.h"

namespace typing {

// The message codes a conversation posts to its owner and gets handed back, and the bound of
// the wait for an answer by kind (0: no bound).
struct ConversationCodes {
  uint32_t learn_sent = 0;  // the outcome of a learning's send
  uint32_t think_sent = 0;  // the outcome of a think request's send
  uint32_t owner = 0;       // the server's owner changed
  uint32_t bound = 0;       // the wait's bound passed (int32 "wait")
  platform::bigtime_t learn_bound = 0;
  platform::bigtime_t think_bound = 0;
};

// What a message handed back (or a send) did to the request in flight.
struct ConversationStep {
  enum class Kind {
    kNothing,          // not the conversation's, or of a request that is no longer in flight
    kAcknowledged,     // the server took the request; its answer is awaited
    kNotAcknowledged,  // no acknowledgement (`send` says why): the request is given up
    kServerLeft,       // the server that had it left the bus: given up, no answer will come
    kTimedOut,         // no answer within the bound: given up (the server may still answer)
  };
  Kind kind = Kind::kNothing;
  SendResult send = SendResult::kFailed;  // kNotAcknowledged
  // kAcknowledged: nobody owned the server's name by then; the request is given up, as
  // after kServerLeft.
  bool server_gone = false;
  // kNotAcknowledged (kNotAnswering), kTimedOut: the server that may still run the request.
  std::string server;
  // kNotAcknowledged: what the transport returned when Send could send nothing, or the
  // "status" of the outcome handed back (B_OK: a reply came, but no acknowledgement; a
  // launch's status when the server could not be started).
  platform::status_t status = platform::B_OK;
};

class ServerConversation : public platform::Handler {
 public:
  // What a message that came back did to the request of `kind` (the one in flight when it
  // came).
  using OnStep = std::function<void(RequestKind kind, const ConversationStep& step)>;

  // The bus's own transport, roster and timer: ServerSend(`launched_what`, 0: no launch).
  ServerConversation(ConversationCodes codes, uint32_t launched_what);
  // Given ones (tests; cogitron-cli's ServerSend bound by its deadline).
  ServerConversation(ConversationCodes codes, std::unique_ptr<ServerTransport> transport,
                     std::unique_ptr<ServerRoster> roster, std::unique_ptr<ConversationTimer> timer);
  ~ServerConversation() override;

  // Joins the owner's `looper` (from its thread; it leaves any other): the messages the
  // conversation asks for come to it there, and `on_step` is told every step of one of them
  // (not kNothing).
  void Join(platform::Looper* looper, OnStep on_step);
  // The messages of Join: HandBack, and the step to `on_step`.
  void MessageReceived(platform::Message& message) override;
  // Where the messages to hand back are posted instead (a test's own target).
  void ReplyTo(platform::Messenger owner) { owner_ = std::move(owner); }
  // Sends through `transport` from now on (a test that answers for the server); before any
  // request.
  void UseTransport(std::unique_ptr<ServerTransport> transport) { transport_ = std::move(transport); }
  void SetBound(RequestKind kind, platform::bigtime_t bound);

  // Sends `request` of `kind` (a think request's 'thin' is known by the vectors it carries).
  // kNothing when it went out (its outcome is handed back later); kNotAcknowledged when
  // nothing could be sent, and the request is given up at once.
  ConversationStep Send(RequestKind kind, const platform::Message& request);
  // Puts a request in flight without sending it (its outcome is handed back by the caller).
  void Sent(RequestKind kind, std::vector<std::vector<double>> think_inputs = {});
  // One of the messages the conversation asked to get back; kNothing for any other.
  ConversationStep HandBack(const platform::Message& message);
  // Whether the server's answer ('leok', 'thok', 'boko') is the request's own; when it is,
  // the request is done.
  bool TakeAnswer(const platform::Message& answer);
  // Whether a learning answer of `sender` is one owed for a learning given up (then taken).
  bool TakeOwedAnswer(const std::string& sender) { return request_.TakeOwedAnswer(sender); }
  // Another learning (a relearn) given up while `server` may still run it owes its answer.
  void OweLearningAnswer(const std::string& server) { request_.OweLearningAnswer(server); }
  // Ends the conversation's request: a launch under way is cancelled, the watch and the
  // bound are dropped; a learning acknowledged by a server that may still run it
  // (`server_may_answer`) leaves that server's answer owed.
  void GiveUp(bool server_may_answer);

  bool InFlight() const { return request_.InFlight(); }
  RequestKind Kind() const { return request_.Kind(); }
  bool IsAcknowledged() const { return request_.IsAcknowledged(); }
  const std::string& Server() const { return request_.Server(); }
  bool Launching() const { return transport_->Launching(); }

 private:
  ConversationStep Acknowledged(const platform::Message& outcome);
  ConversationStep NotAcknowledged(SendResult result, platform::status_t status = platform::B_OK);
  ConversationStep OwnerChanged(const platform::Message& change);
  ConversationStep BoundPassed(const platform::Message& bound);
  // Drops the launch, the watch and the bound of the request that was in flight.
  void StopWaiting();
  uint32_t SentWhat(RequestKind kind) const;
  platform::bigtime_t BoundOf(RequestKind kind) const;

  ConversationCodes codes_;
  std::unique_ptr<ServerTransport> transport_;
  std::unique_ptr<ServerRoster> roster_;
  std::unique_ptr<ConversationTimer> timer_;
  platform::Messenger owner_;
  OnStep on_step_;
  OwnRequest request_;
  int32_t wait_ = 0;  // names the current wait; a bound of an older one is ignored
};

}  // namespace typing
