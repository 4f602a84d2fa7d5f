#include "typing/bus/server_conversation.h"

#include "protocol/codec.h"

namespace typing {

using platform::Message;
using Step = ConversationStep;

namespace {

constexpr const char* kWaitField = "wait";  // int32: which wait the bound is of

Step StepOf(Step::Kind kind) {
  Step step;
  step.kind = kind;
  return step;
}

}  // namespace

ServerConversation::ServerConversation(ConversationCodes codes, uint32_t launched_what)
    : ServerConversation(codes, std::make_unique<ServerSend>(launched_what),
                         std::make_unique<BusRoster>(), std::make_unique<BusTimer>()) {}

ServerConversation::ServerConversation(ConversationCodes codes,
                                       std::unique_ptr<ServerTransport> transport,
                                       std::unique_ptr<ServerRoster> roster,
                                       std::unique_ptr<ConversationTimer> timer)
    : codes_(codes),
      transport_(std::move(transport)),
      roster_(std::move(roster)),
      timer_(std::move(timer)) {}

ServerConversation::~ServerConversation() = default;

void ServerConversation::Join(platform::Looper* looper, OnStep on_step) {
  if (looper != nullptr) looper->AddHandler(this);
  on_step_ = std::move(on_step);
  owner_ = platform::Messenger(this);
}

void ServerConversation::MessageReceived(Message& message) {
  const RequestKind kind = Kind();
  const Step step = HandBack(message);
  if (step.kind != Step::Kind::kNothing && on_step_) on_step_(kind, step);
}

void ServerConversation::SetBound(RequestKind kind, platform::bigtime_t bound) {
  (kind == RequestKind::kLearn ? codes_.learn_bound : codes_.think_bound) = bound;
}

Step ServerConversation::Send(RequestKind kind, const Message& request) {
  // A think request remembers the vectors it sends, to know its answer by their echo.
  std::vector<std::vector<double>> inputs;
  if (kind == RequestKind::kThink) {
    platform::Result<protocol::ThinkRequest> decoded = protocol::DecodeThinkRequest(request);
    if (decoded.ok()) inputs = decoded->inputs.ToVectors();
  }
  StopWaiting();
  Sent(kind, std::move(inputs));
  const platform::status_t sent = transport_->Send(request, owner_, SentWhat(kind));
  if (sent == platform::B_OK) return {};
  // Nothing could be sent: the same as a missing acknowledgement, at once.
  return NotAcknowledged(ResultOf(sent), sent);
}

void ServerConversation::Sent(RequestKind kind, std::vector<std::vector<double>> think_inputs) {
  request_.Sent(kind, std::move(think_inputs));
}

Step ServerConversation::HandBack(const Message& message) {
  if (transport_->LaunchedWhat() != 0 && message.what == transport_->LaunchedWhat()) {
    transport_->Launched(message);  // the kept request goes out, or its failure comes back
    return {};
  }
  if (InFlight() && !IsAcknowledged() && message.what == SentWhat(Kind()))
    return Acknowledged(message);
  if (message.what == codes_.owner) return OwnerChanged(message);
  if (message.what == codes_.bound) return BoundPassed(message);
  return {};
}

Step ServerConversation::Acknowledged(const Message& outcome) {
  const SendResult result = ResultOf(outcome);
  if (result != SendResult::kAcknowledged) {
    int32_t status = platform::B_ERROR;
    outcome.FindInt32(platform::kOutcomeStatusField, &status);
    return NotAcknowledged(result, status);
  }
  // Watch first, then read the owner: every change after that answer is posted.
  roster_->Watch(owner_, codes_.owner);
  request_.Acknowledged(roster_->Owner());
  const int32_t wait = ++wait_;
  if (const platform::bigtime_t bound = BoundOf(Kind()); bound > 0) {
    Message over(codes_.bound);
    over.AddInt32(kWaitField, wait);
    timer_->PostAfter(owner_, std::move(over), bound);
  }
  Step step = StepOf(Step::Kind::kAcknowledged);
  if (Server().empty()) {
    // The server left between its acknowledgement and now: nothing of it will answer.
    GiveUp(false);
    step.server_gone = true;
  }
  return step;
}

Step ServerConversation::NotAcknowledged(SendResult result, platform::status_t status) {
  Step step = StepOf(Step::Kind::kNotAcknowledged);
  step.send = result;
  step.status = status;
  // Timed out, the request may still be read by a stopped server, which then answers it; a
  // learning's answer is then owed by that server (a think answer is told apart by its echo).
  const bool may_answer = result == SendResult::kNotAnswering;
  if (may_answer && Kind() == RequestKind::kLearn) step.server = roster_->Owner();
  request_.GiveUp(step.server, may_answer);
  StopWaiting();
  return step;
}

Step ServerConversation::OwnerChanged(const Message& change) {
  std::string team;
  change.FindString(platform::roster::kWatchTeamField, &team);
  if (!InFlight() || !IsAcknowledged() || team == Server()) return {};
  // The server that had the request is gone: nothing of it will answer.
  GiveUp(false);
  return StepOf(Step::Kind::kServerLeft);
}

Step ServerConversation::BoundPassed(const Message& bound) {
  int32_t wait = 0;
  bound.FindInt32(kWaitField, &wait);
  if (!InFlight() || !IsAcknowledged() || wait != wait_) return {};
  // The server may still answer it some day: that answer is owed and decides nothing.
  Step step = StepOf(Step::Kind::kTimedOut);
  step.server = Server();
  GiveUp(true);
  return step;
}

bool ServerConversation::TakeAnswer(const Message& answer) {
  if (!request_.TakeAnswer(answer, answer.ReturnAddress())) return false;
  StopWaiting();
  return true;
}

void ServerConversation::GiveUp(bool server_may_answer) {
  request_.GiveUp(request_.Server(), server_may_answer);
  StopWaiting();
}

void ServerConversation::StopWaiting() {
  transport_->Cancel();
  roster_->StopWatching();
  ++wait_;
}

uint32_t ServerConversation::SentWhat(RequestKind kind) const {
  return kind == RequestKind::kLearn ? codes_.learn_sent : codes_.think_sent;
}

platform::bigtime_t ServerConversation::BoundOf(RequestKind kind) const {
  return kind == RequestKind::kLearn ? codes_.learn_bound : codes_.think_bound;
}

}  // namespace typing
