#pragma once
// The bus side of cogitron-cli: an application with the CLI's own signature that sends the
// server one request and waits for the one late answer: 'leok' or 'thok', or 'boko'. The
// request's cycle is the conversation component's (typing::ServerConversation: the launch of
// a server that does not run, the send, the acknowledgement, the server's name watched, the
// rule whose answer counts); what each step prints and the exit code stay here. Nothing of it
// blocks the main loop, so that the one timeout holds for every stage (launch,
// acknowledgement, late answer), and a server that leaves the bus meanwhile is noticed at
// once.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "cli/exit_codes.h"
#include "cli/spinner.h"
#include "platform/bus/application.h"
#include "typing/bus/server_conversation.h"

namespace cli {

// What to send and how to report the answer.
struct Exchange {
  platform::Message request;  // 'less' or 'thin'
  std::chrono::milliseconds timeout{0};
  // For 'thin': how many vectors of how many values were sent, from which input, and the
  // optional accept/refuse threshold.
  size_t vectorCount = 0;
  size_t vectorWidth = 0;
  std::string vectorSource;
  std::optional<double> threshold;
};

class CliApp : public platform::Application {
 public:
  explicit CliApp(Exchange exchange);
  ~CliApp() override;

  // The exit code once Run has returned (meaningful when Finished()).
  int ExitCode() const { return exitCode_; }
  // True once the exchange came to an end of its own: an answer, a failure or the timeout.
  // False when the run ended before that (the bus was lost, or the CLI was asked to quit).
  bool Finished() const { return state_ == State::kDone; }
  // True once ReadyToRun has been called (the bus was reached).
  bool Started() const { return started_; }

  void ReadyToRun() override;
  void MessageReceived(platform::Message& message) override;

 private:
  void Send();
  // What a step of the conversation means for the run.
  void Handle(const typing::ConversationStep& step);
  void HandleAnswer(const platform::Message& answer);
  void GiveUp();
  void HandleLearned(const platform::Message& message);
  void HandleThought(const platform::Message& message);
  void HandleError(const platform::Message& message);
  // Prints "cogitron-cli: `text`" and ends the run with kExitUnreachable.
  void Unreachable(const std::string& text);
  // Records the exit code (the first one wins) and ends the run.
  void Finish(int exitCode);
  typing::RequestKind KindOfRequest() const;
  // The spinner's words once the request is on its way.
  const char* WorkLabel() const;

  // kWaiting: the request is with the conversation (the launch, the acknowledgement or the
  // answer awaited).
  enum class State { kStarting, kWaiting, kDone };

  Exchange exchange_;
  // Made when the run starts, with its ServerSend bound by the run's deadline.
  std::unique_ptr<typing::ServerConversation> conversation_;
  State state_ = State::kStarting;
  int exitCode_ = kExitUnreachable;
  bool started_ = false;
  QObject context_;
  QTimer deadline_;
  Spinner spinner_;
};

}  // namespace cli
