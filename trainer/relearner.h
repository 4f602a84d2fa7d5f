#pragma once
// Relearner: learns the adaptive ensemble again from the profile's book after the user's
// rows changed, without any window. Its conversation with the server (typing::
// ServerConversation, to a server that runs: it starts none) sends the learning requests built
// from the book one after another (recognition::kEnsembleNetworks of them, each in a later
// second than the one before: DelayBeforeNextNetwork), takes each acknowledgement and waits
// for the server's 'leok' or 'boko' (routed to it by its application) for at most
// kRelearnTimeoutMs while watching the server's name; once every network is stored the
// relearner ties the profile to the new networks (AdoptRelearnedNetwork) and saves it. Any
// failure keeps the profile as it is (its networks stay stored while fewer than the store's
// five are learned after them); a relearn given up whose network the server stores all the same is
// followed by the profile later, by the mark saved before the send (typing/pending_learning.h).
// A handler of the application's looper, as its conversation is (the conversation's messages
// come to the conversation, which tells the relearner each step).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bus/handler.h"
#include "typing/bus/server_conversation.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace trainer {

// How long a relearn waits for the server's answer after its acknowledgement.
inline constexpr int kRelearnTimeoutMs = 120000;

enum class RelearnOutcome {
  kRelearned,   // the new network is stored and the profile belongs to it
  kRefused,     // the server refused the request, or answered with an error
  kNotAnswering,  // no acknowledgement in time: a stopped server may still run the relearn
  kTimedOut,    // no answer within the bound (the server may still give it)
  kServerLeft,  // the server left the bus before it answered
  kNotSaved,    // learned, but the profile could not be tied to the new network
};

const char* RelearnOutcomeText(RelearnOutcome outcome);

class Relearner : public platform::Handler {
 public:
  // `server`: the connection that had the relearn when it was given up while the server may
  // still run it (kNotAnswering, kTimedOut); empty otherwise.
  using Done = std::function<void(RelearnOutcome outcome, const std::string& detail,
                                  const std::string& server)>;
  // A line for the program's log: a mark that was not saved.
  using Note = std::function<void(const std::string& line)>;
  Relearner(std::string profile_path, Done done, Note note = {});
  ~Relearner() override;

  // Sends the learning request of the profile that belongs to the stored network. Success
  // when it was sent (`done` follows); B_ENTRY_NOT_FOUND when there is no such profile,
  // B_BUSY while a relearn is pending, another error when it could not be sent (no `done`
  // then), each with what went wrong. The relearner must belong to a looper.
  platform::Status Start();
  bool Pending() const { return pending_.has_value(); }
  // The server's 'leok' or 'boko' while Pending (also when it comes as a message).
  void Answered(const platform::Message& answer);

  void MessageReceived(platform::Message& message) override;
  void SetTimeoutForTests(int ms);
  void SetNextNetworkDelayForTests(platform::bigtime_t delay) { next_network_delay_ = delay; }

 private:
  struct PendingRelearn {
    recognition::AdaptiveLearning learning;   // the patterns and figures every network learns
    recognition::RecognitionProfile profile;  // as it was when the relearn began
    std::vector<std::string> learned;         // the new networks stored so far, in order
  };
  // Saves the mark of the ensemble's next learning (typing/pending_learning.h).
  void MarkNext() const;
  // Sends the learning request of the ensemble's next network.
  platform::Status SendNext();
  void Show(const typing::ConversationStep& step);
  void Finish(RelearnOutcome outcome, const std::string& detail = {},
              const std::string& server = {});
  RelearnOutcome AdoptNewNetwork(std::string* detail);

  std::string profile_path_;
  Done done_;
  Note note_;
  std::optional<platform::bigtime_t> next_network_delay_;
  int32_t next_wait_ = 0;  // names the wait before the next network; an older one is ignored
  std::optional<PendingRelearn> pending_;
  typing::ServerConversation conversation_;
};

}  // namespace trainer
