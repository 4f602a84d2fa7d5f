#include "typing/bus/own_request.h"

#include "protocol/codec.h"
#include "protocol/protocol.h"

namespace typing {

void OwnRequest::Sent(RequestKind kind, std::vector<std::vector<double>> think_inputs) {
  kind_ = kind;
  think_inputs_ = std::move(think_inputs);
  server_.clear();
}

void OwnRequest::Acknowledged(std::string server) {
  if (InFlight()) server_ = std::move(server);
}

void OwnRequest::GiveUp(const std::string& server, bool server_may_answer) {
  if (!InFlight()) return;
  // A think request's late answer is told apart by its vectors; a learning's only by this count.
  if (kind_ == RequestKind::kLearn && server_may_answer && !server.empty()) ++owed_[server];
  Done();
}

void OwnRequest::OweLearningAnswer(const std::string& server) {
  if (!server.empty()) ++owed_[server];
}

bool OwnRequest::TakeOwedAnswer(const std::string& sender) {
  const auto owed = owed_.find(sender);
  if (owed == owed_.end()) return false;
  if (--owed->second == 0) owed_.erase(owed);
  return true;
}

bool OwnRequest::TakeAnswer(const platform::Message& answer, const std::string& sender) {
  if (!InFlight()) return false;
  // An answer may come before its acknowledgement has been handled; once that has come, only
  // its server may answer.
  if (IsAcknowledged() && sender != server_) return false;
  bool counts = false;
  switch (answer.what) {
    case protocol::MSG_THINK_OK:
      counts = kind_ == RequestKind::kThink && protocol::EchoesInputs(answer, think_inputs_);
      break;
    case protocol::MSG_LEARN_OK:
      counts = kind_ == RequestKind::kLearn;
      break;
    case protocol::MSG_ERROR:
      counts = true;  // an error names no request: it ends the one in flight
      break;
    default:
      break;
  }
  if (counts) Done();
  return counts;
}

void OwnRequest::Done() {
  kind_ = RequestKind::kNone;
  think_inputs_.clear();
  server_.clear();
}

}  // namespace typing
