#pragma once
// LearningSession: the trainer's one conversation with the server, from the request of its
// windows to the answer. The view asks it to start a learning ('less' of the book) or a test
// ('thin' of the test slot); its conversation with the server (typing::ServerConversation)
// sends the request without blocking (starting the server again first when it has stopped),
// takes its acknowledgement, watches the server's name and a learning's bound, and takes the
// one answer that is the request's own (a 'leok' or 'boko' of the server that acknowledged a
// learning, a 'thok' that echoes the test's vectors); the session shows the progress window
// with its "Cancel" while the server works. In adaptive mode a learning is the ensemble's
// (recognition::kEnsembleNetworks requests sent one after another, each in a later second than
// the one before: DelayBeforeNextNetwork); the last 'leok' enrols the profile and says so,
// the others send the next request. A 'leok' of the plain learning says so, a 'thok' gives the test's verdict, a 'boko' says the server's words. A learning
// that ends without a network (the server's error, "Cancel", no answer in the server's
// worst-case learning time, the server leaving the bus, at any of the ensemble's requests or
// between two of them) returns the view to the learning phase as it was when launched; its answer, when the server may still give it, is owed and
// shows nothing when it comes. The background relearn for the editor ('rlrn', Relearner)
// runs only while the windows have nothing with the server, and the other way round.
//
// A handler of the application's looper, as its conversation is: the send outcomes, the
// server's owner changes and the wait's bound come to the conversation, which tells the
// session each step; "Cancel" and the server's answers (routed by the application,
// typing::RouteServerAnswers) come to the session as messages. It tells the view what to show by messages (kLearningAcknowledged,
// kTestSendDone, kLearningFailed), and the program's log by its `note`.
#include <functional>
#include <memory>
#include <string>

#include "platform/bus/handler.h"
#include "platform/core/bigtime.h"
#include "platform/core/result.h"
#include "protocol/learning_bounds.h"
#include "trainer/adaptive_recognition.h"
#include "trainer/relearner.h"
#include "trainer/temp_window.h"
#include "typing/bus/server_conversation.h"
#include "typing/pattern_book.h"

namespace trainer {

using typing::RequestKind;

class ClavWindow;

class LearningSession : public platform::Handler {
 public:
  // A line for the program's log: an answer ignored, a relearn that failed or waits.
  using Note = std::function<void(const std::string& line)>;
  // `adaptive` (not owned, outlives the session) builds the requests and enrols the profile;
  // the background relearn learns from the profile at `profile_path`.
  LearningSession(AdaptiveRecognition* adaptive, std::string profile_path, Note note = {});
  ~LearningSession() override;

  // Once the session belongs to its looper, before the server's launch: creates the progress
  // window and adds the relearner to the looper.
  void Open();
  // The main window the progress window is centred in, whose view is told what to show
  // (not owned; a window of the program).
  void SetMainWindow(ClavWindow* main) { main_ = main; }

  // A request of the windows is with the server, or waits for the server's start.
  bool Busy() const {
    return conversation_.InFlight() || conversation_.Launching() || between_networks_;
  }
  // Starts the learning of `book` (rows of `inputs` values), or the test of its test slot.
  // Status() when the request was started: its outcome (acknowledged or not) follows and the
  // session says it. Otherwise nothing was sent and the status's message tells the user why.
  platform::Status StartLearning(const typing::PatternBook& book, int32_t inputs);
  platform::Status StartTest(const typing::PatternBook& book, int32_t inputs);

  // A 'leok', 'thok' or 'boko' that the server's current bus owner sent (MessageReceived
  // takes it so).
  void Answered(const platform::Message& answer);
  // The editor asks for a background relearn of the adaptive network.
  void RelearnRequested();

  TempWindow* ProgressWindow() const { return progress_; }
  // The progress window waits for the answer of an acknowledged request.
  bool WaitingForAnswer() const { return conversation_.IsAcknowledged() || between_networks_; }
  // How long the ensemble's next learning waits after a 'leok' (by default
  // DelayBeforeNextNetwork; tests that answer for the server need no wait).
  void SetNextNetworkDelay(std::function<platform::bigtime_t()> delay) {
    next_network_delay_ = std::move(delay);
  }
  // A background relearn is with the server.
  bool Relearning() const { return relearner_->Pending(); }
  Relearner& Relearn() { return *relearner_; }
  // How long the progress window waits for a learning's answer before it gives the learning
  // up: by default the server's worst-case learning time (protocol/learning_bounds.h).
  void SetLearningWaitBound(platform::bigtime_t bound) {
    conversation_.SetBound(RequestKind::kLearn, bound);
  }
  // The conversation of the request in flight (a test puts one there without sending it).
  typing::ServerConversation& Request() { return conversation_; }
  // Hands the windows' requests to `transport` instead of the bus (tests that answer for the
  // server); the server's name and the bounds stay the bus's. Before any request.
  void UseTransportForTests(std::unique_ptr<typing::ServerTransport> transport);

  void MessageReceived(platform::Message& message) override;

 private:
  platform::Status Send(RequestKind kind, const platform::Message& request);
  // What a step of the conversation about a request of `kind` shows.
  void Show(RequestKind kind, const typing::ConversationStep& step);
  void Acknowledged(RequestKind kind, bool server_gone);
  void NotAcknowledged(RequestKind kind, typing::SendResult result);
  // Shows the progress window with `text`, over the main window's content.
  void Postage(const std::string& text);
  void HideProgress();
  void Learned();
  // The ensemble's next learning is sent once its delay passed (kNextNetwork of `wait`).
  void SendNextNetwork(int32_t wait);
  void TestDecided(const platform::Message& thok);
  void Refused(const platform::Message& boko, RequestKind kind);
  // Ends the progress window's wait for a request of `kind` that was given up: `text` (when
  // not null) is said, and a learning returns the view to the learning phase.
  void WaitEnded(RequestKind kind, const char* text);
  void TellView(uint32_t what) const;
  void Log(const std::string& line) const;

  AdaptiveRecognition* adaptive_;
  Note note_;
  std::unique_ptr<Relearner> relearner_;
  typing::ServerConversation conversation_;
  TempWindow* progress_ = nullptr;
  std::function<platform::bigtime_t()> next_network_delay_;
  bool between_networks_ = false;  // an ensemble's learning waits to send its next request
  int32_t next_wait_ = 0;          // names that wait; an older one's message is ignored
  ClavWindow* main_ = nullptr;
};

}  // namespace trainer
