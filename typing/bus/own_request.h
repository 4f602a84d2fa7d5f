#pragma once
// OwnRequest: a program's one request with the server (a learning or a think request) and
// the rule by which an answer counts for it: only while it is in flight, only once, and only
// when it is its answer. A 'thok' must echo the vectors the request sent ("YouSend"). A learning answer ('leok' or 'boko') names no request, so it counts when it
// comes from the server that acknowledged the learning; a learning given up while the server
// may still run it (its acknowledgement timed out: a stopped server reads it later, or it
// was acknowledged and not answered in time) leaves one answer of that server owed, and the
// next learning answer of that server pays the debt and counts for nothing.
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/core/message.h"

namespace typing {

enum class RequestKind { kNone, kLearn, kThink };

class OwnRequest {
 public:
  // A request was sent; a think request names the vectors it sent. Replaces one in flight.
  void Sent(RequestKind kind, std::vector<std::vector<double>> think_inputs = {});
  // Its acknowledgement came from the server connection `server`.
  void Acknowledged(std::string server);
  // It was given up. `server_may_answer`: the server `server` may still run it (a learning
  // of that server then owes an answer that belongs to nothing).
  void GiveUp(const std::string& server, bool server_may_answer);
  // Another learning of the program (a background relearn) was given up while the server
  // `server` may still run it: that server owes an answer that belongs to nothing.
  void OweLearningAnswer(const std::string& server);

  bool InFlight() const { return kind_ != RequestKind::kNone; }
  RequestKind Kind() const { return kind_; }
  bool IsAcknowledged() const { return !server_.empty(); }
  const std::string& Server() const { return server_; }

  // Whether a 'leok' or 'boko' of the connection `sender` is an answer owed for a learning
  // given up; if so it is taken (counted off) and must be dropped.
  bool TakeOwedAnswer(const std::string& sender);
  // Whether an answer of `sender` ('leok', 'thok' or 'boko') answers the request in flight;
  // when it does, the request is done.
  bool TakeAnswer(const platform::Message& answer, const std::string& sender);

 private:
  void Done();

  RequestKind kind_ = RequestKind::kNone;
  std::vector<std::vector<double>> think_inputs_;
  std::string server_;                 // the connection that acknowledged it
  std::map<std::string, int> owed_;    // learning answers owed, by server connection
};

}  // namespace typing
